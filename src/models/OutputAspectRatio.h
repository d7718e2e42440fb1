#pragma once
// The proportions of the edited and exported video, chosen in the editor's toolbar.

#include "platform/EnumText.h"

#include <QSizeF>

#include <string_view>

namespace tavren {

enum class OutputAspectRatio { automatic, wide16x9, square1x1, classic4x3, vertical9x16, tall3x4, portrait4x5 };

template <>
struct EnumCases<OutputAspectRatio> {
    static constexpr std::array cases{
        EnumCase<OutputAspectRatio>{OutputAspectRatio::automatic, "Auto"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::wide16x9, "Wide 16:9"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::square1x1, "Square 1:1"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::classic4x3, "Classic 4:3"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::vertical9x16, "Vertical 9:16"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::tall3x4, "Tall 3:4"},
        EnumCase<OutputAspectRatio>{OutputAspectRatio::portrait4x5, "Portrait 4:5"},
    };
};

// Width : height of the output. `automatic` follows the screen video, and falls back to
// 16 : 9 until the video's size is known (a width of 0 or less).
QSizeF aspectRatioProportions(OutputAspectRatio ratio, QSizeF videoSize);
std::string_view aspectRatioSymbol(OutputAspectRatio ratio);

} // namespace tavren
