#pragma once
// Included by the controller's sources only.

#include "ui/editor/timeline/TimelineController.h"

namespace tavren {

// Announces a change of what the timeline draws from its own state, once per handler and
// only when something differs at its end.
class TimelineController::Notifier {
public:
    explicit Notifier(TimelineController& controller)
        : controller_(controller), interaction_(controller.interaction_), scrollX_(controller.scrollX_),
          viewportWidth_(controller.viewportWidth_)
    {
    }
    ~Notifier()
    {
        if (!(interaction_ == controller_.interaction_) || scrollX_ != controller_.scrollX_ ||
            viewportWidth_ != controller_.viewportWidth_) {
            emit controller_.changed();
        }
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

private:
    TimelineController& controller_;
    TimelineInteractionState interaction_;
    double scrollX_;
    double viewportWidth_;
};

} // namespace tavren
