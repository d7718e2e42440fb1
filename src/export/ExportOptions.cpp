/*
 * Turns the export choices into the numbers behind them: frame rates, quality presets and size
 * boxes. Each lookup is a pure function, and the preset and box lookups fall back to a middle
 * choice for a value they do not list.
 */
#include "export/ExportOptions.h"

#include <algorithm>

namespace tavren {

std::optional<ExportFrameRate> exportFrameRate(std::int64_t framesPerSecond)
{
    // The rate is widened for the comparison instead of narrowing the request, so 4294967316 is
    // not mistaken for 20.
    const auto found = std::find_if(exportFrameRates.begin(), exportFrameRates.end(),
                                    [framesPerSecond](ExportFrameRate rate) { return static_cast<int>(rate) == framesPerSecond; });
    if (found == exportFrameRates.end()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<ExportFrameRate> availableFrameRates(ExportFormat format)
{
    if (format == ExportFormat::gif) {
        return {ExportFrameRate::fps20, ExportFrameRate::fps15, ExportFrameRate::fps10};
    }
    return {exportFrameRates.begin(), exportFrameRates.end()};
}

MP4QualityPreset qualityPreset(MP4Quality quality)
{
    // The third number is the first in millions, as 2'500'000 and 2.5 show; change them together.
    switch (quality) {
    case MP4Quality::studio:
        return {18'000'000, 1.12, 18};
    case MP4Quality::socialMedia:
        return {8'000'000, 1.0, 8};
    case MP4Quality::web:
        return {5'000'000, 0.93, 5};
    case MP4Quality::webLow:
        return {2'500'000, 0.8, 2.5};
    }
    return {8'000'000, 1.0, 8};
}

SizeBox sizeBox(MP4OutputSize size)
{
    switch (size) {
    case MP4OutputSize::hd720:
        return {1280, 720};
    case MP4OutputSize::uhd4k:
        return {3840, 2160};
    case MP4OutputSize::hd1080:
    // The source choice gets the 1080 box, so the recording's real size has to come from
    // elsewhere.
    case MP4OutputSize::source:
        return {1920, 1080};
    }
    return {1920, 1080};
}

SizeBox sizeBox(GIFOutputSize size)
{
    // 854 rather than 853: an even width, as 4:2:0 encoders need.
    return size == GIFOutputSize::hd720 ? SizeBox{1280, 720} : SizeBox{854, 480};
}

} // namespace tavren
