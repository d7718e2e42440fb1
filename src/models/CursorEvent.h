#pragma once
// One logged pointer event of a recording.

#include "models/CursorType.h"
#include "platform/JsonReader.h"
#include "platform/StrictJson.h"

#include <optional>

namespace tavren {

enum class CursorEventType {
    move,
    leftClickDown,
    leftClickUp,
    rightClickDown,
    rightClickUp,
    scroll,
    // Never logged by the tracker; readers treat them as click starts.
    leftClick,
    rightClick,
};

template <>
struct EnumCases<CursorEventType> {
    using C = EnumCase<CursorEventType>;
    static constexpr std::array cases{
        C{CursorEventType::move, "move"},
        C{CursorEventType::leftClickDown, "leftClickDown"},
        C{CursorEventType::leftClickUp, "leftClickUp"},
        C{CursorEventType::rightClickDown, "rightClickDown"},
        C{CursorEventType::rightClickUp, "rightClickUp"},
        C{CursorEventType::scroll, "scroll"},
        C{CursorEventType::leftClick, "leftClick"},
        C{CursorEventType::rightClick, "rightClick"},
    };
};

struct CursorEvent {
    double timestamp = 0; // seconds of recording time
    CursorEventType eventType = CursorEventType::move;
    double globalX = 0; // global display coordinates, points, y down
    double globalY = 0;
    double relativeX = 0; // points from the recorded area's top-left corner, at its start size
    double relativeY = 0;
    std::optional<double> scrollDeltaX; // only on scroll events
    std::optional<double> scrollDeltaY;
    std::optional<CursorType> cursorType;

    // Button releases and scrolls carry no position worth following.
    bool carriesPosition() const;
    bool startsClick() const;

    // Throws FormatError naming the member at fault.
    static CursorEvent fromJson(const Json& object);
    // The same, straight from the text: the event that starts where `reader` stands.
    static CursorEvent read(JsonReader& reader);
    Json toJson() const;

    bool operator==(const CursorEvent&) const = default;
};

} // namespace tavren
