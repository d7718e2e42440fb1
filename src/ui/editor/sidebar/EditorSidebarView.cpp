/*
 * Runs the settings column: it fills in missing services, builds the icons and the card, and keeps
 * either one panel or a hint on the card. An icon click goes to SidebarEditing, and the view
 * reacts once the model reports a new selectedSidebarPanel: fieldChanged then restyles the icons
 * and showPanel replaces the card's content. Other changes at most refresh the open panel and the
 * icons. icons_ runs parallel to sidebarIcons() by index, which iconButton and refreshIcons rely
 * on. The ItemContext filled in the constructor gives the panels their way to the editing, the
 * pictures and the sound preview.
 */
#include "ui/editor/sidebar/EditorSidebarView.h"

#include "rendering/ImageFileCache.h"
#include "ui/editor/sidebar/PanelView.h"
#include "ui/editor/sidebar/SidebarIcons.h"
#include "ui/editor/sidebar/SidebarLook.h"
#include "ui/kit/Icons.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <iostream>

namespace tavren {

using namespace sidebarlook;

namespace {

using ViewField = EditorViewModel::Field;

// The view model's own state that some panel shows: the selection and what the project
// holds. The edits reach the panels from the document, the face from its tracking.
bool isViewStateShownByPanels(ViewField field)
{
    switch (field) {
    case ViewField::selectedSegmentId:
    case ViewField::selectedZoomKeyframeId:
    case ViewField::project:
        return true;
    default:
        return false;
    }
}

// Rounds the card's corners over what the scroll area paints.
class Card final : public QScrollArea {
public:
    explicit Card(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet("QScrollArea{background:transparent;}");
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        // The mask clips the card, viewport included, to corners of radius 8. It is a fixed
        // region, so without rebuilding it at a resize the card would stay cut to its old size.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent* event) override
    {
        // A scroll area's paint event is meant for its viewport, so the painter opens on
        // viewport() and not on the card. Automatic background filling is off for both, which
        // leaves the card's colour to be painted here.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), cardFill());
        QScrollArea::paintEvent(event);
    }
};

} // namespace

// editing_ is built from services_.analytics, which works because services_ is declared, and so
// initialised, before it. The analytics pointer is dereferenced here and must not be null. The
// parameter `services` has been moved from by then, so the body reads services_ instead.
EditorSidebarView::EditorSidebarView(EditorViewModel& model, SidebarServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), editing_(model, *services_.analytics)
{
    setObjectName("EditorSidebarView");
    setFixedWidth(sidebarWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    // The sidebar makes its own cache when the caller gave none, so the context filled below has
    // one in both cases.
    if (services_.images == nullptr) {
        ownImages_ = std::make_unique<ImageFileCache>();
        services_.images = ownImages_.get();
    }
    if (!services_.chooseImageFile) {
        services_.chooseImageFile = [](QWidget* parent) -> std::optional<std::string> {
            const QString file = QFileDialog::getOpenFileName(
                parent, {}, {}, "Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic)");
            // The dialog returns an empty string when it is cancelled; as nullopt it makes the
            // button's handler leave the document alone.
            if (file.isEmpty()) {
                return std::nullopt;
            }
            return QFileInfo(file).absoluteFilePath().toStdString();
        };
    }
    // Item widgets keep their own copy of the context, so it has to be complete, with the defaults
    // above filled in, before showPanel makes the first panel.
    context_.editing = &editing_;
    context_.images = services_.images;
    context_.makeSampler = services_.makeSampler;
    context_.chooseImageFile = services_.chooseImageFile;
    context_.previewClickSound = [this] { previewClickSound(); };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget(this);
    column->setFixedWidth(columnWidth);
    auto* icons = new QVBoxLayout(column);
    icons->setContentsMargins(0, 12, 0, 0);
    icons->setSpacing(8);
    for (const SidebarIcon& icon : sidebarIcons()) {
        auto* button = new SidebarIconButton(icon.symbol, column);
        button->setObjectName(QString::fromStdString(icon.signalName) + " icon");
        // Captured by value, as the handler outlives the loop variable. The click just asks for
        // the panel; the icons are restyled when the model reports the selection.
        const SidebarPanel panel = icon.panel;
        connect(button, &SidebarIconButton::clicked, this, [this, panel] { editing_.openFromIcon(panel); });
        icons->addWidget(button, 0, Qt::AlignHCenter);
        // Kept in the order of sidebarIcons(), so that one index names the same panel in both
        // lists.
        icons_.push_back(button);
    }
    icons->addStretch(1);
    row->addWidget(column);

    auto* area = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, cardInset, cardInset, 0);
    card_ = new Card(area);
    // Made without a parent because setWidget passes it to the scroll area, which then owns it.
    content_ = new QWidget;
    content_->setObjectName("Card content");
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    contentLayout_->setSpacing(0);
    card_->setWidget(content_);
    areaLayout->addWidget(card_);
    row->addWidget(area, 1);

    // The open panel is redrawn by the edits of the parts it draws from, and by the sidebar
    // state, the selection, what the project holds and the face tracking; the playhead's
    // tick and the pictures never reach it.
    connect(&model_.document(), &ProjectDocument::changed, this, [this](DocumentParts parts) {
        if (panel_ != nullptr && parts.meets(panelParts(panel_->panel()))) {
            panel_->refresh();
        }
    });
    const auto follow = [this](ViewField field) { fieldChanged(field); };
    // These signals share one signature carrying the Field, so a single handler decides what a
    // changed field means for the sidebar.
    for (auto group : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                       &EditorViewModel::zoomChanged, &EditorViewModel::sidebarChanged}) {
        connect(&model_, group, this, follow);
    }
    connect(&model_.faceTracking(), &FaceTracking::changed, this, [this] {
        if (panel_ != nullptr) {
            panel_->refresh();
        }
    });
    // These come last because refreshIcons needs the buttons, and showPanel needs the content
    // layout and the filled context.
    refreshIcons();
    showPanel();
}

// Defaulted here and not in the header, where ImageFileCache is merely declared: the unique_ptr
// needs the complete type to delete it.
EditorSidebarView::~EditorSidebarView() = default;

// Finds the panel's position in sidebarIcons() and takes the button at the same index. A panel
// without an icon of its own gives null.
SidebarIconButton* EditorSidebarView::iconButton(SidebarPanel panel) const
{
    const auto list = sidebarIcons();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].panel == panel) {
            return icons_[i];
        }
    }
    return nullptr;
}

void EditorSidebarView::fieldChanged(ViewField field)
{
    // A new selection rebuilds the card from the current model, so the refresh further down would
    // add nothing.
    if (field == ViewField::selectedSidebarPanel) {
        refreshIcons();
        showPanel();
        return;
    }
    // Whether an icon is disabled is asked of the model, so a changed project updates the icons
    // too and then falls through to refresh the panel.
    if (field == ViewField::project) {
        refreshIcons();
    }
    if (panel_ != nullptr && isViewStateShownByPanels(field)) {
        panel_->refresh();
    }
}

void EditorSidebarView::refreshIcons()
{
    const auto list = sidebarIcons();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool selected = isIconSelected(list[i].panel, model_.selection().sidebarPanel());
        icons_[i]->setState(selected, list[i].isDisabled(model_));
    }
}

void EditorSidebarView::showPanel()
{
    // A panel shown anew starts from its initial view state.
    if (panel_ != nullptr) {
        // deleteLater keeps the old panel alive until control is back in the event loop, in case a
        // signal from one of its widgets led here. It is hidden at once so that it does not linger
        // on the card, and the pointer is cleared so that later signals do not refresh it.
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (hint_ != nullptr) {
        hint_->hide();
        hint_->deleteLater();
        hint_ = nullptr;
    }
    // takeAt gives up the layout item, not the widget in it. Deleting the items clears the old
    // slot and the trailing stretch, while the widget waits for its own deletion.
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        delete item;
    }
    previewPlayer_.reset();
    if (const std::optional<SidebarPanel> panel = model_.selection().sidebarPanel()) {
        panel_ = new PanelView(*panel, context_, content_);
        contentLayout_->addWidget(panel_);
    } else {
        hint_ = new QWidget(content_);
        hint_->setObjectName("Settings hint");
        auto* layout = new QVBoxLayout(hint_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* title = new QLabel("Settings", hint_);
        title->setFont(typeface(14, QFont::DemiBold));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(palette);
        auto* text = new QLabel("Select a setting from the icons on the left, or select a zoom frame in the timeline.",
                                hint_);
        text->setFont(typeface(11));
        text->setWordWrap(true);
        palette.setColor(QPalette::WindowText, white(0.5));
        text->setPalette(palette);
        layout->addWidget(title);
        layout->addWidget(text);
        contentLayout_->addWidget(hint_);
    }
    contentLayout_->addStretch(1);
    // Laid out now, at the card's width, rather than on a later turn of the event loop:
    // the panel's first paint then shows every row where it stays.
    (panel_ != nullptr ? static_cast<QWidget*>(panel_) : hint_)->show();
    contentLayout_->activate();
}

// Takes the sound and volume from the document at the time of the click. Nothing plays when the
// sound has no resource name, no library was given or the library has no such file; a failure to
// open is logged and leaves the previous player in place.
void EditorSidebarView::previewClickSound()
{
    const CursorSettings& settings = model_.document().value().cursorSettings;
    const std::optional<std::string_view> name = clickSoundResourceName(settings.clickSound);
    if (!name || !services_.sounds) {
        return;
    }
    const auto file = services_.sounds->resource(*name, clickSoundExtension);
    if (!file) {
        return;
    }
    try {
        // Held in a member so that the player outlives this call.
        previewPlayer_ = services_.sounds->open(*file);
    } catch (const std::exception& error) {
        std::cout << "Failed to play click sound preview: " << error.what() << std::endl;
        return;
    }
    previewPlayer_->setVolume(static_cast<float>(settings.clickSoundVolume));
    previewPlayer_->setCurrentTime(0);
    previewPlayer_->play();
}

// ---- Icon button ----------------------------------------------------------------------------

SidebarIconButton::SidebarIconButton(std::string symbol, QWidget* parent)
    : HoverTrackingButton(parent), symbol_(std::move(symbol))
{
    // The tile takes the left 36 pixels. The other 6 make room for the selection dot, which starts
    // at x = 36 - 4 + 1 = 33 and ends at 39.
    setFixedSize(42, 36);
    setFocusPolicy(Qt::NoFocus);
}

void SidebarIconButton::setState(bool selected, bool disabled)
{
    selected_ = selected;
    setEnabled(!disabled);
    // Pointer shapes are this widget's own: the hand only while it can be used.
    setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void SidebarIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, 36, 36);
    const bool hovered = isHovered();
    if (hovered && !selected_) {
        QPainterPath path;
        path.addRoundedRect(tile, 8, 8);
        p.fillPath(path, white(0.08));
    }
    // The order of the tests is the precedence: disabled wins over selected, and selected over
    // hovered.
    const QColor ink = !isEnabled() ? white(0.2) : selected_ ? accent() : hovered ? QColor(Qt::white) : white(0.5);
    icons::paint(p, tile.adjusted(10, 10, -10, -10), symbol_, ink);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawEllipse(QRectF(36 - 4 + 1, 15, 6, 6));
    }
}

} // namespace tavren
