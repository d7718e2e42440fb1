#include "models/CursorEvent.h"

namespace tavren {

bool CursorEvent::carriesPosition() const
{
    return eventType == CursorEventType::move || startsClick();
}

bool CursorEvent::startsClick() const
{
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

CursorEvent CursorEvent::fromJson(const Json& object)
{
    json::toObject(object, "event");
    CursorEvent event;
    event.timestamp = json::requireDouble(object, "timestamp");
    event.eventType = json::requireEnum<CursorEventType>(object, "eventType");
    event.globalX = json::requireDouble(object, "globalX");
    event.globalY = json::requireDouble(object, "globalY");
    event.relativeX = json::requireDouble(object, "relativeX");
    event.relativeY = json::requireDouble(object, "relativeY");
    event.scrollDeltaX = json::optionalDouble(object, "scrollDeltaX");
    event.scrollDeltaY = json::optionalDouble(object, "scrollDeltaY");
    event.cursorType = json::optionalEnum<CursorType>(object, "cursorType");
    return event;
}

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
