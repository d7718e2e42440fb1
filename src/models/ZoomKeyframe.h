#pragma once
// One zoom frame: a span of kept time during which the picture is magnified to follow
// the pointer. The record checks nothing itself; order, overlap and level ranges are the
// business of the code that edits frames.

#include "platform/StrictJson.h"
#include "platform/Uuid.h"

#include <string>

namespace tavren {

struct ZoomKeyframe {
    Uuid id; // set when the frame is created; moving, resizing or a new level keep it
    double startTime = 0.0; // kept time, seconds
    double endTime = 0.0;
    double zoomLevel = 1.5; // magnification factor; 1.0 would magnify nothing
    bool isDisabled = false; // stays on the timeline but magnifies nothing

    // The hundredfold level truncated toward zero, then "%": 1.5 gives "150%", 1.15 "114%".
    std::string zoomLabel() const;

    // Throws FormatError: id, startTime and endTime are required.
    static ZoomKeyframe fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const ZoomKeyframe&) const = default;
};

} // namespace tavren
