/*
 * Maps the export's MP4 quality and frame rate to H.264 encoder choices, then turns such choices
 * into the optional properties that VideoWriter::setup reads.
 */
#include "export/VideoCodecSettings.h"

#include "export/ExportSettings.h"

namespace tavren {

VideoCodecSettings VideoCodecSettings::mp4Export(const ExportSettings& settings)
{
    return {VideoCodec::h264, std::string(h264HighAutoLevel), qualityPreset(settings.mp4Quality).averageBitRate,
            framesPerSecond(settings.mp4FrameRate)};
}

CompressionProperties VideoCodecSettings::compressionProperties() const
{
    CompressionProperties properties;
    // A bit rate of 0 or less leaves the property empty, which VideoWriter::setup passes on as 0.
    if (bitrate > 0) {
        properties.averageBitRate = bitrate;
    }
    properties.profileLevel = profileLevel;
    // Both codecs the media layer writes (H.264 and HEVC) take the frame-rate keys.
    properties.expectedSourceFrameRate = frameRate;
    properties.maxKeyFrameInterval = frameRate;
    properties.allowFrameReordering = true;
    return properties;
}

} // namespace tavren
