#pragma once
// An input source that tests feed by hand, for what real input cannot show: exact flag
// words (fn, Caps Lock with anything), a refused tap, events at chosen moments.

#include "platform/input/InputEventSource.h"

#include <map>
#include <memory>

namespace tavren::test {

// A pointer event of `type` at a global place.
inline InputEvent pointerEvent(InputEventType type, double x, double y)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

class FakeInputSource final : public InputEventSource {
public:
    std::unique_ptr<InputTap> createTap(InputEventMask mask, Callback callback) override;
    std::optional<Point> pointerLocation() override { return location; }

    // Hands `event` to every live tap that asked for its type, as the real source does.
    void send(const InputEvent& event);
    int liveTaps() const { return static_cast<int>(taps_.size()); }

    bool refusesTaps = false;
    std::optional<Point> location = Point{0, 0};

private:
    class Tap;
    std::map<int, std::pair<InputEventMask, std::shared_ptr<Callback>>> taps_;
    int nextId_ = 1;
};

} // namespace tavren::test
