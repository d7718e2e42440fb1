/*
 * Converts the shadow and background records to and from JSON by handing readRecord and
 * writeRecord one table of keys and member pointers per record. Reading and writing share the
 * table, so each key is spelled once and the two directions cannot drift apart.
 */
#include "models/BackgroundSettings.h"

#include "models/RecordFields.h"

namespace tavren {
namespace {

// Declaration order, which is also the order of writing.
constexpr std::tuple shadowFields{
    Field{"intensity", &ShadowSettings::intensity},
    Field{"blur", &ShadowSettings::blur},
    Field{"isDirectional", &ShadowSettings::isDirectional},
    Field{"distance", &ShadowSettings::distance},
    Field{"angle", &ShadowSettings::angle},
};

// A member missing from this table is neither read nor written, though operator== still compares
// it. Changing a key's text leaves documents that hold the earlier key without a match. The "blur"
// here is the background's own; the shadow's is listed in shadowFields.
constexpr std::tuple backgroundFields{
    Field{"backgroundType", &BackgroundSettings::backgroundType},
    Field{"selectedWallpaper", &BackgroundSettings::selectedWallpaper},
    Field{"gradientPreset", &BackgroundSettings::gradientPreset},
    Field{"customGradientColors", &BackgroundSettings::customGradientColors},
    Field{"solidColor", &BackgroundSettings::solidColor},
    Field{"customImagePath", &BackgroundSettings::customImagePath},
    Field{"blur", &BackgroundSettings::blur},
    Field{"padding", &BackgroundSettings::padding},
    Field{"cornerRadius", &BackgroundSettings::cornerRadius},
    Field{"shadow", &BackgroundSettings::shadow},
};

} // namespace

ShadowSettings ShadowSettings::fromJson(const Json& value) { return readRecord(value, "shadow", shadowFields); }
Json ShadowSettings::toJson() const { return writeRecord(*this, shadowFields); }

BackgroundSettings BackgroundSettings::fromJson(const Json& value)
{
    return readRecord(value, "backgroundSettings", backgroundFields);
}
Json BackgroundSettings::toJson() const { return writeRecord(*this, backgroundFields); }

} // namespace tavren
