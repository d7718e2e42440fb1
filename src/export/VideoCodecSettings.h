#pragma once
// The encoder choices for the video track of an export, and the compression properties
// they turn into for the video writer. x264 takes no level: "high" lets it pick the level
// for the frame size and rate, as an automatic level would.

#include "platform/media/AssetWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavren {

struct ExportSettings;

// Each property is present only when the settings ask for it.
struct CompressionProperties {
    std::optional<std::int64_t> averageBitRate;
    std::optional<std::string> profileLevel;
    std::optional<int> expectedSourceFrameRate;
    std::optional<int> maxKeyFrameInterval;
    std::optional<bool> allowFrameReordering;

    bool operator==(const CompressionProperties&) const = default;
};

struct VideoCodecSettings {
    static constexpr std::string_view h264HighAutoLevel = "high";

    VideoCodec codec = VideoCodec::h264;
    std::optional<std::string> profileLevel;
    std::int64_t bitrate = 0; // bits per second; 0 or less: none
    int frameRate = 30;

    // H.264 at the High profile, the quality's average bit rate and the MP4 frame rate.
    static VideoCodecSettings mp4Export(const ExportSettings& settings);

    // One key frame per second of video, frames reordered for better compression.
    CompressionProperties compressionProperties() const;

    bool operator==(const VideoCodecSettings&) const = default;
};

} // namespace tavren
