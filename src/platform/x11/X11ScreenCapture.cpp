#include "platform/x11/X11ScreenCapture.h"

#include "platform/x11/X11ScreenStream.h"
#include "platform/x11/X11ShareableContent.h"

namespace tavren {

ShareableContent X11ScreenCapture::shareableContent()
{
    XConnection x;
    return {listDisplays(x), listWindows(x, true)};
}

std::optional<double> X11ScreenCapture::displayHeightInPoints(std::uint32_t displayID)
{
    // X has one point per pixel.
    XConnection x;
    for (const auto& display : listDisplays(x)) {
        if (display.displayID == displayID) {
            return display.frame.height;
        }
    }
    return std::nullopt;
}

std::unique_ptr<ScreenStream> X11ScreenCapture::makeStream(const ContentFilter& filter,
                                                           const ScreenStreamConfiguration& configuration,
                                                           ScreenStreamOutputs outputs, SerialQueue& queue)
{
    return std::make_unique<X11ScreenStream>(filter, configuration, std::move(outputs), queue);
}

} // namespace tavren
