#pragma once
// The screen colour sampler on X11: an active pointer and keyboard grab on the root window
// of a connection of its own, serviced from the main thread's event loop, then one pixel of
// the root read at the click.

#include "platform/ScreenColorSampler.h"
#include "platform/x11/XcbConnection.h"

#include <QSocketNotifier>

namespace tavren {

class X11ScreenColorSampler final : public ScreenColorSampler {
public:
    X11ScreenColorSampler() = default;
    ~X11ScreenColorSampler() override;

    void sample(Completion done) override;

private:
    void readEvents();
    void finish(std::optional<std::uint32_t> colour);
    std::optional<std::uint32_t> pixelAt(int x, int y) const;

    XcbConnection connection_;
    xcb_window_t root_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Completion done_;
};

} // namespace tavren
