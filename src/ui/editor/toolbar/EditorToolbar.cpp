/*
 * Fills the editor window's three toolbar slots with buttons and carries out what they ask for:
 * opening or deleting a project, choosing the aspect ratio, undo, redo and export. The toolbar
 * keeps no copy of the edit state. Clicks act on the current view model's document, and that
 * document's signals bring the buttons up to date, so setViewModel must run whenever the project
 * changes. Work outside the editor goes through the services passed in. The aspect ratio list is a
 * popup made anew for each showing, which reports a choice and its own closing by signals.
 */
#include "ui/editor/toolbar/EditorToolbar.h"

#include "editor/EditorViewModel.h"
#include "editor/ProjectFolderFile.h"
#include "models/AnalyticsService.h"
#include "models/AppState.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/toolbar/ProjectDeletion.h"
#include "ui/editor/toolbar/ToolbarModel.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

namespace tavren {
namespace {

constexpr int symbolSide = 14;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

// The folder, trash, undo and redo buttons: a 14-point symbol in a 28 x 28 square.
HoverButton* iconButton(std::string icon, const QString& toolTip, QWidget* parent)
{
    // The padding and the symbol fill the fixed square exactly: 7 + 14 + 7 = 28, so a change to
    // one of them needs the others adjusted.
    auto* button = new HoverButton(std::move(icon), QString(), parent);
    ButtonLook look;
    look.content = white(0.7);
    look.hoverContent = Qt::white;
    look.hoverFill = white(0.1);
    look.pressedFill = white(0.15);
    look.cornerRadius = 6;
    button->setLook(look);
    button->setIconSize(symbolSide);
    button->setPadding(7, 7);
    button->setFixedSize(28, 28);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The cast is unchecked: each toolbar slot must already have a QHBoxLayout when the toolbar is
// constructed.
QHBoxLayout* rowOf(QWidget* slot)
{
    return static_cast<QHBoxLayout*>(slot->layout());
}

} // namespace

// ---- ToolbarRowButton --------------------------------------------------------------------

ToolbarRowButton::ToolbarRowButton(QWidget* parent) : HoverTrackingButton(parent)
{
    // Qt repaints a widget with WA_Hover when the pointer enters or leaves, and paintEvent chooses
    // its colours from the hover state.
    setAttribute(Qt::WA_Hover);
    setFont(theme::font(12));
    setFocusPolicy(Qt::NoFocus);
}

// An invalid color lets the symbol share the content colour, so it brightens on hover together
// with the label; a valid one stays fixed.
void ToolbarRowButton::setSymbol(std::string name, QColor color)
{
    symbol_ = std::move(name);
    symbolColor_ = color;
    updateGeometry();
    update();
}

void ToolbarRowButton::setContentOpacity(double normal, double hovered)
{
    opacity_ = normal;
    hoverOpacity_ = hovered;
    update();
}

void ToolbarRowButton::setPadding(int horizontal, int vertical)
{
    horizontalPadding_ = horizontal;
    verticalPadding_ = vertical;
    updateGeometry();
}

// Must agree with the positions used in paintEvent. With spacing 8, padding 10 and 8, no trailing
// symbol and a label 30 wide, the width is 14 + 8 + 30 + 20 = 72, and the height is at least 14 +
// 16 = 30.
QSize ToolbarRowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = symbolSide + spacing_ + metrics.horizontalAdvance(text());
    if (!trailing_.empty()) {
        width += spacing_ + 10;
    }
    return {width + 2 * horizontalPadding_, std::max(symbolSide, metrics.height()) + 2 * verticalPadding_};
}

void ToolbarRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Highlighting counts as hovering, which keeps the button lit while its popover is open and
    // the pointer is elsewhere.
    const bool lit = isHovered() || highlighted_;
    const QColor fill = lit ? hoverFill_ : fill_;
    if (fill.alpha() > 0) {
        QPainterPath body;
        body.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(body, fill);
    }
    const QColor content = white(lit ? hoverOpacity_ : opacity_);
    qreal x = horizontalPadding_;
    const qreal middle = height() / 2.0;
    icons::paint(painter, QRectF(x, middle - symbolSide / 2.0, symbolSide, symbolSide), symbol_,
                 symbolColor_.isValid() ? symbolColor_ : content);
    x += symbolSide + spacing_;
    const QFontMetrics metrics(font());
    painter.setFont(font());
    // A negative label opacity means the label follows the content colour; zero or more fixes it,
    // as the popover's rows do with 0.9.
    painter.setPen(labelOpacity_ >= 0 ? white(labelOpacity_) : content);
    painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    if (!trailing_.empty()) {
        // Placed from the right edge, not after the label, so extra width given by a layout opens
        // up between the label and the chevron.
        const QRectF chevron(width() - horizontalPadding_ - 10, middle - 5, 10, 10);
        painter.save();
        if (trailingTurned_) {
            // Turns the chevron about its own centre. Without the two moves it would rotate about
            // the widget's origin and land outside the button.
            painter.translate(chevron.center());
            painter.rotate(180);
            painter.translate(-chevron.center());
        }
        icons::paint(painter, chevron, trailing_, content);
        painter.restore();
    }
}

// ---- AspectRatioPopover -------------------------------------------------------------------

AspectRatioPopover::AspectRatioPopover(std::optional<OutputAspectRatio> current, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the corners outside the rounded body that paintEvent draws stay see-through instead of
    // showing a square window.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    for (const AspectRatioRow& entry : aspectRatioRows(current)) {
        auto* row = new ToolbarRowButton(this);
        // The object name is what row() searches by, so the label has to stay equal to the ratio's
        // enumToText.
        row->setObjectName(QString::fromStdString(entry.label));
        row->setText(QString::fromStdString(entry.label));
        row->setSymbol(entry.icon, entry.selected ? theme::accent() : white(0.4));
        row->setLabelOpacity(0.9);
        row->setSpacing(8);
        row->setPadding(10, 8);
        row->setFills(Qt::transparent, white(0.08));
        row->setCursor(Qt::PointingHandCursor);
        // Copied out of the loop's entry because the click comes long after the list of rows is
        // gone.
        const OutputAspectRatio ratio = entry.ratio;
        connect(row, &QAbstractButton::clicked, this, [this, ratio] { emit chosen(ratio); });
        layout->addWidget(row);
    }
    if (!current) {
        // Just the layout's top and bottom margins, 8 + 8.
        setFixedHeight(16); // no project: an empty list
    }
}

// Gives null when no row carries that ratio's text, which is the case for the empty list.
ToolbarRowButton* AspectRatioPopover::row(OutputAspectRatio ratio) const
{
    return findChild<ToolbarRowButton*>(QString::fromUtf8(enumToText(ratio).data(), int(enumToText(ratio).size())));
}

// Hiding is the common end of every way the popup goes away, whether by a choice, a second click
// on the button or a click outside it, so closed is emitted from here.
void AspectRatioPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

void AspectRatioPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The half-pixel inset centres the one-pixel outline on the outermost pixels; on the bare
    // rectangle half of the stroke would fall outside the widget and be cut off.
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::controlRadius, theme::controlRadius);
    painter.fillPath(body, theme::panelFill());
    painter.setPen(QPen(theme::panelStroke(), 1));
    painter.drawPath(body);
}

// ---- EditorToolbar ------------------------------------------------------------------------

EditorToolbar::EditorToolbar(EditorWindow& window, EditorToolbarServices services)
    : QObject(&window), window_(window), services_(std::move(services))
{
    QWidget* left = window.toolbarSlot(ToolbarSlot::left);
    open_ = iconButton("folder", QStringLiteral("Open project"), left);
    delete_ = iconButton("trash", QStringLiteral("Delete project"), left);
    rowOf(left)->addWidget(open_);
    rowOf(left)->addWidget(delete_);
    connect(open_, &QAbstractButton::clicked, this, [this] {
        if (services_.showOpenProjectPanel) {
            services_.showOpenProjectPanel();
        }
    });
    connect(delete_, &QAbstractButton::clicked, this, &EditorToolbar::confirmAndDeleteProject);

    QWidget* center = window.toolbarSlot(ToolbarSlot::center);
    aspect_ = new ToolbarRowButton(center);
    aspect_->setTrailingSymbol("chevron.down");
    aspect_->setFills(white(0.1), white(0.2));
    aspect_->setContentOpacity(0.8, 1.0);
    aspect_->setCursor(Qt::ArrowCursor);
    rowOf(center)->addWidget(aspect_);
    connect(aspect_, &QAbstractButton::clicked, this, &EditorToolbar::showAspectRatioList);

    QWidget* right = window.toolbarSlot(ToolbarSlot::right);
    rowOf(right)->setSpacing(4);
    undo_ = iconButton("arrow.uturn.backward", QStringLiteral("Undo (Ctrl+Z)"), right);
    redo_ = iconButton("arrow.uturn.forward", QStringLiteral("Redo (Ctrl+Shift+Z)"), right);
    export_ = new HoverButton("square.and.arrow.up", QStringLiteral("Export"), right);
    ButtonLook exportLook = ButtonLook::pill(theme::accent());
    exportLook.cornerRadius = 6;
    export_->setLook(exportLook);
    export_->setFont(theme::font(13, QFont::DemiBold));
    export_->setIconSize(13);
    export_->setPadding(14, 6);
    export_->setToolTip(QStringLiteral("Export video (Ctrl+E)"));
    export_->setFocusPolicy(Qt::NoFocus);
    rowOf(right)->addWidget(undo_);
    rowOf(right)->addWidget(redo_);
    rowOf(right)->addSpacing(8);
    rowOf(right)->addWidget(export_);
    connect(undo_, &QAbstractButton::clicked, this, &EditorToolbar::undo);
    connect(redo_, &QAbstractButton::clicked, this, &EditorToolbar::redo);
    connect(export_, &QAbstractButton::clicked, this, &EditorToolbar::openExportSheet);

    auto* exportKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), &window);
    exportKey->setContext(Qt::WindowShortcut);
    // The key is the menu's Export, which waits for a loaded project and a quiet recorder.
    connect(exportKey, &QShortcut::activated, this, [this] {
        // A missing isRecordingBusy service counts as not busy.
        const bool busy = services_.isRecordingBusy && services_.isRecordingBusy();
        if (viewModel_ && viewModel_->project().isLoaded && !busy) {
            openExportSheet();
        }
    });

    // Puts the buttons into their state without a project. It has to come last, since the
    // refreshes it runs use the aspect, undo and redo buttons made above.
    setViewModel(nullptr);
}

void EditorToolbar::setViewModel(EditorViewModel* viewModel)
{
    // The old document's connections go first; otherwise it would keep refreshing the buttons
    // after a switch, and setting the same model twice would connect it twice. Disconnecting an
    // empty connection does nothing.
    disconnect(historyWatch_);
    disconnect(aspectWatch_);
    viewModel_ = viewModel;
    if (viewModel) {
        ProjectDocument& document = viewModel->document();
        historyWatch_ = connect(&document, &ProjectDocument::historyChanged, this, &EditorToolbar::refreshHistory);
        aspectWatch_ = connect(&document, &ProjectDocument::changed, this, [this](DocumentParts parts) {
            if (parts.has(DocumentPart::aspect)) {
                refreshAspectRatio();
            }
        });
    }
    // The new document has sent no signal yet, so both parts are read once by hand.
    refreshAspectRatio();
    refreshHistory();
}

void EditorToolbar::refreshAspectRatio()
{
    // Without a view model the face is asked for with no ratio.
    const AspectRatioButtonFace face =
        aspectRatioButtonFace(viewModel_ ? std::optional(viewModel_->document().value().outputAspectRatio) : std::nullopt);
    aspect_->setSymbol(face.symbol);
    aspect_->setText(QString::fromStdString(face.label));
    aspect_->updateGeometry();
}

void EditorToolbar::refreshHistory()
{
    const auto apply = [](HoverButton* button, bool available) {
        button->setEnabled(available);
        // A disabled button dims its content to 40 % of the look's colour.
        ButtonLook look = button->look();
        // Dividing by 0.4 cancels the button's own dimming: a wanted opacity of 0.2 is stored as
        // 0.5 and shown as 0.5 x 0.4 = 0.2. The wanted value can't exceed 0.4, or the stored alpha
        // would pass 1, which QColor rejects.
        look.content = white(available ? historyButtonLook(true, false).contentOpacity
                                       : historyButtonLook(false, false).contentOpacity / 0.4);
        button->setLook(look);
        button->setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    };
    apply(undo_, viewModel_ && viewModel_->document().canUndo());
    apply(redo_, viewModel_ && viewModel_->document().canRedo());
}

// Needs the ask service, and does nothing without it, so that no project is deleted unasked.
// Answers are positions in the button list: 0 is Delete, and anything else counts as a refusal.
void EditorToolbar::confirmAndDeleteProject()
{
    if (!services_.ask) {
        return;
    }
    const int answer = services_.ask(QStringLiteral("Delete this project?"),
                                     QStringLiteral("The project folder goes to the trash."),
                                     {QStringLiteral("Delete"), QStringLiteral("Cancel")}, &window_);
    // Read after the question is answered, so it names the project open at that moment rather than
    // at the click.
    const std::optional<std::filesystem::path> folder = services_.appState->currentProjectURL();
    if (answer != 0 || !folder) {
        return;
    }
    // Tested before the project is closed, so a refused folder leaves the editor as it was.
    if (!isProjectFolder(*folder)) {
        deleteProjectFolder(*folder, {}); // refuses it and says why in the log
        return;
    }
    // The project closes first, so that its last save lands in the folder before the folder
    // goes, not in a new folder made after it.
    services_.appState->setCurrentProjectURL(std::nullopt);
    // The callback asks a second time before a permanent removal, and only the answer 0 permits
    // it.
    const ProjectDeletion outcome = deleteProjectFolder(*folder, [this] {
        return services_.ask(QStringLiteral("Delete this project for good?"),
                             QStringLiteral("The project can't be moved to the trash. Deleting it removes it "
                                            "from the disk at once; this cannot be undone."),
                             {QStringLiteral("Delete"), QStringLiteral("Cancel")}, &window_) == 0;
    });
    if (outcome != ProjectDeletion::trashed && outcome != ProjectDeletion::erased) {
        services_.appState->setCurrentProjectURL(folder); // still there: back on screen
        return;
    }
    // Reached only when the folder has been trashed or erased.
    if (services_.closeEditorWindow) {
        services_.closeEditorWindow();
    }
    if (services_.showControlBar) {
        services_.showControlBar();
    }
}

void EditorToolbar::showAspectRatioList()
{
    // A click while the list is open closes it; the closed signal then turns the chevron back and
    // drops the highlight.
    if (popover_) {
        popover_->close();
        return;
    }
    popover_ = new AspectRatioPopover(viewModel_ ? std::optional(viewModel_->document().value().outputAspectRatio)
                                                 : std::nullopt,
                                      aspect_);
    connect(popover_, &AspectRatioPopover::chosen, this, &EditorToolbar::selectAspectRatio);
    connect(popover_, &AspectRatioPopover::closed, this, [this] {
        aspect_->setTrailingTurned(false);
        aspect_->setHighlighted(false);
    });
    aspect_->setTrailingTurned(true);
    aspect_->setHighlighted(true);
    popover_->adjustSize();
    // Centres the list under the button with a gap of 6. A button 120 wide and 26 high at (400,
    // 50) gives the point (460, 82), and the 180-wide list starts at x = 460 - 90 = 370.
    const QPoint below = aspect_->mapToGlobal(QPoint(aspect_->width() / 2, aspect_->height() + 6));
    popover_->move(below.x() - popover_->width() / 2, below.y());
    popover_->show();
}

// Doesn't touch the button's face: the aspect watch set in setViewModel refreshes it when the
// document reports the change.
void EditorToolbar::selectAspectRatio(OutputAspectRatio ratio)
{
    if (popover_) {
        // Qt deletes a delete-on-close widget later, from the event loop, so the row whose click
        // led here outlives this call.
        popover_->close();
    }
    if (!viewModel_) {
        return;
    }
    viewModel_->document().set(&EditorStateSnapshot::outputAspectRatio, ratio);
    // One undo step for a real change; the same ratio again records nothing but saves.
    viewModel_->commitEditorChange();
    // An injected client takes precedence over the shared one.
    AnalyticsClient& analytics = services_.analytics ? *services_.analytics : AnalyticsClient::shared();
    analytics.signal(AnalyticsEvent::aspectRatioChanged,
                     makeSignalParameters({{"ratio", std::string(enumToText(ratio))}}));
}

// The buttons' enabled state isn't updated here or in redo; it follows the document's
// historyChanged signal.
void EditorToolbar::undo()
{
    if (viewModel_) {
        viewModel_->undo();
    }
}

void EditorToolbar::redo()
{
    if (viewModel_) {
        viewModel_->redo();
    }
}

// Both the Export button and Ctrl+E end here. The check of sheet_ keeps a second request from
// opening another sheet over the first.
void EditorToolbar::openExportSheet()
{
    if (!viewModel_ || sheet_) {
        return;
    }
    // Filled by copying, so the toolbar keeps its own services for the next sheet; only this local
    // bundle is moved away.
    ExportSheetServices sheetServices;
    sheetServices.preferences = services_.preferences;
    sheetServices.savePanel = services_.savePanel;
    sheetServices.analytics = services_.analytics;
    sheetServices.showInFolder = services_.showInFolder;
    sheetServices.exportOptions = services_.exportOptions;
    sheet_ = new ExportSheetView(*viewModel_, std::move(sheetServices), &window_);
    sheet_->open();
}

} // namespace tavren
