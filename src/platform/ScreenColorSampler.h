#pragma once
// Picks the colour of one pixel anywhere on the screen: the user points and clicks, or
// cancels with Escape or the right button. The answer arrives later on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavren {

class ScreenColorSampler {
public:
    // 0xRRGGBB of the clicked pixel; none when the user cancelled or the screen is not there.
    using Completion = std::function<void(std::optional<std::uint32_t>)>;

    virtual ~ScreenColorSampler() = default;
    // Starts one pick; a pick still running is cancelled first. `done` runs once, on the
    // main thread, unless the sampler is destroyed before; when no pick can start (no
    // display, the pointer grabbed elsewhere) it runs before sample returns.
    virtual void sample(Completion done) = 0;

    // The X11 sampler on $DISPLAY.
    static std::unique_ptr<ScreenColorSampler> make();
};

} // namespace tavren
