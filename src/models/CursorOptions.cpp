/*
 * Maps a click sound to its resource name without the extension; a value matching no case also
 * gives none.
 */
#include "models/CursorOptions.h"

namespace tavren {

std::optional<std::string_view> clickSoundResourceName(ClickSound sound)
{
    switch (sound) {
    case ClickSound::magicMouse:
        return "magic-mouse";
    case ClickSound::mxMaster:
        return "mx-master";
    case ClickSound::none:
        break;
    }
    return std::nullopt;
}

} // namespace tavren
