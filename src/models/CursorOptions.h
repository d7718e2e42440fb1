#pragma once
// The pointer's options: artwork set, click animation and click sound. Each case is
// stored and shown as its text.

#include "platform/EnumText.h"

#include <optional>
#include <string_view>

namespace tavren {

// There is no sixth artwork set, hence no cursor6.
enum class CursorStyle { cursor1, cursor2, cursor3, cursor4, cursor5, cursor7, cursor8 };

template <>
struct EnumCases<CursorStyle> {
    static constexpr std::array cases{
        EnumCase<CursorStyle>{CursorStyle::cursor1, "cursor-1"},
        EnumCase<CursorStyle>{CursorStyle::cursor2, "cursor-2"},
        EnumCase<CursorStyle>{CursorStyle::cursor3, "cursor-3"},
        EnumCase<CursorStyle>{CursorStyle::cursor4, "cursor-4"},
        EnumCase<CursorStyle>{CursorStyle::cursor5, "cursor-5"},
        EnumCase<CursorStyle>{CursorStyle::cursor7, "cursor-7"},
        EnumCase<CursorStyle>{CursorStyle::cursor8, "cursor-8"},
    };
};

enum class ClickEffectStyle { circle, ripple, none };

template <>
struct EnumCases<ClickEffectStyle> {
    static constexpr std::array cases{
        EnumCase<ClickEffectStyle>{ClickEffectStyle::circle, "Circle"},
        EnumCase<ClickEffectStyle>{ClickEffectStyle::ripple, "Ripple"},
        EnumCase<ClickEffectStyle>{ClickEffectStyle::none, "None"},
    };
};

enum class ClickSound { none, magicMouse, mxMaster };

template <>
struct EnumCases<ClickSound> {
    static constexpr std::array cases{
        EnumCase<ClickSound>{ClickSound::none, "None"},
        EnumCase<ClickSound>{ClickSound::magicMouse, "Magic Mouse"},
        EnumCase<ClickSound>{ClickSound::mxMaster, "MX Master"},
    };
};

// Every click sound is an mp3 among the application's resources.
inline constexpr std::string_view clickSoundExtension = "mp3";

// The resource name of the sound ("magic-mouse"); none for ClickSound::none.
std::optional<std::string_view> clickSoundResourceName(ClickSound sound);

} // namespace tavren
