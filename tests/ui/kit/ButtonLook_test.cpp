/*
 * Checks the colours a button look gives for each state. A plain look and a blue pill are built
 * once, then a table pairs look and state with the expected fill and content, taken from the theme
 * or derived from the blue.
 */
#include "ui/kit/ButtonLook.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(ButtonLook, EachStatePaintsItsFillAndContent)
{
    const QColor blue(61, 123, 253);
    const ButtonLook plain = ButtonLook::plain();
    const ButtonLook pill = ButtonLook::pill(blue);
    QColor dimmedText = theme::text();
    // Dimming multiplies the text's own alpha, so a translucent theme text fades further; the
    // opaque blue and white can take 0.4 directly.
    dimmedText.setAlphaF(theme::text().alphaF() * 0.4);
    QColor dimmedBlue = blue;
    dimmedBlue.setAlphaF(0.4);
    QColor dimmedWhite = Qt::white;
    dimmedWhite.setAlphaF(0.4);

    struct Case {
        const char* name;
        // Held by reference, so the looks must outlive the table.
        const ButtonLook& look;
        ButtonState state;
        ButtonColors expected;
    };
    const Case cases[] = {
        {"plain normal: nothing behind", plain, ButtonState::normal, {Qt::transparent, theme::text()}},
        {"plain hovered", plain, ButtonState::hovered, {theme::hoverFill(), theme::text()}},
        {"plain pressed", plain, ButtonState::pressed, {theme::pressedFill(), theme::text()}},
        {"plain checked", plain, ButtonState::checked, {theme::selectedFill(), theme::text()}},
        {"plain disabled", plain, ButtonState::disabled, {QColor(0, 0, 0, 0), dimmedText}},
        {"pill normal", pill, ButtonState::normal, {blue, Qt::white}},
        {"pill hovered is lighter", pill, ButtonState::hovered, {theme::mixed(blue, Qt::white, 0.12), Qt::white}},
        {"pill pressed is darker", pill, ButtonState::pressed, {theme::mixed(blue, Qt::black, 0.15), Qt::white}},
        {"pill disabled fades", pill, ButtonState::disabled, {dimmedBlue, dimmedWhite}},
    };
    for (const auto& c : cases) {
        const ButtonColors colors = c.look.colors(c.state);
        // Compared as 8-bit channels, where an alpha of 0.4 becomes 102.
        EXPECT_EQ(colors.fill.rgba(), c.expected.fill.rgba()) << c.name;
        EXPECT_EQ(colors.content.rgba(), c.expected.content.rgba()) << c.name;
    }
    // The table's expected mixes come from theme::mixed, so these two checks separately pin the
    // direction: lighter on hover, darker when pressed.
    EXPECT_GT(pill.colors(ButtonState::hovered).fill.lightness(), blue.lightness());
    EXPECT_LT(pill.colors(ButtonState::pressed).fill.lightness(), blue.lightness());
}

} // namespace
} // namespace tavren
