#pragma once
// The recorders' writer on the media layer: screen.mov and camera.mov as QuickTime movies
// with H.264 video (HEVC when a graphics device encodes it) and, when asked, AAC audio;
// microphone.m4a as one AAC track.

#include "capture/CaptureWriter.h"

#include <vector>

namespace tavren {

// Movie writers whose video goes to the first of `hardwareDevices` (VA-API render nodes)
// whose encoder opens when writing starts, else to the software H.264 encoder. Each
// writer throws MediaError when the movie cannot be created at its path.
CaptureWriterFactory movieCaptureWriters(std::vector<std::filesystem::path> hardwareDevices);
// A movie writer on the machine's render nodes as they are when it is made.
std::unique_ptr<CaptureWriter> makeMovieCaptureWriter(const std::filesystem::path& path);
std::unique_ptr<CaptureWriter> makeAudioFileCaptureWriter(const std::filesystem::path& path);

} // namespace tavren
