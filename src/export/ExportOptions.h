#pragma once
// The export choices and their fixed presets. The texts are both the labels the export
// sheet shows and the values stored in the preferences; frame rates are stored as numbers.

#include "platform/EnumText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavren {

enum class ExportFormat { mp4, gif };
enum class MP4Quality { studio, socialMedia, web, webLow };
enum class MP4OutputSize { hd720, hd1080, uhd4k, source };
enum class GIFOutputSize { sd480, hd720 };
enum class ExportFrameRate { fps60 = 60, fps50 = 50, fps30 = 30, fps25 = 25, fps24 = 24, fps20 = 20, fps15 = 15, fps10 = 10 };

template <>
struct EnumCases<ExportFormat> {
    using C = EnumCase<ExportFormat>;
    static constexpr std::array cases{C{ExportFormat::mp4, "MP4"}, C{ExportFormat::gif, "GIF"}};
};

template <>
struct EnumCases<MP4Quality> {
    using C = EnumCase<MP4Quality>;
    static constexpr std::array cases{
        C{MP4Quality::studio, "Studio"},
        C{MP4Quality::socialMedia, "Social Media"},
        C{MP4Quality::web, "Web"},
        C{MP4Quality::webLow, "Web (Low)"},
    };
};

template <>
struct EnumCases<MP4OutputSize> {
    using C = EnumCase<MP4OutputSize>;
    static constexpr std::array cases{
        C{MP4OutputSize::hd720, "720p"},
        C{MP4OutputSize::hd1080, "1080p"},
        C{MP4OutputSize::uhd4k, "4K"},
        C{MP4OutputSize::source, "Source"},
    };
};

template <>
struct EnumCases<GIFOutputSize> {
    using C = EnumCase<GIFOutputSize>;
    static constexpr std::array cases{C{GIFOutputSize::sd480, "480p"}, C{GIFOutputSize::hd720, "720p"}};
};

// Every rate, fastest first.
inline constexpr std::array exportFrameRates{ExportFrameRate::fps60, ExportFrameRate::fps50, ExportFrameRate::fps30,
                                             ExportFrameRate::fps25, ExportFrameRate::fps24, ExportFrameRate::fps20,
                                             ExportFrameRate::fps15, ExportFrameRate::fps10};

constexpr int framesPerSecond(ExportFrameRate rate) { return static_cast<int>(rate); }
// The rate of exactly that many frames per second; none for any other number.
std::optional<ExportFrameRate> exportFrameRate(std::int64_t framesPerSecond);
// MP4 offers every rate; GIF only 20, 15 and 10 (larger GIFs play poorly and grow fast).
std::vector<ExportFrameRate> availableFrameRates(ExportFormat format);

struct MP4QualityPreset {
    std::int64_t averageBitRate = 0; // bits per second of the video track
    double sizeFactor = 1;           // weight in the typical-size estimate
    double ceilingMegabits = 0;      // highest video rate the estimates assume
};
MP4QualityPreset qualityPreset(MP4Quality quality);

// A size preset as its longer by its shorter side in pixels.
struct SizeBox {
    int longer = 0;
    int shorter = 0;

    bool operator==(const SizeBox&) const = default;
};
// `source` has no box of its own; it stands for the 1080p box until the source size is known.
SizeBox sizeBox(MP4OutputSize size);
SizeBox sizeBox(GIFOutputSize size);

} // namespace tavren
