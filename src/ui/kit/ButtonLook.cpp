/*
 * Resolves a button's state to its two colours. Colours left invalid in the look are filled from
 * the theme on each colors() call and never stored back, so plain() can leave them unset while
 * pill() sets its own fills.
 */
#include "ui/kit/ButtonLook.h"

#include "ui/kit/Theme.h"

namespace tavren {

namespace {
QColor orDefault(const QColor& color, const QColor& fallback) { return color.isValid() ? color : fallback; }
} // namespace

ButtonColors ButtonLook::colors(ButtonState state) const
{
    const QColor normalContent = orDefault(content, theme::text());
    switch (state) {
    case ButtonState::normal:
        return {fill, normalContent};
    case ButtonState::hovered:
        return {orDefault(hoverFill, theme::hoverFill()), orDefault(hoverContent, normalContent)};
    case ButtonState::pressed:
        // A press keeps the hover content colour, so the label does not change back while the
        // button is held.
        return {orDefault(pressedFill, theme::pressedFill()), orDefault(hoverContent, normalContent)};
    case ButtonState::checked:
        return {orDefault(checkedFill, theme::selectedFill()), normalContent};
    case ButtonState::disabled: {
        QColor dimmed = normalContent;
        // Scales the alpha instead of replacing it: 0.5 becomes 0.2, and a transparent fill stays
        // transparent.
        dimmed.setAlphaF(normalContent.alphaF() * 0.4);
        QColor dimmedFill = fill;
        dimmedFill.setAlphaF(fill.alphaF() * 0.4);
        return {dimmedFill, dimmed};
    }
    }
    return {fill, normalContent};
}

ButtonLook ButtonLook::plain()
{
    return ButtonLook{};
}

ButtonLook ButtonLook::pill(const QColor& fill, const QColor& content)
{
    ButtonLook look;
    look.fill = fill;
    look.hoverFill = theme::mixed(fill, Qt::white, 0.12);
    look.pressedFill = theme::mixed(fill, Qt::black, 0.15);
    look.checkedFill = fill;
    look.content = content;
    // Over half the height of any button shorter than 2000, so the ends stay fully round.
    look.cornerRadius = 1000;
    return look;
}

} // namespace tavren
