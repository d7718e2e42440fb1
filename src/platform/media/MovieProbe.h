#pragma once
// What a movie or audio file holds, read from its headers: duration, and per track the
// size, display transform, frame rate and data rate (video) or the sample rate and
// channels (audio). Stands in for loading an asset's tracks and properties.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace tavren {

// Where a track's media lies on the file's time line.
struct TrackRange {
    MediaTime start;
    MediaTime duration;

    MediaTime end() const { return start + duration; }
    bool operator==(const TrackRange&) const = default;
};

struct VideoTrackInfo {
    TrackRange range;
    int width = 0;  // natural size: the stored picture, before the display transform
    int height = 0;
    AffineTransform transform;
    double frameRate = 0;     // nominal frames per second; 0 when the file does not say
    double dataRate = 0;      // bits per second; estimated from the track's bytes when not stored
    std::int64_t frameCount = 0; // 0 when the file does not say (fragmented movies)
    std::string codec;        // FFmpeg's codec name: "hevc", "h264", ...
    std::string codecTag;     // four characters as stored: "hvc1", "avc1", ...
    std::string profile;      // "Main", "High", ... or empty
};

struct AudioTrackInfo {
    TrackRange range;
    int sampleRate = 0;
    int channels = 0;
    double dataRate = 0;
    std::string codec;
};

struct MovieInfo {
    MediaTime duration;
    std::vector<VideoTrackInfo> videoTracks;
    std::vector<AudioTrackInfo> audioTracks;
};

// Throws MediaError naming the file when it cannot be opened or read as media.
MovieInfo probeMovie(const std::filesystem::path& path);

// When the first video track's key frames fall (seconds of the file, ascending), read off its
// packets without decoding any: a key frame renews the whole picture. Stops early with what
// it found once `cancellation` asks. Throws MediaError as probeMovie does.
std::vector<double> videoKeyFrameTimes(const std::filesystem::path& path, std::stop_token cancellation = {});

} // namespace tavren
