/*
 * Makes and runs the widgets that show a panel's items. makeItemWidget picks a widget class by the
 * type of the item's element and calls show(), which can be called again with a newer item to
 * update the same widget. Widgets with controls keep a copy of the last item shown; a user's
 * action hands that copy to the SidebarEditing in the ItemContext or calls one of the context's
 * callbacks. The state shown comes back from the model or the item through show(), so the handlers
 * listen to signals of user actions, not of programmatic changes. Buttons and tiles share
 * SidebarButton, which draws itself with the painter function its owner sets.
 */
#include "ui/editor/sidebar/ItemWidgets.h"

#include "platform/AppResources.h"
#include "rendering/ImageFileCache.h"
#include "ui/editor/sidebar/BackgroundChoices.h"
#include "ui/editor/sidebar/ColourRowWidget.h"
#include "ui/editor/sidebar/SidebarLook.h"
#include "ui/editor/sidebar/TileFit.h"
#include "ui/kit/Icons.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace tavren {

using namespace sidebarlook;

namespace {

// QSlider holds whole numbers, so a control's range is spread over this many steps: for 0.5 to 5,
// one step is 4.5 / 1000 = 0.0045.
constexpr int sliderSteps = 1000;

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// A pen is centred on its path, so the rectangle is first shrunk by half the pen's width to keep
// the whole stroke inside `rect`: a width of 2 moves the edges in by 1.
void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour, qreal width)
{
    const QRectF inside = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(inside, radius, radius);
    painter.strokePath(path, QPen(colour, width));
}

// The colour goes in through the palette's WindowText role, with which a QLabel draws plain text;
// setTextColour later changes it the same way.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent, bool wraps = false)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    return label;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// ---- Texts and dividers -------------------------------------------------------------------

class TextWidget final : public ItemWidget {
public:
    explicit TextWidget(QWidget* parent)
        : ItemWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        label_ = makeLabel({}, typeface(12), white(0.8), this);
        badge_ = makeLabel({}, typeface(10, QFont::Medium), accent(), this);
        badge_->setContentsMargins(6, 2, 6, 2);
        // Without this the badge would ignore the palette's Window colour, which show() sets as
        // its tinted ground.
        badge_->setAutoFillBackground(true);
        row->addWidget(label_, 1);
        row->addWidget(badge_);
    }

    void show(const PanelItem& item) override
    {
        const auto& text = std::get<TextItem>(item.element);
        label_->setText(QString::fromStdString(text.text));
        struct Look {
            int size;
            QFont::Weight weight;
            double opacity;
            bool wraps;
        };
        // These are already the values for TextLook::label, whose case below therefore just
        // breaks.
        Look look{12, QFont::Normal, 0.8, false};
        switch (text.look) {
        case TextLook::panelTitle:
            look = {14, QFont::DemiBold, 1.0, false};
            break;
        case TextLook::sectionTitle:
            look = {13, QFont::DemiBold, 1.0, false};
            break;
        case TextLook::label:
            break;
        case TextLook::emphasis:
            // Wraps: a line wider than the card would push the panel under its scroll bar.
            look = {12, QFont::Medium, 0.9, true};
            break;
        case TextLook::message:
            look = {12, QFont::Normal, 0.5, true};
            break;
        case TextLook::note:
            look = {11, QFont::Normal, 0.5, true};
            break;
        case TextLook::hint:
            look = {10, QFont::Normal, 0.4, true};
            break;
        case TextLook::monospaced:
            look = {12, QFont::Normal, 0.5, false};
            break;
        }
        // The monospaced look takes a size alone; its weight in the table has no effect.
        label_->setFont(text.look == TextLook::monospaced ? monospaced(look.size) : typeface(look.size, look.weight));
        setTextColour(label_, white(look.opacity));
        label_->setWordWrap(look.wraps);
        // A hidden widget gets no room in a layout, so without a badge the text has the whole row.
        badge_->setVisible(!text.badge.empty());
        badge_->setText(QString::fromStdString(text.badge));
        QPalette palette = badge_->palette();
        palette.setColor(QPalette::Window, accent(0.15));
        palette.setColor(QPalette::WindowText, accent());
        badge_->setPalette(palette);
    }

private:
    QLabel* label_;
    QLabel* badge_;
};

// A line one pixel high. Nothing in it depends on the item, so show() has nothing to do.
class DividerWidget final : public ItemWidget {
public:
    explicit DividerWidget(QWidget* parent)
        : ItemWidget(parent)
    {
        setFixedHeight(1);
    }
    void show(const PanelItem&) override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), white(0.1));
    }
};

// ---- Toggle ---------------------------------------------------------------------------------

class SwitchButton final : public SidebarButton {
public:
    explicit SwitchButton(QWidget* parent)
        : SidebarButton(parent)
    {
        setCheckable(true);
        hint = QSize(32, 18);
        painter = [](QPainter& p, const SidebarButton& button) {
            const QRectF track(0.5, 0.5, button.width() - 1.0, button.height() - 1.0);
            fillRounded(p, track, track.height() / 2, button.isChecked() ? accent() : white(0.2));
            // At the hinted 32 by 18 the track is 31 by 17 and the knob 13 across. The knob's left
            // edge is at 0.5 + 2 = 2.5 when off and at 31.5 - 2 - 13 = 16.5 when on.
            const qreal knob = track.height() - 4;
            const qreal x = button.isChecked() ? track.right() - 2 - knob : track.left() + 2;
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
        };
    }
};

// Shows a yes-or-no setting as a title and a switch. The state is read through the control from
// the model, and a flip goes out through SidebarEditing.
class ToggleWidget final : public ItemWidget {
public:
    ToggleWidget(const ItemContext& context, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        title_ = makeLabel({}, typeface(12), white(0.8), this);
        switch_ = new SwitchButton(this);
        row->addWidget(title_, 1);
        row->addWidget(switch_);
        // The switch reports the user's flip; show() sets it without a report.
        connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
            // Copied first: should the edit bring a refresh that calls show() on this widget,
            // control_ is replaced while flip() still works with the control.
            const ToggleControl control = control_;
            context_.editing->flip(control, on);
        });
    }

    void show(const PanelItem& item) override
    {
        control_ = std::get<ToggleControl>(item.element);
        title_->setText(QString::fromStdString(control_.title));
        switch_->setAccessibleName(title_->text());
        switch_->setObjectName(title_->text());
        // Read from the model, as the item carries the way to the value and not the value itself.
        // setChecked() does not emit clicked, so this writes nothing back.
        switch_->setChecked(control_.read(context_.editing->model()));
    }

protected:
    // The title brightens while the pointer is anywhere on the row, not just on the switch.
    void enterEvent(QEnterEvent*) override { setTextColour(title_, Qt::white); }
    void leaveEvent(QEvent*) override { setTextColour(title_, white(0.8)); }

private:
    ItemContext context_;
    ToggleControl control_;
    QLabel* title_;
    SwitchButton* switch_;
};

// ---- Slider ---------------------------------------------------------------------------------

SidebarButton* makeResetButton(QWidget* parent)
{
    auto* button = new SidebarButton(parent);
    button->setText("Reset");
    button->setAccessibleName("Reset");
    // One font both measures and draws the word, so the hint, which is the text plus 6 pixels a
    // side and 2 above and below, suits what is painted.
    const QFont label = typeface(11);
    button->hint = QSize(QFontMetrics(label).horizontalAdvance("Reset") + 12, QFontMetrics(label).height() + 4);
    button->painter = [label](QPainter& p, const SidebarButton& b) {
        if (b.isHovered()) {
            fillRounded(p, b.rect(), 4, white(0.1));
        }
        p.setFont(label);
        p.setPen(b.isHovered() ? QColor(Qt::white) : white(0.5));
        p.drawText(b.rect(), Qt::AlignCenter, b.text());
    };
    return button;
}

// Maps a control's range to the slider's whole steps and back. User moves go through write(),
// which edits the document and updates the text; show() goes the other way and sets title, text
// and knob from the model. The SliderGesture hears of press and release, supplies the commit flag
// for slide() and says on release whether endSlide() is due.
class SliderWidget final : public ItemWidget {
public:
    SliderWidget(const ItemContext& context, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* header = new QHBoxLayout;
        title_ = makeLabel({}, typeface(12), white(0.8), this);
        value_ = makeLabel({}, monospaced(11), white(0.5), this);
        reset_ = makeResetButton(this);
        header->addWidget(title_, 1);
        header->addWidget(value_);
        header->addWidget(reset_);
        column->addLayout(header);
        sliderRow_ = new QHBoxLayout;
        sliderRow_->setSpacing(12);
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setRange(0, sliderSteps);
        slider_->setCursor(Qt::PointingHandCursor);
        slider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:4px;background:rgba(255,255,255,40);"
                                              "border-radius:2px;}"
                                              "QSlider::sub-page:horizontal{background:%1;border-radius:2px;}"
                                              "QSlider::sub-page:horizontal:disabled{background:rgba(255,255,255,60);}"
                                              "QSlider::handle:horizontal{background:white;width:14px;height:14px;"
                                              "margin:-5px 0;border-radius:7px;}")
                                   .arg(accent().name()));
        sliderRow_->addWidget(slider_, 1);
        column->addLayout(sliderRow_);
        below_ = makeLabel({}, monospaced(12), white(0.5), this);
        column->addWidget(below_);

        connect(slider_, &QSlider::sliderPressed, this, [this] { gesture_.press(); });
        // Only the user's moves write (keys, the wheel, the groove, a drag): they trigger an
        // action, which the value shown from the document does not.
        connect(slider_, &QAbstractSlider::actionTriggered, this, [this] { write(slider_->sliderPosition()); });
        connect(slider_, &QSlider::sliderReleased, this, [this] {
            if (gesture_.release()) {
                context_.editing->endSlide();
            }
        });
        connect(reset_, &QAbstractButton::clicked, this, [this] {
            // A copy, so that a show() caused by the reset cannot change the control while reset()
            // is using it.
            const SliderControl control = control_;
            context_.editing->reset(control);
        });
    }

    void show(const PanelItem& item) override
    {
        control_ = std::get<SliderControl>(item.element);
        const double value = control_.read(context_.editing->model());
        title_->setText(QString::fromStdString(control_.title));
        title_->setVisible(!control_.title.empty());
        showText(value);
        // Both labels are given the same text; textBelow decides whether the one in the header or
        // the one under the slider is visible.
        value_->setVisible(!control_.textBelow);
        below_->setVisible(control_.textBelow);
        if (control_.textBelow) {
            // The reset button sits beside the slider when the value text is below it.
            sliderRow_->addWidget(reset_);
        }
        reset_->setVisible(control_.resetValue.has_value());
        slider_->setEnabled(control_.enabled);
        slider_->setAccessibleName(QString::fromStdString(control_.title.empty() ? "value" : control_.title));
        slider_->setObjectName(slider_->accessibleName());
        reset_->setObjectName(slider_->accessibleName() + " Reset");
        // A refresh in the middle of a drag must not move the knob under the pointer, so the
        // document sets the position only while the slider is not held down. setValue() triggers
        // no action, so this does not come back as an edit.
        if (!slider_->isSliderDown()) {
            slider_->setValue(positionOf(value));
        }
    }

private:
    // Writes the value at `position` as this slider's own edit and shows it.
    void write(int position)
    {
        // The copy keeps the control steady if the edit leads to show(). `position` is the
        // slider's sliderPosition(), because value() has not caught up yet while actionTriggered
        // is being emitted.
        const SliderControl control = control_;
        // The clamp catches a result that floating-point rounding has put just past an end. It
        // needs minimum <= maximum.
        const double value = std::clamp(valueAt(position), control.minimum, control.maximum);
        {
            // The inner block ends the guard's life with the edit: this widget counts as the one
            // writing during slide() and no longer.
            const SidebarEditing::Writing writing(*context_.editing, this);
            context_.editing->slide(control, value, gesture_.commitsValue());
        }
        // Set from the value just written, so the text keeps up with the knob even where no show()
        // follows.
        showText(value);
    }
    void showText(double value)
    {
        const QString text = QString::fromStdString(control_.text(value));
        value_->setText(text);
        below_->setText(text);
    }
    double valueAt(int position) const
    {
        // For 0.5 to 5, position 500 gives 0.5 + 4.5 * 500 / 1000 = 2.75. The span is a double and
        // is multiplied first, so the division is not a whole-number one.
        return control_.minimum + (control_.maximum - control_.minimum) * position / sliderSteps;
    }
    int positionOf(double value) const
    {
        const double span = control_.maximum - control_.minimum;
        // Written as a negation so that a NaN span is caught too, since comparing with NaN gives
        // false. An empty range or a value that is not finite puts the knob at the start instead
        // of dividing by zero or rounding a NaN.
        if (!(span > 0) || !std::isfinite(value)) {
            return 0;
        }
        // A value outside the range pins the knob to the nearer end. With a range of 1 to 8, the
        // value 2.75 gives 1.75 / 7 = 0.25 and so step 250.
        const double share = std::clamp((value - control_.minimum) / span, 0.0, 1.0);
        return static_cast<int>(std::lround(share * sliderSteps));
    }

    ItemContext context_;
    SliderControl control_;
    SliderGesture gesture_;
    QLabel* title_;
    QLabel* value_;
    QLabel* below_;
    QHBoxLayout* sliderRow_;
    QSlider* slider_;
    SidebarButton* reset_;
};

// ---- Choice tiles ---------------------------------------------------------------------------

QSize textTileSize(const QString& text, const QFont& font, int horizontal, int vertical)
{
    // The room is given per side and so counts twice: 10 and 6 make a tile 20 wider and 12 taller
    // than its text.
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * horizontal, metrics.height() + 2 * vertical};
}

// The text tiles whose row shares the panel's width (fitTiles): their font and room.
struct TextTileLook {
    QFont font;
    TileRoom natural;
    TileRoom least;
};

// Decides whether a row is laid out by placeTextTiles: a value brings the font to measure with and
// the room limits for fitTiles, while nullopt sends the row to another layout. The fonts must stay
// the same as those behind the hints in makeTile, or the widths would be worked out for a
// different text.
std::optional<TextTileLook> sharedWidthLook(ChoiceLook look)
{
    switch (look) {
    case ChoiceLook::backgroundType:
        return TextTileLook{typeface(12, QFont::Medium), {12, 8}, {6, 4}};
    case ChoiceLook::option:
        return TextTileLook{typeface(11, QFont::DemiBold), {10, 6}, {5, 4}};
    case ChoiceLook::speed:
        return TextTileLook{typeface(11, QFont::DemiBold), {10, 6}, {6, 6}};
    default:
        // The other tiles are not text.
        return std::nullopt;
    }
}

// The thumbnail file of a wallpaper tile.
std::string thumbnailFile(const Choice& choice)
{
    // The symbol is the file's base name. makeTile and addTile both get the path from here,
    // because a cache update is matched to its tile by comparing this string.
    return (applicationResourceFolder("Wallpapers") / (choice.symbol + ".jpg")).string();
}

// `pictures` gives the wallpaper thumbnails; without it they show their stand-in.
SidebarButton* makeTile(const Choice& choice, ChoiceLook look, ImageFileCache* pictures, QWidget* parent)
{
    // The switch gives the tile a size hint and a painter for its look. The painters ask the
    // button for its checked and hovered state as they run, so setChecked() in show() is enough to
    // restyle a tile.
    auto* tile = new SidebarButton(parent);
    const QString title = QString::fromStdString(choice.title);
    tile->setText(title);
    // A tile without a title, such as a cursor style, is named by its symbol.
    tile->setAccessibleName(title.isEmpty() ? QString::fromStdString(choice.symbol) : title);
    tile->setObjectName(tile->accessibleName());
    tile->setCheckable(true);
    tile->setChecked(choice.selected);
    switch (look) {
    case ChoiceLook::option:
    case ChoiceLook::speed: {
        // Measured in the heavier face although an unchosen tile is drawn in the normal one, so
        // the size does not depend on which tile is chosen.
        tile->hint = textTileSize(title, typeface(11, QFont::DemiBold), 10, 6);
        tile->painter = [](QPainter& p, const SidebarButton& b) {
            const bool chosen = b.isChecked();
            fillRounded(p, b.rect(), 6, chosen ? accent() : white(b.isHovered() ? 0.15 : 0.1));
            p.setFont(typeface(11, chosen ? QFont::DemiBold : QFont::Normal));
            p.setPen(chosen || b.isHovered() ? QColor(Qt::white) : white(0.7));
            p.drawText(b.rect(), Qt::AlignCenter, b.text());
        };
        break;
    }
    case ChoiceLook::backgroundType: {
        tile->hint = textTileSize(title, typeface(12, QFont::Medium), 12, 8);
        tile->painter = [](QPainter& p, const SidebarButton& b) {
            const bool chosen = b.isChecked();
            fillRounded(p, b.rect(), 8, chosen ? accent() : white(0.1));
            p.setFont(typeface(12, QFont::Medium));
            p.setPen(chosen ? QColor(Qt::white) : white(0.6));
            p.drawText(b.rect(), Qt::AlignCenter, b.text());
        };
        break;
    }
    case ChoiceLook::animation: {
        tile->hint = QSize(60, 18 + 8 + QFontMetrics(typeface(11)).height() + 28);
        // The row of animation tiles has no stretch at its end, so expanding tiles share its whole
        // width and 60 is just their preferred width.
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const std::string symbol = choice.symbol;
        tile->painter = [symbol](QPainter& p, const SidebarButton& b) {
            const bool chosen = b.isChecked();
            fillRounded(p, b.rect(), 10, white(chosen ? 0.15 : b.isHovered() ? 0.08 : 0.05));
            if (chosen) {
                strokeRounded(p, b.rect(), 10, white(0.3), 1);
            }
            const QColor ink = chosen ? QColor(Qt::white) : white(0.6);
            const QRectF icon(b.width() / 2.0 - 10, 14, 20, 20);
            icons::paint(p, icon, symbol, ink);
            p.setFont(typeface(11, QFont::Medium));
            p.setPen(ink);
            // The icon spans y = 14 to 34, so the text starts at 42, and 14 pixels stay free at
            // the bottom.
            p.drawText(QRectF(0, icon.bottom() + 8, b.width(), b.height() - icon.bottom() - 8 - 14),
                       Qt::AlignHCenter | Qt::AlignTop, b.text());
        };
        break;
    }
    case ChoiceLook::cursorStyle: {
        tile->hint = QSize(48, 48);
        const QString file = QString::fromStdString(
            (applicationResourceFolder("Cursors") / (choice.symbol + ".svg")).string());
        // The file is read once here and not at each paint. The renderer is shared because a
        // QSvgRenderer cannot be copied, while the closure holding it can be.
        auto renderer = std::make_shared<QSvgRenderer>(file);
        tile->painter = [renderer](QPainter& p, const SidebarButton& b) {
            const bool chosen = b.isChecked();
            p.save();
            if (b.isHovered()) {
                // Grows the tile about its centre: the centre is moved to the origin, scaled and
                // moved back. Without the two moves it would grow away from the top left corner.
                p.translate(b.width() / 2.0, b.height() / 2.0);
                p.scale(1.05, 1.05);
                p.translate(-b.width() / 2.0, -b.height() / 2.0);
            }
            // The margin of one pixel takes up nearly all of the growth under the pointer: 46 *
            // 1.05 = 48.3 in a tile of 48.
            const QRectF box = QRectF(b.rect()).adjusted(1, 1, -1, -1);
            fillRounded(p, box, 8, white(chosen ? 0.15 : 0.05));
            strokeRounded(p, box, 8, chosen ? accent() : white(0.1), chosen ? 2 : 1);
            const QRectF art(b.width() / 2.0 - 12, b.height() / 2.0 - 12, 24, 24);
            // A cursor file that is missing or cannot be parsed leaves the renderer invalid, and
            // the plain arrow icon is drawn instead.
            if (renderer->isValid()) {
                renderer->render(&p, art);
            } else {
                icons::paint(p, art, "cursorarrow", Qt::white);
            }
            p.restore();
        };
        break;
    }
    case ChoiceLook::wallpaper: {
        tile->hint = QSize(32, 32);
        // A thumbnail not read yet, or missing, leaves the tile's own gradient.
        tile->painter = [pictures, file = thumbnailFile(choice)](QPainter& p, const SidebarButton& b) {
            const QRectF box(b.rect());
            QPainterPath clip;
            clip.addRoundedRect(box, 6, 6);
            p.save();
            p.setClipPath(clip);
            // Takes what the cache holds at the moment. addTile asks for the reading and repaints
            // the tile when the cache reports the file.
            const QImage thumbnail = pictures != nullptr ? pictures->cached(file).value_or(QImage()) : QImage();
            if (thumbnail.isNull()) {
                QLinearGradient gradient(box.topLeft(), box.bottomRight());
                gradient.setColorAt(0, QColor(0, 122, 255));
                gradient.setColorAt(1, QColor(175, 82, 222));
                p.fillRect(box, gradient);
            } else {
                // Scaled to cover the tile in its own proportions and centred, so the longer side
                // runs over and the clip cuts it: a picture of 320 by 200 on a tile of 32 by 32 is
                // drawn 51 by 32.
                const QSizeF size = thumbnail.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
                const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                                    size.width(), size.height());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(target, thumbnail);
            }
            p.restore();
            // Drawn after restore(), so that the clip does not cut into the selection ring.
            if (b.isChecked()) {
                strokeRounded(p, box, 6, accent(), 2);
            }
        };
        break;
    }
    case ChoiceLook::gradientPreset: {
        tile->hint = QSize(32, 32);
        const std::vector<Color> colours = choice.colours;
        tile->painter = [colours](QPainter& p, const SidebarButton& b) {
            const QRectF box(b.rect());
            QLinearGradient gradient(box.left(), 0, box.right(), 0);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                // The stops are spread evenly: three colours fall at 0, 0.5 and 1. A single colour
                // goes to 0, which also avoids dividing by size - 1 = 0.
                gradient.setColorAt(colours.size() > 1 ? static_cast<double>(i) / (colours.size() - 1) : 0,
                                    QColor::fromRgbF(colours[i].red, colours[i].green, colours[i].blue));
            }
            QPainterPath clip;
            clip.addRoundedRect(box, 6, 6);
            p.fillPath(clip, gradient);
            if (b.isChecked()) {
                strokeRounded(p, box, 6, accent(), 2);
            }
        };
        break;
    }
    }
    return tile;
}

// A strip that scrolls sideways under the wheel, without a scroll bar.
class SidewaysStrip final : public QScrollArea {
public:
    explicit SidewaysStrip(QWidget* content, QWidget* parent)
        : QScrollArea(parent)
    {
        setWidget(content);
        // The content keeps its own width and is not fitted to the viewport; the part that runs
        // over is what the wheel scrolls.
        setWidgetResizable(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet("background: transparent;");
        viewport()->setAutoFillBackground(false);
        // Read once, so the content must already hold its tiles when the strip is made.
        setFixedHeight(content->sizeHint().height());
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // Sideways movement comes first; an ordinary wheel has none, and its vertical turn is used
        // instead. One notch of 120 units moves the strip by 60 pixels.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
        // Accepted even when the strip is at its end, so that the wheel does not go on to scroll
        // the card as well.
        event->accept();
    }
};

// Tiles placed without a layout by `arrange`, which places them for a width (when asked to)
// and says the height they then take. The height is known before the first placing, so a
// panel is laid out once, not again with the rows below jumping when the tiles settle.
class TilesForWidth final : public QWidget {
public:
    using Arrange = std::function<int(int width, bool place)>;
    TilesForWidth(Arrange arrange, QWidget* parent) : QWidget(parent), arrange_(std::move(arrange))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Layouts look at this flag in the size policy before they ask for a height by width;
        // without it they would go by the hint, which is worked out for the current width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // A size query measures without moving the tiles, since a layout may ask about widths that it
    // does not use in the end.
    int heightForWidth(int width) const override { return arrange_(width, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The tiles are moved here, when the widget has really been given its width.
        arrange_(width(), true);
    }

private:
    Arrange arrange_;
};

// Makes its tiles once, from the row given to the constructor; show() then changes just which
// tiles are checked and whether the play button is visible. A row with other choices or another
// look therefore needs a new widget. The look picks the arrangement: a grid for wallpapers and
// gradients, TilesForWidth for text tiles and cursor styles, and a plain row for animations.
class ChoiceRowWidget final : public ItemWidget {
public:
    ChoiceRowWidget(const ItemContext& context, const ChoiceRow& row, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(row.look == ChoiceLook::cursorStyle || row.look == ChoiceLook::speed ? 8 : 8);
        // The play button is made along with the header even where it is not wanted, and show()
        // hides it there. A row without a header leaves play_ null, which show() checks.
        if (!row.title.empty() || row.playButton) {
            auto* header = new QHBoxLayout;
            header->addWidget(makeLabel(QString::fromStdString(row.title), typeface(12), white(0.8), this), 1);
            play_ = new SidebarButton(this);
            play_->setObjectName("Play");
            play_->setAccessibleName("Play");
            play_->hint = QSize(24, 24);
            play_->painter = [](QPainter& p, const SidebarButton& b) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                const qreal scale = b.isHovered() ? 1.1 : 1.0;
                p.translate(b.width() / 2.0, b.height() / 2.0);
                p.scale(scale, scale);
                p.translate(-b.width() / 2.0, -b.height() / 2.0);
                p.setPen(Qt::NoPen);
                p.setBrush(white(b.isHovered() ? 0.15 : 0.1));
                p.drawEllipse(QRectF(b.rect()));
                icons::paint(p, QRectF(7, 7, 10, 10), "play.fill", b.isHovered() ? QColor(Qt::white) : white(0.7));
                p.restore();
            };
            connect(play_, &QAbstractButton::clicked, this, [this] {
                if (context_.previewClickSound) {
                    context_.previewClickSound();
                }
            });
            header->addWidget(play_);
            column->addLayout(header);
        }
        const bool grid = row.look == ChoiceLook::wallpaper || row.look == ChoiceLook::gradientPreset;
        if (grid) {
            auto* tiles = new QWidget(this);
            auto* layout = new QGridLayout(tiles);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setHorizontalSpacing(8);
            layout->setVerticalSpacing(6);
            constexpr int columns = 6;
            for (std::size_t i = 0; i < row.choices.size(); ++i) {
                // Filled row by row: counting from 0, choice 8 lands in row 8 / 6 = 1 and column 8
                // % 6 = 2.
                layout->addWidget(addTile(row, i, tiles), static_cast<int>(i) / columns, static_cast<int>(i) % columns,
                                  Qt::AlignCenter);
            }
            column->addWidget(tiles, 0, Qt::AlignHCenter);
        } else if (const std::optional<TextTileLook> look = sharedWidthLook(row.look)) {
            // Text tiles share the width in one line, or wrap into more (the speeds), so
            // that every choice shows.
            textLook_ = look;
            // placeTextTiles reads textLook_ through the captured `this`, so it has to be set
            // before this widget can be asked for a height. The tiles are children without a
            // layout, which leaves their geometry to that method.
            auto* tiles = new TilesForWidth([this](int width, bool place) { return placeTextTiles(width, place); }, this);
            for (std::size_t i = 0; i < row.choices.size(); ++i) {
                addTile(row, i, tiles);
            }
            column->addWidget(tiles);
        } else if (row.look == ChoiceLook::cursorStyle) {
            // Squares in one line, shrunk to it, or wrapped where even that is too wide.
            auto* tiles = new TilesForWidth([this](int width, bool place) { return placeSquares(width, place); }, this);
            for (std::size_t i = 0; i < row.choices.size(); ++i) {
                addTile(row, i, tiles);
            }
            column->addWidget(tiles);
        } else {
            auto* tiles = new QWidget(this);
            auto* layout = new QHBoxLayout(tiles);
            layout->setContentsMargins(0, row.look == ChoiceLook::cursorStyle ? 4 : 0, 0,
                                       row.look == ChoiceLook::cursorStyle ? 4 : 0);
            layout->setSpacing(row.look == ChoiceLook::animation   ? (row.choices.size() > 2 ? 8 : 12)
                               : row.look == ChoiceLook::cursorStyle ? 8
                               : row.look == ChoiceLook::backgroundType ? 8
                                                                        : 6);
            for (std::size_t i = 0; i < row.choices.size(); ++i) {
                layout->addWidget(addTile(row, i, tiles));
            }
            if (row.look == ChoiceLook::animation) {
                column->addWidget(tiles);
            } else {
                layout->addStretch(1);
                tiles->adjustSize();
                column->addWidget(new SidewaysStrip(tiles, this));
            }
        }
    }

    void show(const PanelItem& item) override
    {
        row_ = std::get<ChoiceRow>(item.element);
        // Runs to the end of the shorter list, as the tiles were made from an earlier row than the
        // one shown now.
        for (std::size_t i = 0; i < tiles_.size() && i < row_.choices.size(); ++i) {
            tiles_[i]->setChecked(row_.choices[i].selected);
        }
        if (play_ != nullptr) {
            play_->setVisible(row_.playButton);
        }
    }

private:
    // The styles' squares shrink a little, and wrap where even that is too wide, rather
    // than run past the card's edge.
    int placeSquares(int width, bool place) const
    {
        const int count = static_cast<int>(tiles_.size());
        const int side = squareTileSide(count, width, 8, 48, 36);
        // n squares need n * side + (n - 1) * 8, so the width plus one gap, divided by side + 8,
        // says how many fit: 270 pixels and a side of 36 give 278 / 44 = 6. At least one column is
        // kept, since the lines below divide by this number.
        const int columns = std::clamp((width + 8) / (side + 8), 1, std::max(count, 1));
        for (int i = 0; place && i < count; ++i) {
            tiles_[static_cast<std::size_t>(i)]->setGeometry((i % columns) * (side + 8), 4 + (i / columns) * (side + 8),
                                                             side, side);
        }
        // Rounds up to whole rows: 8 squares in 6 columns make (8 + 5) / 6 = 2. Counting side + 8
        // per row leaves 4 pixels above the first row, matching the offset in setGeometry, and 4
        // below the last.
        return (count + columns - 1) / columns * (side + 8);
    }

    // One line where the texts fit the width, else lines of equal cells.
    int placeTextTiles(int width, bool place) const
    {
        // Without tiles there is no front() to take the height from.
        if (tiles_.empty()) {
            return 0;
        }
        const QFontMetrics metrics(textLook_->font);
        std::vector<int> texts;
        for (const SidebarButton* tile : tiles_) {
            texts.push_back(metrics.horizontalAdvance(tile->text()));
        }
        // The tiles of a row share one font and padding, so the first one's hint gives the height
        // of them all.
        const int height = tiles_.front()->hint.height();
        const TileFit fit = fitTiles(texts, width, textLook_->natural, textLook_->least);
        if (fit.fits) {
            int x = 0;
            for (std::size_t i = 0; place && i < tiles_.size(); ++i) {
                tiles_[i]->setGeometry(x, 0, fit.widths[i], height);
                x += fit.widths[i] + fit.spacing;
            }
            return height;
        }
        // The texts did not fit in one line, so they go into equal cells, worked out with the
        // least room.
        const TileGrid grid = wrapTiles(texts, width, textLook_->least);
        for (std::size_t i = 0; place && i < tiles_.size(); ++i) {
            const int index = static_cast<int>(i);
            tiles_[i]->setGeometry(grid.x(index), grid.row(index) * (height + grid.spacing), grid.cellWidth, height);
        }
        // Gaps lie between the rows, so there is one fewer than rows: 3 rows of 26 with a gap of 6
        // take 78 + 12 = 90.
        return grid.rows * height + (grid.rows - 1) * grid.spacing;
    }

    SidebarButton* addTile(const ChoiceRow& row, std::size_t index, QWidget* parent)
    {
        SidebarButton* tile = makeTile(row.choices[index], row.look, context_.images, parent);
        if (row.look == ChoiceLook::wallpaper && context_.images != nullptr) {
            const std::string file = thumbnailFile(row.choices[index]);
            // The cache reports the files of other tiles too, hence the comparison of paths. With
            // the tile as context object, the connection ends when the tile is destroyed.
            connect(context_.images, &ImageFileCache::updated, tile, [tile, file](const std::string& path) {
                if (path == file) {
                    tile->update();
                }
            });
            // Asked for after connecting, so that an update sent during this very call still
            // reaches the tile.
            context_.images->readOnce(file);
        }
        // Only the user's click reaches the editing; the tile shows what the item says.
        connect(tile, &QAbstractButton::clicked, this, [this, tile, index] {
            // Clicking a checkable button has already flipped its check by now, so it is put back
            // to what the item says. The new choice shows when show() brings it; without this
            // line, clicking the chosen tile would leave it unchecked.
            tile->setChecked(row_.choices[index].selected);
            // choose() is given a choice that lives inside this copy, which stays valid even if a
            // show() replaces row_ during the edit.
            const ChoiceRow row = row_;
            context_.editing->choose(row, row.choices[index]);
        });
        // Kept in the order of the choices: the index captured above, show() and the placing
        // methods depend on it.
        tiles_.push_back(tile);
        return tile;
    }

    ItemContext context_;
    ChoiceRow row_;
    std::vector<SidebarButton*> tiles_;
    SidebarButton* play_ = nullptr;
    // Set for rows of text tiles: their look.
    std::optional<TextTileLook> textLook_;
};

// ---- Buttons --------------------------------------------------------------------------------

class ButtonWidget final : public ItemWidget {
public:
    ButtonWidget(const ItemContext& context, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        button_ = new SidebarButton(this);
        row->addWidget(button_);
        row->addStretch(0);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            // Copied because press() may lead to a show() that replaces control_.
            const ButtonControl control = control_;
            if (!control.enabled) {
                return;
            }
            // A button that chooses a picture opens the file chooser and makes its edit there, if
            // a path comes back, instead of through press().
            if (control.choosesImage) {
                browse();
                return;
            }
            context_.editing->press(control);
        });
    }

    void show(const PanelItem& item) override
    {
        control_ = std::get<ButtonControl>(item.element);
        const QString title = QString::fromStdString(control_.title);
        button_->setText(title);
        button_->setAccessibleName(title);
        button_->setObjectName(title);
        button_->setEnabled(control_.enabled);
        const ButtonLook look = control_.look;
        const bool fullWidth = look == ButtonLook::wide || look == ButtonLook::wideWhite || look == ButtonLook::destructive;
        // The wide looks stretch over the row, while the others keep the width of their hint.
        button_->setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QFont titleFont = look == ButtonLook::back   ? typeface(13, QFont::Medium)
                                : look == ButtonLook::link ? typeface(11)
                                                           : typeface(12, look == ButtonLook::wide && control_.symbol.empty()
                                                                          ? QFont::Medium
                                                                          : QFont::Normal);
        const int vertical = look == ButtonLook::back ? 8 : look == ButtonLook::link ? 0 : 10;
        // An icon takes 12 pixels and a gap of 8. The painter moves the text by the same number,
        // so the hint and the drawing must go on sharing it.
        const int iconRoom = control_.symbol.empty() ? 0 : 12 + 8;
        const int horizontal = look == ButtonLook::link ? 0 : 12;
        button_->hint = QSize(QFontMetrics(titleFont).horizontalAdvance(title) + iconRoom + 2 * horizontal,
                              QFontMetrics(titleFont).height() + 2 * vertical);
        // The hint is a plain member, so the layout has to be told that the preferred size may
        // have changed.
        button_->updateGeometry();
        const std::string symbol = control_.symbol;
        // The look, font and symbol are captured by value, so a painter belongs to one show() and
        // the next one replaces it whole. The text and the enabled and hovered states are read
        // from the button as it paints.
        button_->painter = [look, titleFont, symbol, iconRoom](QPainter& p, const SidebarButton& b) {
            const bool hovered = b.isHovered() && b.isEnabled();
            QColor ink = Qt::white;
            if (look == ButtonLook::destructive || look == ButtonLook::link) {
                ink = red();
            }
            if (!b.isEnabled()) {
                ink = grey(0.5);
            }
            p.save();
            if (hovered && look != ButtonLook::wide && look != ButtonLook::link) {
                p.translate(b.width() / 2.0, b.height() / 2.0);
                p.scale(1.02, 1.02);
                p.translate(-b.width() / 2.0, -b.height() / 2.0);
            }
            if (look == ButtonLook::wide) {
                fillRounded(p, b.rect(), 8, white(0.1));
            } else if (look != ButtonLook::link) {
                // The ground of an enabled button is its ink made faint, so a destructive button
                // gets a red tint and the others here a white one.
                QColor fill = b.isEnabled() ? ink : grey();
                fill.setAlphaF(!b.isEnabled() ? 0.05 : hovered ? 0.15 : 0.1);
                fillRounded(p, b.rect(), 8, fill);
            }
            QColor drawn = ink;
            if (look == ButtonLook::wide) {
                drawn = white(0.8);
            } else if (look == ButtonLook::link) {
                drawn = red(0.8);
            } else if (b.isEnabled() && !hovered) {
                drawn.setAlphaF(0.9);
            }
            const QFontMetrics metrics(titleFont);
            const int contentWidth = metrics.horizontalAdvance(b.text()) + iconRoom;
            const bool centred = look != ButtonLook::back;
            // Icon and text are centred as one block: in a button 200 wide, a text of 60 with an
            // icon takes 80 and starts at 60. The back button starts at 12, its side padding.
            const qreal left = centred ? (b.width() - contentWidth) / 2.0 : 12.0;
            if (!symbol.empty()) {
                icons::paint(p, QRectF(left, b.height() / 2.0 - 6, 12, 12), symbol, drawn);
            }
            p.setFont(titleFont);
            p.setPen(drawn);
            p.drawText(QRectF(left + iconRoom, 0, b.width(), b.height()), Qt::AlignVCenter | Qt::AlignLeft, b.text());
            p.restore();
        };
        button_->update();
    }

private:
    void browse()
    {
        if (!context_.chooseImageFile) {
            return;
        }
        // The chooser gives nullopt when no file was picked, and the background then stays as it
        // is.
        if (const std::optional<std::string> path = context_.chooseImageFile(window())) {
            chooseImage(*context_.editing, *path);
        }
    }

    ItemContext context_;
    ButtonControl control_;
    SidebarButton* button_;
};

// ---- The picture box ------------------------------------------------------------------------

class ImageBoxWidget final : public ItemWidget {
public:
    ImageBoxWidget(const ItemContext& context, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        setFixedHeight(100);
        setObjectName("Custom Image box");
        if (context_.images != nullptr) {
            connect(context_.images, &ImageFileCache::updated, this, [this](const std::string& path) {
                // path_ is optional: without a value it equals no path, so an empty box does not
                // repaint for other files.
                if (path_ == path) {
                    update();
                }
            });
        }
    }

    void show(const PanelItem& item) override
    {
        const std::optional<std::string> path = std::get<ImageBox>(item.element).path;
        // A refresh with the same path stops here, so an unrelated edit does not read the file
        // again. shownOnce_ matters when the first item has no path, which would otherwise look
        // like no change from the initial path_.
        if (path != path_ || !shownOnce_) {
            path_ = path;
            shownOnce_ = true;
            // Read again whenever the box is shown anew or names another file.
            if (path_ && context_.images != nullptr) {
                context_.images->refresh(*path_);
            }
            update();
        }
    }

    bool showsPicture() const { return picture().has_value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        if (const std::optional<QImage> image = picture()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 8, 8);
            p.save();
            p.setClipPath(clip);
            // Covers the box and is cropped by the clip, like the wallpaper tiles: a picture of
            // 400 by 400 in a box of 250 by 100 is drawn 250 by 250 and loses 75 pixels above and
            // below.
            const QSizeF size = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                               size.width(), size.height()),
                        *image);
            p.restore();
            strokeRounded(p, box, 8, white(0.2), 1);
            return;
        }
        // Reached when no path is set, when there is no cache or when the cache has no picture for
        // the path; the text is the same in these cases.
        fillRounded(p, box, 8, white(0.05));
        const QRectF icon(box.center().x() - 12, box.center().y() - 24, 24, 24);
        icons::paint(p, icon, "photo", white(0.3));
        p.setFont(typeface(11));
        p.setPen(white(0.5));
        p.drawText(QRectF(0, icon.bottom() + 8, box.width(), 20), Qt::AlignHCenter | Qt::AlignTop, "No image selected");
    }

private:
    std::optional<QImage> picture() const
    {
        if (!path_ || context_.images == nullptr) {
            return std::nullopt;
        }
        return context_.images->cached(*path_);
    }

    ItemContext context_;
    std::optional<std::string> path_;
    bool shownOnce_ = false;
};

// ---- The detailed shadow row ----------------------------------------------------------------

class DisclosureWidget final : public ItemWidget {
public:
    DisclosureWidget(const ItemContext& context, QWidget* parent)
        : ItemWidget(parent), context_(context)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        button_ = new SidebarButton(this);
        button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button_->hint = QSize(200, 24 + 8);
        row->addWidget(button_);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            // The widget does not flip anything itself: it asks the context, and the arrow turns
            // when show() brings an item with the new state.
            if (context_.toggleAdvanced) {
                context_.toggleAdvanced();
            }
        });
    }

    void show(const PanelItem& item) override
    {
        const auto& disclosure = std::get<DisclosureItem>(item.element);
        const QString title = QString::fromStdString(disclosure.title);
        button_->setText(title);
        button_->setObjectName(title);
        button_->setAccessibleName(title);
        // Copied out because `disclosure` refers to the item passed in, while the painter goes on
        // using the value after show() has returned.
        const bool expanded = disclosure.expanded;
        button_->painter = [expanded](QPainter& p, const SidebarButton& b) {
            p.setFont(typeface(12, QFont::Medium));
            p.setPen(b.isHovered() ? QColor(Qt::white) : white(0.8));
            // The text ends 30 pixels short of the right edge, which leaves 24 for the chip and a
            // gap of 6.
            p.drawText(QRectF(0, 4, b.width() - 30, b.height() - 8), Qt::AlignVCenter | Qt::AlignLeft, b.text());
            const QRectF chip(b.width() - 24, b.height() / 2.0 - 12, 24, 24);
            fillRounded(p, chip, 6, accent(0.8));
            icons::paint(p, chip.adjusted(6, 6, -6, -6), expanded ? "chevron.up" : "chevron.down", white(0.6));
        };
        button_->update();
    }

private:
    ItemContext context_;
    SidebarButton* button_;
};

} // namespace

// ---- SidebarButton --------------------------------------------------------------------------

SidebarButton::SidebarButton(QWidget* parent)
    : HoverTrackingButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The button takes the focus from the Tab key and not from a click, so clicking draws no focus
    // ring and leaves a text field its focus.
    setFocusPolicy(Qt::TabFocus);
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (painter) {
        painter(p, *this);
    }
    // Drawn last, over what the painter function drew and with the same QPainter, so a function
    // that scales or clips has to restore the state before it returns.
    if (hasFocus()) {
        strokeRounded(p, rect(), 6, accent(0.8), 1.5);
    }
}

void SidebarButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Pointer shapes belong to each widget: the hand only over what can be used.
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Passed on whatever its type, as the base classes have their own work to do on state changes.
    HoverTrackingButton::changeEvent(event);
}

// The branch is chosen at compile time for each type the element can hold. What is not named falls
// to DisclosureWidget, so a new item type needs its own branch here; otherwise std::get in that
// widget's show() would throw. The choice and colour rows get their element in the constructor, as
// they build their children from it.
ItemWidget* makeItemWidget(const PanelItem& item, const ItemContext& context, QWidget* parent)
{
    ItemWidget* widget = std::visit(
        [&](const auto& element) -> ItemWidget* {
            using T = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                return new TextWidget(parent);
            } else if constexpr (std::is_same_v<T, DividerItem>) {
                return new DividerWidget(parent);
            } else if constexpr (std::is_same_v<T, ToggleControl>) {
                return new ToggleWidget(context, parent);
            } else if constexpr (std::is_same_v<T, SliderControl>) {
                return new SliderWidget(context, parent);
            } else if constexpr (std::is_same_v<T, ChoiceRow>) {
                return new ChoiceRowWidget(context, element, parent);
            } else if constexpr (std::is_same_v<T, ColourRow>) {
                return new ColourRowWidget(context, element, parent);
            } else if constexpr (std::is_same_v<T, ButtonControl>) {
                return new ButtonWidget(context, parent);
            } else if constexpr (std::is_same_v<T, ImageBox>) {
                return new ImageBoxWidget(context, parent);
            } else {
                return new DisclosureWidget(context, parent);
            }
        },
        item.element);
    // Done before the widget is handed out, because the click handlers read the stored control or
    // row without checking that one has been set.
    widget->show(item);
    return widget;
}

} // namespace tavren
