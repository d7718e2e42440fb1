/*
 * Turns the description of a recording into JSON and back. Reading goes from the file through the
 * text parser to the JSON reader, where the first field that breaks the format ends the whole
 * read; writing builds the complete document before the file helper is called. The two directions
 * spell the keys separately, so a key changed on one side must change on the other.
 */
#include "models/RecordingMetadata.h"

#include "models/ProjectFile.h"

namespace tavren {
namespace {

// A description holds a few hundred bytes plus about sixty per pause; anything near
// this size is not one of ours.
constexpr std::uint64_t maxFileBytes = 16ull * 1024 * 1024;

// The error quotes both the key and the rejected text, so the faulty value can be found in the
// file from the message alone.
Date requireIsoDate(const Json& document, std::string_view key)
{
    const std::string text = json::requireString(document, key);
    if (auto date = parseIso8601(text)) {
        return *date;
    }
    throw FormatError("\"" + std::string(key) + "\" must be a date and time like 2024-03-05T14:07:09Z, not \"" + text
                      + "\"");
}

// The text form holds the years 1 to 9999 only; anything else (NaN included) would come
// out as text no reader accepts, so the write fails instead.
std::string isoDateToWrite(Date date, std::string_view key)
{
    constexpr double firstSecond = -62135596800.0; // 0001-01-01T00:00:00Z, Unix time
    constexpr double pastLastSecond = 253402300800.0; // 10000-01-01T00:00:00Z
    const double unix = date.unixSeconds();
    // Written as a negated "inside the range" because each comparison with NaN is false: NaN makes
    // the inner test false and so throws, where "below or above" would let it pass. The upper
    // bound is exclusive: 253402300799, the last second of 9999, passes and 253402300800 throws.
    if (!(unix >= firstSecond && unix < pastLastSecond)) {
        throw FormatError("\"" + std::string(key) + "\" holds a date that cannot be written");
    }
    return formatIso8601(date);
}

} // namespace

RecordingMetadata RecordingMetadata::fromJson(const Json& document)
{
    // Called for its check alone, ahead of the lookups by key; the result is not used.
    json::toObject(document, "the recording description");
    RecordingMetadata m;
    m.version = json::requireInt64(document, "version");
    m.recordingStartTime = requireIsoDate(document, "recordingStartTime");
    m.duration = json::requireDouble(document, "duration");
    m.width = json::requireInt64(document, "width");
    m.height = json::requireInt64(document, "height");
    m.frameRate = json::requireInt64(document, "frameRate");
    m.captureMode = json::requireEnum<CaptureMode>(document, "captureMode");
    // Whether these fields are present is not tied to captureMode here, so code that needs a
    // window or an area must test the optional itself.
    m.displayID = json::optionalUInt32(document, "displayID");
    m.windowID = json::optionalUInt32(document, "windowID");
    m.windowTitle = json::optionalString(document, "windowTitle");
    m.appName = json::optionalString(document, "appName");
    m.appBundleID = json::optionalString(document, "appBundleID");
    m.areaX = json::optionalDouble(document, "areaX");
    m.areaY = json::optionalDouble(document, "areaY");
    m.areaWidth = json::optionalDouble(document, "areaWidth");
    m.areaHeight = json::optionalDouble(document, "areaHeight");
    m.microphoneEnabled = json::requireBool(document, "microphoneEnabled");
    m.cameraEnabled = json::requireBool(document, "cameraEnabled");
    m.systemAudioEnabled = json::requireBool(document, "systemAudioEnabled");
    m.pausePeriods = json::requireList<PausePeriod>(document, "pausePeriods", "pause period");
    return m;
}

RecordingMetadata RecordingMetadata::parse(std::string_view text) { return fromJson(json::parse(text)); }

RecordingMetadata RecordingMetadata::read(const std::filesystem::path& file)
{
    return readProjectFile(file, maxFileBytes, &RecordingMetadata::parse);
}

Json RecordingMetadata::toJson() const
{
    // The start time is checked while this list is being built, so a date out of range throws
    // before any document exists.
    Json document = {
        {"version", version},
        {"recordingStartTime", isoDateToWrite(recordingStartTime, "recordingStartTime")},
        {"duration", duration},
        {"width", width},
        {"height", height},
        {"frameRate", frameRate},
        {"captureMode", std::string(enumToText(captureMode))},
        {"microphoneEnabled", microphoneEnabled},
        {"cameraEnabled", cameraEnabled},
        {"systemAudioEnabled", systemAudioEnabled},
        {"pausePeriods", json::listToJson(pausePeriods)},
    };
    // Kept out of the list above, which enters its keys unconditionally, because these depend on
    // whether the optional holds a value.
    json::putOptional(document, "displayID", displayID);
    json::putOptional(document, "windowID", windowID);
    json::putOptional(document, "windowTitle", windowTitle);
    json::putOptional(document, "appName", appName);
    json::putOptional(document, "appBundleID", appBundleID);
    json::putOptional(document, "areaX", areaX);
    json::putOptional(document, "areaY", areaY);
    json::putOptional(document, "areaWidth", areaWidth);
    json::putOptional(document, "areaHeight", areaHeight);
    return document;
}

// Uses the same size limit as read, so both sides agree on how large a description may be.
void RecordingMetadata::write(const std::filesystem::path& file) const { writeProjectFile(file, toJson(), maxFileBytes); }

} // namespace tavren
