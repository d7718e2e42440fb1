#pragma once
// The colours of a button in each of its states, as one table the widgets paint from: the
// fill behind the label and the colour of the label and icon.

#include <QColor>

namespace tavren {

enum class ButtonState { normal, hovered, pressed, checked, disabled };

struct ButtonColors {
    QColor fill;
    QColor content;
    bool operator==(const ButtonColors&) const = default;
};

struct ButtonLook {
    QColor fill = Qt::transparent;
    QColor hoverFill;      // invalid: the theme's hover fill
    QColor pressedFill;    // invalid: the theme's pressed fill
    QColor checkedFill;    // invalid: the theme's selected fill
    QColor content;        // invalid: the theme's text colour
    QColor hoverContent;   // invalid: same as `content`
    qreal cornerRadius = 8;   // a radius at or above half the height draws a pill

    ButtonColors colors(ButtonState state) const;

    // A borderless button: nothing behind it until hovered.
    static ButtonLook plain();
    // A filled, fully rounded button in `fill` (hover lightens it, a press darkens it).
    static ButtonLook pill(const QColor& fill, const QColor& content = Qt::white);
};

} // namespace tavren
