#pragma once
// Exact single-image lookup: the frame of a movie's first video track that is on screen
// at a given time, with no tolerance before or after it. Stands in for an image
// generator. Each lookup seeks; for walking forwards use MovieFrameReader.

#include "platform/media/AffineTransform.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>

namespace tavren {

namespace media {
class VideoDecoder;
}

class FrameImageGenerator {
public:
    // `maximumSize`: the image is scaled down, keeping its aspect ratio, to fit inside it
    // (absent or empty: no limit). `appliesTrackTransform`: the image is shown upright.
    // Throws MediaError when the file cannot be opened or has no decodable video track.
    FrameImageGenerator(const std::filesystem::path& path, std::optional<QSize> maximumSize, bool appliesTrackTransform);
    ~FrameImageGenerator();
    FrameImageGenerator(const FrameImageGenerator&) = delete;
    FrameImageGenerator& operator=(const FrameImageGenerator&) = delete;

    // Throws MediaError when no frame is on screen at `time` (at or past the end of the
    // track, or the file is damaged there). Format_ARGB32_Premultiplied.
    QImage imageAt(MediaTime time);

private:
    std::unique_ptr<media::VideoDecoder> decoder_;
    std::optional<QSize> maximumSize_;
    bool appliesTrackTransform_;
    AffineTransform transform_;
};

} // namespace tavren
