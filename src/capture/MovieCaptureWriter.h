#pragma once
// The recorder's writer on the media layer: screen.mov as a QuickTime movie with HEVC
// video and, when asked, AAC audio.

#include "capture/CaptureWriter.h"

namespace tavren {

// Throws MediaError when the movie cannot be created at `path`.
std::unique_ptr<CaptureWriter> makeMovieCaptureWriter(const std::filesystem::path& path);

} // namespace tavren
