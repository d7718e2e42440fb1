#pragma once
// What the frames of a GIF export come to in the file, measured rather than guessed: a GIF
// frame holds only what changed since the frame before it, so its size follows what the
// recording and the edits do far more than the picture's size or the frame rate. A few
// short runs of the export's own frames, spread over the output, are composed as the export
// composes them and written through the GIF writer into a scratch file; the bytes it writes
// give the first (whole) frame and the mean of a frame drawn over the one before. Where the
// recording has a key frame, its whole picture is encoded anew and differs a little
// everywhere: the frames that cross one are counted from the file's packets and cost about
// a whole frame (measured where a run crosses one).
//
// Blocking (it decodes and quantises): run it off the main thread. It gives way to a stop
// of `cancellation` between frames and then returns none, as it does when the project
// cannot be read or composed.

#include "export/ExportProject.h"
#include "export/ExportSettings.h"

#include <optional>
#include <stop_token>

namespace tavren {

std::optional<GifFrameSizes> sampleGifFrameSizes(const ExportProject& project, const ExportSettings& settings,
                                                 std::stop_token cancellation = {});

} // namespace tavren
