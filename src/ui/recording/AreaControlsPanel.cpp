/*
 * Shows an area's four numbers as editable fields and passes edits to the owner's callbacks. A
 * typed or stepped number goes out through onChange_, and the accepted area comes back through
 * setRect(), which hands each field its value. isEditing_ keeps such an update from overwriting
 * text that is being typed.
 */
#include "ui/recording/AreaControlsPanel.h"

#include "ui/kit/Theme.h"
#include "ui/recording/NumberFieldRules.h"
#include "ui/recording/RecordButtonFace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tavren {

// `onChange` must hold a function: typing and stepping both call it unchecked.
NumberTextField::NumberTextField(std::function<void(double)> onChange, QWidget* parent)
    : QLineEdit(parent), onChange_(std::move(onChange))
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFont(theme::monospacedDigitFont(13, QFont::Medium));
    setFixedSize(50, 24);
    setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255, 255, 255, 26); border-radius: 4px; }"));
    setText(QString::fromStdString(numberDisplayText(0)));
    // textEdited fires for the user's edits and not for setText(), so setValue() does not mark the
    // field as being edited.
    connect(this, &QLineEdit::textEdited, this, [this] { isEditing_ = true; });
    connect(this, &QLineEdit::editingFinished, this, &NumberTextField::endEditing);
}

void NumberTextField::setValue(double value)
{
    currentValue_ = value;
    if (!isEditing_) {
        setText(QString::fromStdString(numberDisplayText(value)));
    }
}

void NumberTextField::endEditing()
{
    // editingFinished also comes when nothing was typed, such as on losing focus; that must not
    // report a value.
    if (!isEditing_) {
        return;
    }
    // Cleared before onChange_, so that a setValue() made inside the callback can replace the
    // typed text with the accepted number. Text that does not parse reports nothing and leaves
    // currentValue_ as it was.
    isEditing_ = false;
    if (const auto value = parseNumberText(text().toStdString())) {
        currentValue_ = *value;
        onChange_(*value);
    }
}

void NumberTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        currentValue_ = steppedNumber(currentValue_, event->key() == Qt::Key_Up,
                                      event->modifiers().testFlag(Qt::ShiftModifier));
        // currentValue_ is already updated here, so an owner that answers with a limited number
        // through setValue() has the last word, and the next step starts from that number. The
        // text changes through that setValue() too, not in this method.
        onChange_(currentValue_);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 24);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 40);"));
    return line;
}

QLabel* dimensionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(theme::font(11, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128);"));
    return label;
}

} // namespace

AreaControlsPanel::AreaControlsPanel(Actions actions, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // The order width, height, x, y is shared by the callbacks, the labels, fields_, its accessors
    // and setRect(); change them together.
    const std::function<void(double)> callbacks[4] = {actions.onWidthChange, actions.onHeightChange,
                                                      actions.onXChange, actions.onYChange};
    const QString labels[4] = {QStringLiteral("W"), QStringLiteral("H"), QStringLiteral("X"), QStringLiteral("Y")};
    for (int pair = 0; pair < 2; ++pair) {
        auto* group = new QHBoxLayout;
        group->setSpacing(8);
        // Pair 0 covers fields 0 and 1, pair 1 covers fields 2 and 3.
        for (int i = pair * 2; i < pair * 2 + 2; ++i) {
            auto* input = new QHBoxLayout;
            input->setSpacing(4);
            fields_[i] = new NumberTextField(callbacks[i], this);
            input->addWidget(dimensionLabel(labels[i], this));
            input->addWidget(fields_[i]);
            group->addLayout(input);
        }
        row->addLayout(group);
        row->addWidget(divider(this));
    }
    RecordButtonLook look{QStringLiteral("Record"), theme::font(13, QFont::DemiBold), 16, 8, 6, 10};
    record_ = makeRecordButton(look, this);
    record_->setFixedSize((recordButtonBodySize(look) + QSizeF(4, 4)).toSize());
    connect(record_, &QAbstractButton::clicked, this, [onRecord = std::move(actions.onRecord)] {
        if (onRecord) {
            onRecord();
        }
    });
    row->addWidget(record_);
    // Comes last, since the size hint depends on the children added above.
    resize(sizeHint());
}

void AreaControlsPanel::setRect(const Rect& rect)
{
    fields_[0]->setValue(rect.width);
    fields_[1]->setValue(rect.height);
    fields_[2]->setValue(rect.x);
    fields_[3]->setValue(rect.y);
}

void AreaControlsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // Inset by half a pixel so that the 1-pixel border, centred on the path, stays inside the
    // widget instead of being cut at its edge.
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(body, QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    painter.drawPath(body);
}

} // namespace tavren
