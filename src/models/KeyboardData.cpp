/*
 * Converts the shortcut log between its JSON file and KeyboardData. Reading goes from file to text
 * to tree to events, and a FormatError at any of these steps abandons the whole log. Writing
 * builds the same tree from the event and modifier helpers, and both directions share one size
 * limit.
 */
#include "models/KeyboardData.h"

#include "models/ProjectFile.h"

#include <limits>

namespace tavren {
namespace {

// A log of a long recording stays far below this; a larger file is not a log.
constexpr std::uint64_t maximumFileBytes = 256 * 1024 * 1024;

// The order matters: both converters below pair these names by index with their own flag arrays,
// so a new modifier must take the same position in all three.
constexpr const char* modifierKeys[] = {"capsLock", "command", "control", "function", "option", "shift"};

ModifierKeys modifiersFromJson(const Json& object)
{
    json::toObject(object, "modifiers");
    ModifierKeys keys;
    // Pointers into `keys`, so the loop fills the struct itself: index 1, "command", sets
    // keys.command.
    bool* flags[] = {&keys.capsLock, &keys.command, &keys.control, &keys.function, &keys.option, &keys.shift};
    for (std::size_t i = 0; i < std::size(modifierKeys); ++i) {
        *flags[i] = json::requireBool(object, modifierKeys[i]);
    }
    return keys;
}

Json modifiersToJson(const ModifierKeys& keys)
{
    const bool flags[] = {keys.capsLock, keys.command, keys.control, keys.function, keys.option, keys.shift};
    Json object = Json::object();
    for (std::size_t i = 0; i < std::size(modifierKeys); ++i) {
        object[modifierKeys[i]] = flags[i];
    }
    return object;
}

KeyboardEvent eventFromJson(const Json& object)
{
    json::toObject(object, "events");
    KeyboardEvent event;
    event.timestamp = json::requireDouble(object, "timestamp");
    event.eventType = json::requireEnum<KeyboardEventType>(object, "eventType");
    const std::int64_t code = json::requireInt64(object, "keyCode");
    // Checked while the number is still 64 bits wide. Cast first, 65572 would wrap to 36, the code
    // of Enter, and pass as a real key.
    if (code < 0 || code > std::numeric_limits<std::uint16_t>::max()) {
        throw FormatError("\"keyCode\" is out of range");
    }
    event.keyCode = static_cast<std::uint16_t>(code);
    event.charactersIgnoringModifiers = json::optionalString(object, "charactersIgnoringModifiers");
    event.modifiers = modifiersFromJson(json::require(object, "modifiers"));
    return event;
}

Json eventToJson(const KeyboardEvent& event)
{
    Json object = Json::object();
    object["timestamp"] = event.timestamp;
    object["eventType"] = std::string(enumToText(event.eventType));
    object["keyCode"] = event.keyCode;
    json::putOptional(object, "charactersIgnoringModifiers", event.charactersIgnoringModifiers);
    object["modifiers"] = modifiersToJson(event.modifiers);
    return object;
}

} // namespace

KeyboardData KeyboardData::fromJson(const Json& document)
{
    json::toObject(document, "keyboard log");
    KeyboardData data;
    // Kept as read and not compared with currentVersion, so writing the log again stores the
    // number it came with.
    data.version = json::requireInt64(document, "version");
    const std::string start = json::requireString(document, "recordingStartTime");
    const auto date = parseIso8601(start);
    if (!date) {
        throw FormatError("\"recordingStartTime\" is not an ISO 8601 date and time: \"" + start + "\"");
    }
    data.recordingStartTime = *date;
    for (const Json& event : json::toArray(json::require(document, "events"), "events")) {
        data.events.push_back(eventFromJson(event));
    }
    return data;
}

KeyboardData KeyboardData::parse(std::string_view text) { return fromJson(json::parse(text)); }

KeyboardData KeyboardData::read(const std::filesystem::path& file)
{
    // readProjectFile puts the file's path in front of a FormatError thrown by parse, which itself
    // sees only the text.
    return readProjectFile(file, maximumFileBytes, &KeyboardData::parse);
}

Json KeyboardData::toJson() const
{
    Json list = Json::array();
    for (const KeyboardEvent& event : events) {
        list.push_back(eventToJson(event));
    }
    return Json{{"events", list}, {"recordingStartTime", formatIso8601(recordingStartTime)}, {"version", version}};
}

// The old file is replaced atomically. A log above the limit that read accepts throws FileError
// and leaves the old file in place.
void KeyboardData::write(const std::filesystem::path& file) const { writeProjectFile(file, toJson(), maximumFileBytes); }

} // namespace tavren
