#pragma once
// One click animation running at the playhead, as the preview draws it.

#include "platform/Geometry.h"
#include "platform/Uuid.h"

namespace tavren {

struct ClickEffect {
    Uuid id; // identity in a list, new for every refresh
    Point position; // the click, in points from the recorded area's top-left corner
    double progress = 0; // 0 at the click, towards 1
    bool isLeftClick = true;

    bool operator==(const ClickEffect&) const = default;
};

} // namespace tavren
