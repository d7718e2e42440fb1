#pragma once
// The recording bit-rate preset, chosen in the settings and stored under
// "recordingQuality"; the screen and camera recorders read it each time they create a writer.

#include "platform/EnumText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavren {

enum class RecordingQuality { standard, high, maximum };

template <>
struct EnumCases<RecordingQuality> {
    static constexpr std::array cases{EnumCase{RecordingQuality::standard, "Standard"},
                                      EnumCase{RecordingQuality::high, "High"},
                                      EnumCase{RecordingQuality::maximum, "Maximum"}};
};

inline constexpr const char* recordingQualityKey = "recordingQuality";

// Bits per second per pixel.
int bitRateFactor(RecordingQuality quality);

// The stored text read exactly; missing or anything else is `standard`.
RecordingQuality recordingQualityFromStored(const std::optional<std::string>& stored);

// Average video bit rate: width x height x factor, in 64-bit arithmetic.
std::int64_t averageVideoBitRate(RecordingQuality quality, std::int64_t width, std::int64_t height);

} // namespace tavren
