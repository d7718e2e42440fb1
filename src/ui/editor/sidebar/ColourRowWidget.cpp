/*
 * Shows a row of colour pickers, each a swatch with a text field, and the popup that a swatch
 * opens. A colour that is typed, dragged or sampled goes to the editing object through pickColour,
 * and finishColour ends the entry or gesture. Stored values come back through show() and follow(),
 * which refresh the widgets but spare a field the user is typing in. The popup draws its square,
 * preview and hue bar itself and keeps its position in a ColourPickerModel, so drawing and mouse
 * handling must share the same rectangles.
 */
#include "ui/editor/sidebar/ColourRowWidget.h"

#include "platform/ScreenColorSampler.h"
#include "ui/editor/sidebar/SidebarLook.h"
#include "ui/kit/Icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tavren {

using namespace sidebarlook;

namespace {

constexpr int popupMargin = 16;
constexpr int squareSide = static_cast<int>(ColourPickerModel::squareSide);
constexpr int hueWidth = static_cast<int>(ColourPickerModel::hueBarWidth);
// The popup is laid out from fixed sizes, top to bottom: the square ends at 236, the row of
// controls starts at 252, and the number fields start at 300. With fields, labels and margin the
// height is 366, and the width is 252.
constexpr int rowY = popupMargin + squareSide + 16;
constexpr int fieldsY = rowY + 32 + 16;
constexpr int popupWidth = squareSide + 2 * popupMargin;
constexpr int popupHeight = fieldsY + 32 + 4 + 14 + popupMargin;

// QColor::fromRgbF expects components from 0 to 1, so values outside are clamped before the
// conversion.
QColor qColour(const Color& colour)
{
    return QColor::fromRgbF(static_cast<float>(std::clamp(colour.red, 0.0, 1.0)),
                            static_cast<float>(std::clamp(colour.green, 0.0, 1.0)),
                            static_cast<float>(std::clamp(colour.blue, 0.0, 1.0)));
}

QLineEdit* makeField(QWidget* parent, const QFont& font, Qt::Alignment alignment)
{
    auto* field = new QLineEdit(parent);
    field->setFont(font);
    field->setAlignment(alignment);
    field->setFrame(false);
    field->setStyleSheet("QLineEdit{background:rgba(255,255,255,26);color:rgba(255,255,255,230);"
                         "border-radius:6px;padding:0 8px;}");
    return field;
}

} // namespace

// ---- One picker -----------------------------------------------------------------------------

ColourPickerWidget::ColourPickerWidget(const ItemContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    swatch_ = new SidebarButton(this);
    swatch_->hint = QSize(36, 36);
    swatch_->setAccessibleName("Colour swatch");
    swatch_->setObjectName("Colour swatch");
    // The painter reads control_ at each paint, so show() only has to replace the control and call
    // update(). A text that does not parse is drawn in the control's fallback colour.
    swatch_->painter = [this](QPainter& p, const SidebarButton& b) {
        const Color shown = parseHexColor(control_.text).value_or(control_.swatchFallback);
        QPainterPath path;
        path.addRoundedRect(QRectF(b.rect()), 6, 6);
        p.fillPath(path, qColour(shown));
        QPainterPath inner;
        // The half-pixel inset centres the one-pixel line inside the button, so its outer half is
        // not cut off.
        inner.addRoundedRect(QRectF(b.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.strokePath(inner, QPen(white(0.2), 1));
    };
    field_ = makeField(this, monospaced(13, QFont::Medium), Qt::AlignLeft | Qt::AlignVCenter);
    field_->setFixedHeight(36);
    field_->setObjectName("Colour text");
    field_->setMinimumWidth(60);
    row->addWidget(swatch_);
    row->addWidget(field_, 1);

    connect(swatch_, &QAbstractButton::clicked, this, [this] { openPopup(); });
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper != typed) {
            const int cursor = field_->cursorPosition();
            // setText moves the cursor to the end, so its place is saved and restored. It does not
            // emit textEdited, so this handler does not call itself.
            field_->setText(upper);
            field_->setCursorPosition(cursor);
        }
        edited_ = true;
        // Each keystroke that completes a readable colour is written at once. Text that does not
        // parse yet writes nothing and only marks the entry as edited.
        if (const std::optional<Color> colour = parseHexColor(upper.toStdString())) {
            // Works on a copy, because a write may lead back to show(), which replaces control_
            // while the call is still using it.
            const ColourControl control = control_;
            context_.editing->pickColour(control, *colour);
        }
    });
    // Return and the focus leaving both end the entry: one commit for what was typed.
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        // The flag is cleared before finishing, so a second editingFinished, such as the focus
        // leaving after Return, does not finish again. An entry without typing finishes nothing.
        if (std::exchange(edited_, false)) {
            context_.editing->finishColour();
        }
        // Ends with the control's own text, which discards an unreadable entry and catches up with
        // updates that show() held back while the field had focus.
        field_->setText(QString::fromStdString(control_.text));
    });
}

void ColourPickerWidget::show(const ColourControl& control)
{
    control_ = control;
    field_->setEnabled(control.writable);
    // The text being typed stays as typed until the entry ends.
    if (!field_->hasFocus()) {
        field_->setText(QString::fromStdString(control.text));
    }
    swatch_->update();
    if (popup_) {
        popup_->follow(control);
    }
}

// Works as a toggle: with a popup open the call closes it, otherwise it makes a new one from the
// current control.
void ColourPickerWidget::openPopup()
{
    if (popup_) {
        popup_->close();
        return;
    }
    popup_ = new ColourPopup(context_, control_, this);
    // The popup is a window of its own, so its place is given in screen coordinates: centred below
    // the swatch with a gap of 4 pixels.
    const QPoint below = swatch_->mapToGlobal(QPoint(swatch_->width() / 2, swatch_->height() + 4));
    popup_->move(below.x() - popupWidth / 2, below.y());
    popup_->show();
}

// ---- The row ------------------------------------------------------------------------------

ColourRowWidget::ColourRowWidget(const ItemContext& context, const ColourRow& row, QWidget* parent)
    : ItemWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!row.title.empty()) {
        auto* title = new QLabel(QString::fromStdString(row.title), this);
        title->setFont(typeface(12, QFont::Medium));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, white(0.8));
        title->setPalette(palette);
        column->addWidget(title);
    }
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    for (std::size_t i = 0; i < row.pickers.size(); ++i) {
        auto* picker = new ColourPickerWidget(context, this);
        picker->setObjectName(QStringLiteral("%1 %2").arg(QString::fromStdString(row.title)).arg(i + 1));
        pickers->addWidget(picker, 1);
        pickers_.push_back(picker);
    }
    // Empty widgets with the same stretch fill the unused columns. The solid colour row has one
    // picker and two columns, so its picker takes half the width, like those of the gradient row.
    for (int i = static_cast<int>(row.pickers.size()); i < row.columns; ++i) {
        pickers->addWidget(new QWidget(this), 1);
    }
    column->addLayout(pickers);
}

void ColourRowWidget::show(const PanelItem& item)
{
    const auto& row = std::get<ColourRow>(item.element);
    // The pickers are made once in the constructor; an update reuses them by position and stops at
    // the shorter of the two lists.
    for (std::size_t i = 0; i < pickers_.size() && i < row.pickers.size(); ++i) {
        pickers_[i]->show(row.pickers[i]);
    }
}

// ---- The popup ----------------------------------------------------------------------------

ColourPopup::ColourPopup(const ItemContext& context, ColourControl control, QWidget* parent)
    : QWidget(parent, Qt::Popup), context_(context), control_(std::move(control))
{
    // close() destroys the popup, while hide() keeps it alive, which the screen pick relies on.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Colour popup");
    setFixedSize(popupWidth, popupHeight);
    shown_ = control_.colour;
    model_.follow(shown_);

    // The button, preview and hue bar with their gaps take 204 pixels, so the group starts at 24.
    // hueBarRect() repeats this sum, and both must change together.
    const int rowX = (popupWidth - (28 + 12 + 32 + 12 + hueWidth)) / 2;
    eyedropper_ = new SidebarButton(this);
    eyedropper_->setObjectName("Eyedropper");
    eyedropper_->setAccessibleName("Eyedropper");
    eyedropper_->setGeometry(rowX, rowY + 2, 28, 28);
    eyedropper_->painter = [](QPainter& p, const SidebarButton& b) {
        icons::paint(p, QRectF(b.rect()).adjusted(7, 7, -7, -7), "eyedropper", white(b.isHovered() ? 1.0 : 0.7));
    };
    connect(eyedropper_, &QAbstractButton::clicked, this, [this] { pickFromScreen(); });

    // Three fields of 60 with gaps of 8 take 196 pixels, which puts the first at 28 and each next
    // one 68 further on.
    const int fieldsX = (popupWidth - (3 * 60 + 2 * 8)) / 2;
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* field = makeField(this, monospaced(13), Qt::AlignCenter);
        field->setGeometry(fieldsX + i * 68, fieldsY, 60, 32);
        field->setObjectName(names[i]);
        components_[static_cast<std::size_t>(i)] = field;
        auto* label = new QLabel(names[i], this);
        label->setFont(typeface(11));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, white(0.5));
        label->setPalette(palette);
        label->setGeometry(fieldsX + i * 68, fieldsY + 36, 60, 14);
        // Return and the focus leaving both confirm the number.
        connect(field, &QLineEdit::editingFinished, this, [this, i] { commitComponent(i); });
    }
    // Fills the number fields, which must all exist by now because follow() writes to each of
    // them.
    follow(control_);
}

QRect ColourPopup::squareRect() const
{
    return {popupMargin, popupMargin, squareSide, squareSide};
}

QRect ColourPopup::hueBarRect() const
{
    const int rowX = (popupWidth - (28 + 12 + 32 + 12 + hueWidth)) / 2;
    return {rowX + 28 + 12 + 32 + 12, rowY + 6, hueWidth, 20};
}

void ColourPopup::follow(const ColourControl& control)
{
    control_ = control;
    // The stored text decides the colour; the control's own colour is used only when the text does
    // not parse.
    const Color stored = parseHexColor(control.text).value_or(control.colour);
    model_.follow(stored);
    shown_ = stored;
    const std::array<int, 3> numbers = colourComponents(stored);
    for (std::size_t i = 0; i < 3; ++i) {
        // Only a field that has focus and was changed by typing keeps its text. A field that
        // merely has focus still follows the colour during a drag.
        if (!components_[i]->hasFocus() || !components_[i]->isModified()) {
            components_[i]->setText(QString::number(numbers[i]));
        }
    }
    update();
}

// The one way a new colour leaves the popup. It does not finish the edit, so a drag can call it
// for each move. The control is copied because the write may come back through follow() and
// replace control_.
void ColourPopup::write(const Color& colour)
{
    shown_ = colour;
    const ColourControl control = control_;
    context_.editing->pickColour(control, colour);
    update();
}

void ColourPopup::commitComponent(int index)
{
    QLineEdit* field = components_[static_cast<std::size_t>(index)];
    const std::array<int, 3> numbers = colourComponents(shown_);
    const std::optional<int> value = parseComponent(field->text().trimmed().toStdString());
    // editingFinished also comes when a field is left untouched. Only typing sets the modified
    // flag, so passing through the fields writes nothing.
    if (!field->isModified()) {
        return;
    }
    // Cleared before the write, so a second signal for the same entry returns early and follow()
    // may update the field again.
    field->setModified(false);
    if (!value) {
        // An entry that is not a number from 0 to 255 is replaced by the current component, and
        // the colour stays as it was.
        field->setText(QString::number(numbers[static_cast<std::size_t>(index)]));
        return;
    }
    field->setText(QString::number(*value));
    // The same number is not written: rebuilding the colour from 8-bit numbers could slightly
    // change the other components and would add an edit without a visible change.
    if (*value == numbers[static_cast<std::size_t>(index)]) {
        return;
    }
    const Color colour = withComponent(shown_, index, *value);
    // The model goes first, so that when the colour returns through follow() it already matches
    // and the markers stay in place.
    model_.follow(colour);
    write(colour);
    context_.editing->finishColour();
}

void ColourPopup::pickFromScreen()
{
    if (!context_.makeSampler) {
        return;
    }
    // Kept in a member because the pick answers later, after this function has returned.
    sampler_ = context_.makeSampler();
    // The popup holds the pointer while it is open; it steps aside, and the server has
    // released its grab before the pick asks for the pointer on a connection of its own.
    hide();
    QGuiApplication::sync();
    // The popup may be destroyed while the pick is running. The callback tests this guarded
    // pointer, which becomes null in that case, before touching anything.
    QPointer<ColourPopup> self(this);
    QTimer::singleShot(0, this, [this, self] {
        sampler_->sample([self](std::optional<std::uint32_t> rgb) {
            if (!self) {
                return;
            }
            // Handles the answer in a later turn of the event loop, outside the sampler's own
            // callback. With the popup as its context, the timer does not fire if the popup is
            // gone by then.
            QTimer::singleShot(0, self, [self, rgb] {
                self->QWidget::show();
                // The popup is shown again before this test, so a cancelled pick also brings it
                // back, with the colour unchanged.
                if (!rgb) {
                    return;
                }
                // The value is packed with red in the high byte: 0xFF8000 gives 1.0, 128 / 255 and
                // 0.
                const Color colour{((*rgb >> 16) & 0xff) / 255.0, ((*rgb >> 8) & 0xff) / 255.0, (*rgb & 0xff) / 255.0};
                self->model_.follow(colour);
                self->write(colour);
                self->context_.editing->finishColour();
                emit self->picked();
            });
        });
    });
}

void ColourPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(40, 40, 42));
    p.setPen(QPen(white(0.12), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    const Hsb hsb = model_.hsb();
    const QRectF square(squareRect());
    QPainterPath clip;
    clip.addRoundedRect(square, 4, 4);
    p.save();
    p.setClipPath(clip);
    // Two gradients together form the square: white to the pure hue across for saturation, then
    // clear to black downward for brightness. The order matters, since the dark layer must lie
    // over the colours.
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, qColour(colourOf({hsb.hue, 1, 1})));
    p.fillRect(square, across);
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    p.fillRect(square, down);
    p.restore();
    // The inverse of dragSquare(): saturation 0.5 and brightness 0.75 put the marker 110 pixels
    // from the left and 55 from the top.
    const QPointF marker(square.left() + hsb.saturation * squareSide, square.top() + (1 - hsb.brightness) * squareSide);
    p.setBrush(Qt::NoBrush);
    // A wider, half-transparent dark ring lies under the white one, so the marker stays visible on
    // light and dark colours alike.
    p.setPen(QPen(QColor(0, 0, 0, 77), 3));
    p.drawEllipse(marker, 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(marker, 7, 7);

    // Placed backwards from the hue bar by the gap of 12 and its own width of 32, so it stays in
    // line when the row moves.
    const QRectF preview(hueBarRect().left() - 12 - 32, rowY, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(qColour(shown_));
    p.drawEllipse(preview);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.2), 1));
    p.drawEllipse(preview.adjusted(0.5, 0.5, -0.5, -0.5));

    // The drawn bar is 16 high and centred in the 20-high rectangle that takes the mouse.
    const QRectF bar(hueBarRect().left(), hueBarRect().top() + 2, hueWidth, 16);
    QLinearGradient hues(bar.topLeft(), bar.topRight());
    for (int i = 0; i <= 10; ++i) {
        hues.setColorAt(i / 10.0, qColour(colourOf({i / 10.0, 1, 1})));
    }
    QPainterPath barPath;
    barPath.addRoundedRect(bar, 8, 8);
    p.fillPath(barPath, hues);
    const QPointF thumb(bar.left() + hsb.hue * hueWidth, bar.center().y());
    p.setPen(QPen(QColor(0, 0, 0, 77), 3));
    p.setBrush(qColour(colourOf({hsb.hue, 1, 1})));
    p.drawEllipse(thumb, 10, 10);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(thumb, 9, 9);
}

void ColourPopup::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (squareRect().contains(point)) {
        drag_ = Drag::square;
    } else if (hueBarRect().adjusted(-10, 0, 10, 0).contains(point)) {
        // The reach is 10 pixels wider on both sides, because the thumb has a radius of 10 and
        // hangs over the bar at hue 0 and 1. A press out there counts as the nearest end.
        drag_ = Drag::hue;
    } else {
        // Other points go to QWidget, whose handling closes a popup when the press falls outside
        // it.
        QWidget::mousePressEvent(event);
        return;
    }
    dragTo(point);
}

void ColourPopup::mouseMoveEvent(QMouseEvent* event)
{
    // The drag keeps the target chosen at the press, so a pointer that leaves the square does not
    // start moving the hue.
    if (drag_ != Drag::none) {
        dragTo(event->position().toPoint());
    }
}

void ColourPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // Clears the drag and finishes once, so the many writes of one drag end as one gesture. A
    // release without a drag goes to the base class.
    if (std::exchange(drag_, Drag::none) != Drag::none) {
        context_.editing->finishColour();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Turns a popup position into coordinates of the square or the bar. Points beyond the edges are
// fine, as the model clamps them. Called only while a drag is active, since anything but the
// square is taken as the hue bar.
void ColourPopup::dragTo(QPoint point)
{
    const Color colour = drag_ == Drag::square
                             ? model_.dragSquare(point.x() - squareRect().left(), point.y() - squareRect().top())
                             : model_.dragHue(point.x() - hueBarRect().left());
    write(colour);
}

} // namespace tavren
