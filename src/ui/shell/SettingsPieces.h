#pragma once
// The pieces every settings page is built from: the container (the page's padded column),
// a section (rows stacked without gaps), a row (title and description on the left, its
// control on the right), the divider between two rows, and the controls the rows hold (a
// switch and a pop-up picker). Main thread only.

#include <QAbstractButton>
#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace tavren {

class SettingsContainer : public QWidget {
    Q_OBJECT

public:
    explicit SettingsContainer(QWidget* parent = nullptr);
    // A container filling `page`, the root of its content.
    static SettingsContainer* fill(QWidget* page);
    void add(QWidget* content);

private:
    QVBoxLayout* column_;
};

class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(QWidget* parent = nullptr);
    // Adds `row`, with a divider above it unless it is the first.
    void addRow(QWidget* row);

private:
    QVBoxLayout* rows_;
};

class SettingsDivider : public QWidget {
    Q_OBJECT

public:
    explicit SettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SettingRow : public QWidget {
    Q_OBJECT

public:
    SettingRow(const std::string& title, const std::string& description, QWidget* control, QWidget* parent = nullptr);
};

// An on-off switch: a rounded track, accent-coloured when on, with a round knob.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button that shows the chosen item and opens the list of items below itself.
class SettingsPopupPicker : public QAbstractButton {
    Q_OBJECT

public:
    SettingsPopupPicker(std::vector<QString> items, int width, QWidget* parent = nullptr);

    int currentIndex() const { return currentIndex_; }
    // Shows `index` (none for anything outside the items) without announcing it.
    void setCurrentIndex(int index);
    const std::vector<QString>& items() const { return items_; }

    QSize sizeHint() const override;

signals:
    // The user chose an item from the list.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openList();

    std::vector<QString> items_;
    int currentIndex_ = -1;
    int width_;
};

class HoverButton;

// A button on the control background with slightly rounded corners.
HoverButton* makeBorderedButton(const QString& text, QWidget* parent = nullptr);

// The secondary text colour on a label.
void setSecondary(QWidget* label);

} // namespace tavren
