#pragma once
// The screen-capture backend on X11 and PulseAudio: shareable content from XRandR and the
// window list, and streams that grab on a dedicated thread at the requested rate.

#include "platform/screen/ScreenStream.h"

namespace tavren {

class X11ScreenCapture final : public ScreenCaptureBackend {
public:
    ShareableContent shareableContent() override;
    std::unique_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                             const ScreenStreamConfiguration& configuration,
                                             ScreenStreamOutputs outputs, SerialQueue& queue) override;
};

} // namespace tavren
