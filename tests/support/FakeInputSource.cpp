/*
 * Stands in for the input system: taps are kept in a map by id, and send() calls the matching ones
 * directly on the caller's thread. Each handle removes its own entry when destroyed, so the source
 * must outlive its taps.
 */
#include "support/FakeInputSource.h"

#include <vector>

namespace tavren::test {

class FakeInputSource::Tap final : public InputTap {
public:
    Tap(FakeInputSource& source, int id)
        : source_(source)
        , id_(id)
    {
    }
    ~Tap() override { source_.taps_.erase(id_); }

private:
    FakeInputSource& source_;
    int id_;
};

std::unique_ptr<InputTap> FakeInputSource::createTap(InputEventMask mask, Callback callback)
{
    if (refusesTaps) {
        return nullptr;
    }
    const int id = nextId_++;
    taps_[id] = {mask, std::make_shared<Callback>(std::move(callback))};
    return std::make_unique<Tap>(*this, id);
}

void FakeInputSource::send(const InputEvent& event)
{
    // Ids are collected first because a callback may create or destroy taps, which would upset a
    // loop over the map.
    std::vector<int> receivers;
    for (const auto& [id, tap] : taps_) {
        if (tap.first & inputEventBit(event.type)) {
            receivers.push_back(id);
        }
    }
    for (int id : receivers) {
        const auto found = taps_.find(id);
        if (found != taps_.end()) {
            // This copy keeps the callback alive even if it destroys its own tap.
            const auto callback = found->second.second;
            (*callback)(event);
        }
    }
}

} // namespace tavren::test
