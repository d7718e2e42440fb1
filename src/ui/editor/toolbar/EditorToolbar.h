#pragma once
// The editor window's toolbar: open and delete the project at the left, the output's
// aspect ratio in the centre (with its list), undo, redo and Export at the right. It reaches
// the open project only through the view model its owner hands it, which is none on the
// welcome face; then the actions that need a project do nothing. Ctrl+E and the menu's
// Export open the export sheet as the button does.

#include "models/OutputAspectRatio.h"
#include "ui/editor/export/ExportSheetView.h"
#include "ui/kit/HoverTrackingButton.h"

#include <QFrame>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tavren {

class AppState;
class EditorViewModel;
class EditorWindow;
class HoverButton;

struct EditorToolbarServices {
    AppState* appState = nullptr;
    PreferencesStore* preferences = nullptr;
    AnalyticsClient* analytics = nullptr; // null: AnalyticsClient::shared()
    SavePanel* savePanel = nullptr;
    // Asks a question with buttons (the first is the default, Escape the last) over
    // `window`; the index of the chosen button.
    std::function<int(const QString& title, const QString& message, const QStringList& buttons, QWidget* window)> ask;
    std::function<void()> showOpenProjectPanel;
    std::function<void()> closeEditorWindow;
    std::function<void()> showControlBar;
    // While a countdown, a start, a recording or a stop is under way, Ctrl+E exports nothing.
    std::function<bool()> isRecordingBusy;
    // What the export sheet uses beyond the above; tests replace parts of it.
    std::function<void(const std::filesystem::path&)> showInFolder;
    ExportServiceOptions exportOptions;
};

// A borderless button that draws a leading symbol, a label and an optional trailing
// symbol in a row, on a fill that follows the pointer: the toolbar's aspect-ratio button
// and the rows of its list.
class ToolbarRowButton final : public HoverTrackingButton {
    Q_OBJECT

public:
    explicit ToolbarRowButton(QWidget* parent = nullptr);

    void setSymbol(std::string name, QColor color = {});
    void setTrailingSymbol(std::string name) { trailing_ = std::move(name); update(); }
    void setTrailingTurned(bool turned) { trailingTurned_ = turned; update(); }
    void setFills(QColor normal, QColor hovered) { fill_ = normal; hoverFill_ = hovered; update(); }
    void setContentOpacity(double normal, double hovered);
    void setPadding(int horizontal, int vertical);
    void setSpacing(int spacing) { spacing_ = spacing; }
    void setLabelOpacity(double opacity) { labelOpacity_ = opacity; update(); }
    const std::string& symbol() const { return symbol_; }
    // The button's own highlight, as while hovered (its list is open).
    void setHighlighted(bool on) { highlighted_ = on; update(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor symbolColor_;
    std::string trailing_;
    bool trailingTurned_ = false;
    QColor fill_ = Qt::transparent;
    QColor hoverFill_ = Qt::transparent;
    double opacity_ = 0.8;
    double hoverOpacity_ = 1.0;
    double labelOpacity_ = -1; // < 0: as the symbol
    int horizontalPadding_ = 10;
    int verticalPadding_ = 6;
    int spacing_ = 4;
    bool highlighted_ = false;
};

// The aspect-ratio list under the centre button: one row per ratio, the current one checked.
class AspectRatioPopover final : public QFrame {
    Q_OBJECT

public:
    AspectRatioPopover(std::optional<OutputAspectRatio> current, QWidget* parent);

    ToolbarRowButton* row(OutputAspectRatio ratio) const;

signals:
    void chosen(tavren::OutputAspectRatio ratio);
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class EditorToolbar final : public QObject {
    Q_OBJECT

public:
    EditorToolbar(EditorWindow& window, EditorToolbarServices services);

    // The project on screen changed (none on the welcome face).
    void setViewModel(EditorViewModel* viewModel);
    EditorViewModel* viewModel() const { return viewModel_; }

    // The buttons' actions.
    void confirmAndDeleteProject();
    void showAspectRatioList();
    void selectAspectRatio(OutputAspectRatio ratio);
    void undo();
    void redo();
    void openExportSheet();

    HoverButton* openButton() const { return open_; }
    HoverButton* deleteButton() const { return delete_; }
    ToolbarRowButton* aspectRatioButton() const { return aspect_; }
    AspectRatioPopover* aspectRatioList() const { return popover_; }
    HoverButton* undoButton() const { return undo_; }
    HoverButton* redoButton() const { return redo_; }
    HoverButton* exportButton() const { return export_; }
    ExportSheetView* exportSheet() const { return sheet_; }

private:
    void refreshAspectRatio();
    void refreshHistory();

    EditorWindow& window_;
    EditorToolbarServices services_;
    QPointer<EditorViewModel> viewModel_;
    QMetaObject::Connection historyWatch_;
    QMetaObject::Connection aspectWatch_;

    HoverButton* open_ = nullptr;
    HoverButton* delete_ = nullptr;
    ToolbarRowButton* aspect_ = nullptr;
    QPointer<AspectRatioPopover> popover_;
    HoverButton* undo_ = nullptr;
    HoverButton* redo_ = nullptr;
    HoverButton* export_ = nullptr;
    QPointer<ExportSheetView> sheet_;
};

} // namespace tavren
