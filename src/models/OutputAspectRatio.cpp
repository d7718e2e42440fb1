/*
 * Maps each ratio choice to its proportions and to a symbol name. Neither switch has a default
 * label, so a compiler can warn when a new enumerator is not handled; the last case shares the
 * return after the switch.
 */
#include "models/OutputAspectRatio.h"

namespace tavren {

QSizeF aspectRatioProportions(OutputAspectRatio ratio, QSizeF videoSize)
{
    switch (ratio) {
    case OutputAspectRatio::automatic:
        // The result is a proportion, not a reduced fraction: a 1920 x 1080 video comes back as
        // 1920 x 1080.
        return videoSize.width() > 0 ? videoSize : QSizeF(16, 9);
    case OutputAspectRatio::wide16x9:
        return {16, 9};
    case OutputAspectRatio::square1x1:
        return {1, 1};
    case OutputAspectRatio::classic4x3:
        return {4, 3};
    case OutputAspectRatio::vertical9x16:
        return {9, 16};
    case OutputAspectRatio::tall3x4:
        return {3, 4};
    case OutputAspectRatio::portrait4x5:
        break;
    }
    return {4, 5};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view aspectRatioSymbol(OutputAspectRatio ratio)
{
    switch (ratio) {
    case OutputAspectRatio::automatic:
        return "aspectratio";
    case OutputAspectRatio::wide16x9:
        return "rectangle.ratio.16.to.9";
    case OutputAspectRatio::square1x1:
        return "square";
    case OutputAspectRatio::classic4x3:
        return "rectangle.ratio.4.to.3";
    case OutputAspectRatio::vertical9x16:
        return "rectangle.portrait.ratio.9.to.16";
    case OutputAspectRatio::tall3x4:
        return "rectangle.portrait.ratio.3.to.4";
    case OutputAspectRatio::portrait4x5:
        break;
    }
    return "rectangle.portrait";
}

} // namespace tavren
