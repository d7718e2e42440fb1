#pragma once
// The Shortcuts page: a row per global recording shortcut with its key box (click to
// record a new combination) and a button that clears it or puts the default back. While a
// row records, the page takes every key press of the application; the page stops recording
// when it leaves the screen. ShortcutsSettingsModel decides; the page shows its rows.

#include "ui/shell/ShortcutsSettings.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;

namespace tavren {

class HoverButton;
class InputEventSource;
class ShortcutKeyBox;
class ShortcutRowView;
class SymbolView;

class ShortcutsSettingsTab : public QWidget {
    Q_OBJECT

public:
    // `input` names the keys of key presses as the global shortcuts see them; may be null
    // (then no combination can be taken).
    ShortcutsSettingsTab(GlobalShortcutManager& manager, InputEventSource* input, QWidget* parent = nullptr);
    ~ShortcutsSettingsTab() override;

    ShortcutsSettingsModel& model() { return model_; }
    ShortcutRowView* row(ShortcutAction action) const;
    // Shows the model's rows again.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ShortcutsSettingsModel model_;
    InputEventSource* input_;
    std::vector<ShortcutRowView*> rows_;
};

// One row: the action's icon and title, the clear or reset button and the key box.
class ShortcutRowView : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutRowView(QWidget* parent = nullptr);
    void show(const ShortcutRowFace& face);
    const ShortcutRowFace& face() const { return face_; }
    QAbstractButton* keyBox() const;
    QAbstractButton* button() const;

private:
    ShortcutRowFace face_;
    SymbolView* icon_;
    QLabel* title_;
    HoverButton* button_;
    ShortcutKeyBox* keyBox_;
};

} // namespace tavren
