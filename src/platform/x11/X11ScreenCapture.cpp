/*
 * Answers each content query over a connection that lasts for that call, listing only viewable
 * windows, and turns each stream request into a separate X11ScreenStream, which opens its own
 * connection once started.
 */
#include "platform/x11/X11ScreenCapture.h"

#include "platform/x11/X11ScreenStream.h"
#include "platform/x11/X11ShareableContent.h"

namespace tavren {

ShareableContent X11ScreenCapture::shareableContent()
{
    XConnection x;
    return {listDisplays(x), listWindows(x, true)};
}

std::unique_ptr<ScreenStream> X11ScreenCapture::makeStream(const ContentFilter& filter,
                                                           const ScreenStreamConfiguration& configuration,
                                                           ScreenStreamOutputs outputs, SerialQueue& queue)
{
    return std::make_unique<X11ScreenStream>(filter, configuration, std::move(outputs), queue);
}

} // namespace tavren
