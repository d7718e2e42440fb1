/*
 * Turns the stored preset text into a bit rate: the text becomes a preset, the preset a factor per
 * pixel, and the factor is multiplied by the frame's area.
 */
#include "capture/RecordingQuality.h"

namespace tavren {

int bitRateFactor(RecordingQuality quality)
{
    switch (quality) {
    case RecordingQuality::standard:
        return 4;
    case RecordingQuality::high:
        return 8;
    case RecordingQuality::maximum:
        return 12;
    }
    return 4;
}

RecordingQuality recordingQualityFromStored(const std::optional<std::string>& stored)
{
    if (!stored) {
        return RecordingQuality::standard;
    }
    return enumFromText<RecordingQuality>(*stored).value_or(RecordingQuality::standard);
}

std::int64_t averageVideoBitRate(RecordingQuality quality, std::int64_t width, std::int64_t height)
{
    // A 1920 x 1080 frame at `high` gives 2,073,600 x 8 = 16,588,800; the frame rate plays no
    // part.
    return width * height * bitRateFactor(quality);
}

} // namespace tavren
