/*
 * Reads and writes a single event as JSON and tells which event kinds start a click or carry a
 * position. A parsed object and a text reader are both wrapped in JsonMembers and run through the
 * same loop, so the two sources share one set of keys and one check for required members.
 */
#include "models/CursorEvent.h"

#include "platform/JsonMembers.h"

#include <array>

namespace tavren {

bool CursorEvent::carriesPosition() const
{
    // Building on startsClick means that a kind added there carries a position too.
    return eventType == CursorEventType::move || startsClick();
}

bool CursorEvent::startsClick() const
{
    // A press counts and its release does not, so a leftClickDown followed by a leftClickUp is one
    // click start, not two.
    switch (eventType) {
    case CursorEventType::leftClickDown:
    case CursorEventType::rightClickDown:
    case CursorEventType::leftClick:
    case CursorEventType::rightClick:
        return true;
    default:
        return false;
    }
}

namespace {

CursorEvent readEvent(JsonMembers members)
{
    // The required members, in the order a missing one is reported.
    constexpr std::array<std::string_view, 6> required{"timestamp", "eventType", "globalX",
                                                      "globalY",   "relativeX", "relativeY"};
    // These flags run parallel to `required`, and the literal indices below must follow its order:
    // globalY is the fourth name, hence number(3, ...).
    std::array<bool, required.size()> present{};
    CursorEvent event;
    const auto number = [&](std::size_t member, double& target) {
        target = members.number(required[member]);
        present[member] = true;
    };
    // Missing and null alike leave an optional member absent.
    const auto optionalNumber = [&members](std::optional<double>& target, std::string_view key) {
        target = members.skipNull() ? std::nullopt : std::optional<double>(members.number(key));
    };
    while (const std::optional<std::string_view> key = members.next()) {
        if (*key == "timestamp") {
            number(0, event.timestamp);
        } else if (*key == "eventType") {
            event.eventType = members.option<CursorEventType>("eventType");
            // Set by hand because an enum does not go through the `number` helper; 1 is the index
            // of eventType.
            present[1] = true;
        } else if (*key == "globalX") {
            number(2, event.globalX);
        } else if (*key == "globalY") {
            number(3, event.globalY);
        } else if (*key == "relativeX") {
            number(4, event.relativeX);
        } else if (*key == "relativeY") {
            number(5, event.relativeY);
        } else if (*key == "scrollDeltaX") {
            optionalNumber(event.scrollDeltaX, "scrollDeltaX");
        } else if (*key == "scrollDeltaY") {
            optionalNumber(event.scrollDeltaY, "scrollDeltaY");
        } else if (*key == "cursorType") {
            event.cursorType = members.skipNull() ? std::nullopt
                                                  : std::optional<CursorType>(members.option<CursorType>("cursorType"));
        }
    }
    // Checked only after the loop because the members may come in any order. An object lacking
    // both globalY and timestamp is reported for timestamp, the earlier name.
    for (std::size_t member = 0; member < required.size(); ++member) {
        if (!present[member]) {
            json::missingMember(required[member]);
        }
    }
    return event;
}

} // namespace

CursorEvent CursorEvent::fromJson(const Json& object) { return readEvent(JsonMembers(object, "event")); }

CursorEvent CursorEvent::read(JsonReader& reader) { return readEvent(JsonMembers(reader, "event")); }

Json CursorEvent::toJson() const
{
    Json object = {
        {"timestamp", timestamp}, {"eventType", std::string(enumToText(eventType))},
        {"globalX", globalX},     {"globalY", globalY},
        {"relativeX", relativeX}, {"relativeY", relativeY},
    };
    json::putOptional(object, "scrollDeltaX", scrollDeltaX);
    json::putOptional(object, "scrollDeltaY", scrollDeltaY);
    json::putOptional(object, "cursorType", cursorType);
    return object;
}

} // namespace tavren
