/*
 * Drains the capture queue by waiting for an empty task placed behind everything queued.
 */
#include "capture/CaptureTeardown.h"

namespace tavren {

void tearDownCapture(const std::function<void()>& stopSources, SerialQueue& captureQueue, CaptureWriter* writer)
{
    stopSources();
    captureQueue.postAndWait([] {});
    cancelIfWriting(writer);
}

} // namespace tavren
