#pragma once
// How the zoomed view and the drawn pointer follow their targets. A retention r is the
// share of the remaining distance kept after each 1/60 s step: larger follows slower.
// Symbols name the standard icons shown on the option tiles.

#include "platform/EnumText.h"

#include <string_view>

namespace tavren {

enum class ScreenAnimationStyle { focused, smooth };

template <>
struct EnumCases<ScreenAnimationStyle> {
    static constexpr std::array cases{
        EnumCase<ScreenAnimationStyle>{ScreenAnimationStyle::focused, "Focused"},
        EnumCase<ScreenAnimationStyle>{ScreenAnimationStyle::smooth, "Smooth"},
    };
};

double zoomRetention(ScreenAnimationStyle style);
std::string_view animationSymbol(ScreenAnimationStyle style);
std::string_view animationDescription(ScreenAnimationStyle style);

enum class CursorAnimationStyle { smooth, medium, rapid, none };

template <>
struct EnumCases<CursorAnimationStyle> {
    static constexpr std::array cases{
        EnumCase<CursorAnimationStyle>{CursorAnimationStyle::smooth, "Smooth"},
        EnumCase<CursorAnimationStyle>{CursorAnimationStyle::medium, "Medium"},
        EnumCase<CursorAnimationStyle>{CursorAnimationStyle::rapid, "Rapid"},
        EnumCase<CursorAnimationStyle>{CursorAnimationStyle::none, "None"},
    };
};

// 0 for `none`: the pointer sits on its target at every step.
double pointerRetention(CursorAnimationStyle style);
std::string_view animationSymbol(CursorAnimationStyle style);

} // namespace tavren
