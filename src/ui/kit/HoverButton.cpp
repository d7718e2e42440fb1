/*
 * Paints a button's icon and text as one centred group, in the colours look_ gives for the current
 * state. state() reduces Qt's flags and the base class's hover flag to one value at each paint.
 * sizeHint and paintEvent each work out the label's width by the same rule, so a change to one
 * must be made in the other. Setters that affect the size call updateGeometry, so layouts ask for
 * the hint again.
 */
#include "ui/kit/HoverButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavren {

namespace {
constexpr int iconTextGap = 6;
} // namespace

HoverButton::HoverButton(QWidget* parent)
    : HoverTrackingButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QAbstractButton::setFont(theme::font(13, QFont::Medium));
}

HoverButton::HoverButton(std::string iconName, const QString& text, QWidget* parent)
    : HoverButton(parent)
{
    iconName_ = std::move(iconName);
    setText(text);
}

HoverButton* HoverButton::pill(const QString& text, const QColor& fill, QWidget* parent)
{
    // The icon name is empty here; setIconName can add one later. Without a parent the caller owns
    // the button.
    auto* button = new HoverButton({}, text, parent);
    button->setLook(ButtonLook::pill(fill));
    button->setPadding(16, 8);
    button->setFont(theme::font(13, QFont::DemiBold));
    return button;
}

void HoverButton::setIconName(std::string name)
{
    iconName_ = std::move(name);
    updateGeometry();
    update();
}

void HoverButton::setIconSize(int logicalSide)
{
    iconSide_ = logicalSide;
    updateGeometry();
    update();
}

void HoverButton::setLook(const ButtonLook& look)
{
    look_ = look;
    update();
}

// QWidget::setFont is not virtual, so this version runs only when called on a HoverButton.
void HoverButton::setFont(const QFont& font)
{
    QAbstractButton::setFont(font);
    updateGeometry();
}

void HoverButton::setPadding(int horizontal, int vertical)
{
    horizontalPadding_ = horizontal;
    verticalPadding_ = vertical;
    updateGeometry();
}

ButtonState HoverButton::state() const
{
    // The first match wins: a checked button under the pointer reports hovered, and a disabled one
    // reports disabled even when checked.
    if (!isEnabled()) {
        return ButtonState::disabled;
    }
    if (isDown()) {
        return ButtonState::pressed;
    }
    if (isHovered()) {
        return ButtonState::hovered;
    }
    if (isChecked()) {
        return ButtonState::checked;
    }
    return ButtonState::normal;
}

QSize HoverButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    int height = 0;
    if (!iconName_.empty()) {
        width += iconSide_;
        height = iconSide_;
    }
    if (!text().isEmpty()) {
        // The gap counts only between two parts: an icon of 16 and a text of 40 make 16 + 6 + 40 =
        // 62, or 78 with the default padding of 8 on each side.
        width += (width > 0 ? iconTextGap : 0) + metrics.horizontalAdvance(text());
        height = std::max(height, metrics.height());
    }
    return {width + 2 * horizontalPadding_, height + 2 * verticalPadding_};
}

void HoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ButtonColors colors = look_.colors(state());
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capping at half the height gives round ends at most: in a button 30 high the bounds are 29
    // high and the radius stops at 14.5.
    const qreal radius = std::min(look_.cornerRadius, bounds.height() / 2);
    if (colors.fill.alpha() > 0) {
        QPainterPath body;
        body.addRoundedRect(bounds, radius, radius);
        painter.fillPath(body, colors.fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme::accent(), 2));
        // The inset of 1 keeps the 2-wide ring within the bounds, and the smaller radius keeps it
        // parallel to the body's edge.
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    }

    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int iconWidth = iconName_.empty() ? 0 : iconSide_;
    const int gap = (textWidth > 0 && iconWidth > 0) ? iconTextGap : 0;
    // In a button 100 wide, a label of 62 starts at 19. A label wider than the button gives a
    // negative start and overhangs both sides equally.
    qreal x = (width() - (iconWidth + gap + textWidth)) / 2.0;
    if (iconWidth > 0) {
        icons::paint(painter, QRectF(x, (height() - iconSide_) / 2.0, iconSide_, iconSide_), iconName_, colors.content);
        x += iconWidth + gap;
    }
    if (textWidth > 0) {
        painter.setPen(colors.content);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace tavren
