/*
 * Keeps the outcome of loading an item and announces it.
 */
#include "platform/media/PlayerItem.h"

namespace tavren {

PlayerItem::PlayerItem(std::filesystem::path file) : file_(std::move(file)) {}

PlayerItem::PlayerItem(Composition composition) : composition_(std::move(composition)) {}

// The composition, duration and status are in place before the signal, so directly connected slots
// read the finished state.
void PlayerItem::markReady(Composition composition)
{
    composition_ = std::move(composition);
    duration_ = composition_.duration();
    status_ = Status::readyToPlay;
    emit statusChanged();
}

void PlayerItem::markFailed(std::string error)
{
    error_ = std::move(error);
    status_ = Status::failed;
    emit statusChanged();
}

} // namespace tavren
