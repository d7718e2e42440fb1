#pragma once
// Puts a finished video and a finished sound together into one MPEG-4 movie by copying
// their coded samples: nothing is decoded or encoded again, so the cost is a copy.

#include "platform/media/MediaTime.h"

#include <filesystem>
#include <stop_token>

namespace tavren {

// Writes `output` with the first video track of `video`, whole, and the first audio track
// of `audio` from its start for at most `audioLength` (the last packet is cut short there).
// Returns false, with the partial file removed, when a stop of `cancellation` is requested
// before the file is complete. Throws MediaError, with the partial file removed, when an input has no such
// track or a file cannot be read or written.
bool writePassthroughMovie(const std::filesystem::path& video, const std::filesystem::path& audio,
                           MediaTime audioLength, const std::filesystem::path& output,
                           std::stop_token cancellation);

} // namespace tavren
