#include "ui/kit/Theme.h"

#include <QPalette>
#include <gtest/gtest.h>

namespace tavren {
namespace {

// The standard dialogs (the file dialogs) draw their fills, frames and bevels with these
// roles: each is a dark shade, so that no pale frame sits around a dark list, and the
// texts drawn on them stay light.
TEST(Theme, EveryRoleAStyleFillsOrFramesWithIsDark)
{
    const QPalette palette = theme::palette();
    struct Case {
        const char* name;
        QPalette::ColorRole role;
        bool dark;
    };
    const Case cases[] = {
        {"Window", QPalette::Window, true},       {"Base", QPalette::Base, true},
        {"AlternateBase", QPalette::AlternateBase, true}, {"Button", QPalette::Button, true},
        {"Light", QPalette::Light, true},         {"Midlight", QPalette::Midlight, true},
        {"Dark", QPalette::Dark, true},           {"Shadow", QPalette::Shadow, true},
        {"ToolTipBase", QPalette::ToolTipBase, true}, {"WindowText", QPalette::WindowText, false},
        {"Text", QPalette::Text, false},          {"ButtonText", QPalette::ButtonText, false},
    };
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const Case& c : cases) {
            const QColor colour = palette.color(group, c.role);
            if (c.dark) {
                EXPECT_LT(colour.lightness(), 90) << c.name << " in group " << group;
            } else {
                EXPECT_GT(colour.lightness(), 150) << c.name << " in group " << group;
            }
        }
    }
    // The bevels still read as bevels: the light edge lighter than the fill, the dark one darker.
    EXPECT_GT(palette.color(QPalette::Light).lightness(), palette.color(QPalette::Button).lightness());
    EXPECT_LT(palette.color(QPalette::Dark).lightness(), palette.color(QPalette::Window).lightness());
}

} // namespace
} // namespace tavren
