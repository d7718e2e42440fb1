#pragma once
// The recorders' writer on the media layer: screen.mov and camera.mov as QuickTime movies
// with HEVC video and, when asked, AAC audio; microphone.m4a as one AAC track.

#include "capture/CaptureWriter.h"

namespace tavren {

// Throws MediaError when the movie cannot be created at `path`.
std::unique_ptr<CaptureWriter> makeMovieCaptureWriter(const std::filesystem::path& path);
std::unique_ptr<CaptureWriter> makeAudioFileCaptureWriter(const std::filesystem::path& path);

} // namespace tavren
