#pragma once
// How a capture service ends, in the one order that is safe for all of them: its sources
// stop first, so nothing more is queued; its capture queue then runs what it already holds
// while every member of the service still exists; last, a writer still writing is
// cancelled (a recording that was stopped has finished its own file).

#include "capture/CaptureWriter.h"
#include "platform/SerialQueue.h"

#include <functional>
#include <memory>

namespace tavren {

void tearDownCapture(const std::function<void()>& stopSources, SerialQueue& captureQueue, CaptureWriter* writer);

// Stops a capture stream, if there is one, and lets go of it: what it delivers after this
// is not asked for.
template <typename Stream>
void stopAndRelease(std::unique_ptr<Stream>& stream)
{
    if (stream) {
        stream->stop();
        stream.reset();
    }
}

} // namespace tavren
