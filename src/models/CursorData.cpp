#include "models/CursorData.h"

#include "models/ProjectFile.h"

#include <algorithm>
#include <cstring>

namespace tavren {
namespace {

// The pointer log of a long recording runs to tens of megabytes (about 60 MB per hour of
// constant movement at 60 fps). Its JSON tree takes several times the file's size in
// memory, so the cap keeps a damaged or foreign file from exhausting memory while still
// admitting about eight hours of movement.
constexpr std::uint64_t maxFileBytes = 512ull * 1024 * 1024;

// The indices of the events `keep` takes, in time order. A log holds far fewer than 2^32
// events: its file's cap admits a few million.
template <typename Keep>
std::vector<std::uint32_t> sortedSelection(const std::vector<CursorEvent>& events, Keep keep)
{
    // Counted first: a long log's list is made once, not grown through its doublings.
    std::vector<std::uint32_t> selection;
    selection.reserve(static_cast<std::size_t>(std::count_if(events.begin(), events.end(), keep)));
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (keep(events[i])) {
            selection.push_back(static_cast<std::uint32_t>(i));
        }
    }
    const auto earlier = [&events](std::uint32_t a, std::uint32_t b) { return events[a].timestamp < events[b].timestamp; };
    // The tracker logs in time order: a long log is seldom worth sorting again.
    if (!std::is_sorted(selection.begin(), selection.end(), earlier)) {
        std::stable_sort(selection.begin(), selection.end(), earlier);
    }
    return selection;
}

} // namespace

CursorData::CursorData(std::int64_t version, Date recordingStartTime, double recordedAreaOriginX,
                       double recordedAreaOriginY, double recordedAreaWidth, double recordedAreaHeight,
                       double displayScaleFactor, std::int64_t frameRate, std::vector<CursorEvent> events)
    : version_(version)
    , recordingStartTime_(recordingStartTime)
    , recordedAreaOriginX_(recordedAreaOriginX)
    , recordedAreaOriginY_(recordedAreaOriginY)
    , recordedAreaWidth_(recordedAreaWidth)
    , recordedAreaHeight_(recordedAreaHeight)
    , displayScaleFactor_(displayScaleFactor)
    , frameRate_(frameRate)
    , events_(std::move(events))
    , positionOrder_(sortedSelection(events_, [](const CursorEvent& e) { return e.carriesPosition(); }))
    , clickOrder_(sortedSelection(events_, [](const CursorEvent& e) { return e.startsClick(); }))
{
}

namespace {

// The log of the document's members around its events, read already.
CursorData withMembersOf(const Json& document, std::vector<CursorEvent> events)
{
    return CursorData(json::requireInt64(document, "version"),
                      Date{json::requireDouble(document, "recordingStartTime")},
                      json::requireDouble(document, "recordedAreaOriginX"),
                      json::requireDouble(document, "recordedAreaOriginY"),
                      json::requireDouble(document, "recordedAreaWidth"),
                      json::requireDouble(document, "recordedAreaHeight"),
                      json::requireDouble(document, "displayScaleFactor"), json::requireInt64(document, "frameRate"),
                      std::move(events));
}

// The most events `text` can hold, so that a long log is read into one block instead of
// being moved through every doubling of a growing one. Every event is an object with six
// required members, which take 86 bytes at the least: counting the braces alone would let
// a text of braces inside strings reserve far more than the text's size.
std::size_t mostEventsIn(std::string_view text)
{
    constexpr std::size_t smallestEvent = 86;
    const std::size_t most = text.size() / smallestEvent + 1;
    // memchr passes over the bytes between braces many at a time.
    std::size_t braces = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (braces < most && at < end) {
        at = static_cast<const char*>(std::memchr(at, '{', static_cast<std::size_t>(end - at)));
        if (!at) {
            break;
        }
        ++at;
        ++braces;
    }
    return braces;
}

std::vector<CursorEvent> readEvents(JsonReader& reader, std::size_t expected)
{
    std::vector<CursorEvent> events;
    events.reserve(expected);
    reader.enterArray("events");
    while (reader.nextElement()) {
        try {
            events.push_back(CursorEvent::read(reader));
        } catch (const FormatError& error) {
            throw FormatError("event " + std::to_string(events.size() + 1) + ": " + error.what());
        }
    }
    return events;
}

} // namespace

CursorData CursorData::fromJson(const Json& document)
{
    json::toObject(document, "the pointer log");
    std::vector<CursorEvent> events = json::requireList<CursorEvent>(document, "events", "event");
    return withMembersOf(document, std::move(events));
}

CursorData CursorData::parse(std::string_view text)
{
    // Read straight from the text: each event becomes a record where it stands. A tree of
    // a long log's events would take about ten times the file's size in memory, and
    // building and freeing it most of the time of reading the log. The checks and messages
    // are those of fromJson.
    JsonReader reader(text);
    reader.enterObject("the pointer log");
    std::optional<std::vector<CursorEvent>> events;
    // The log's other members are numbers: they are kept as they are, anything larger
    // only by its kind, enough for the check that refuses it.
    Json members = Json::object();
    while (const std::optional<std::string_view> key = reader.nextKey()) {
        if (*key == "events") {
            // A later member of the same name replaces an earlier one.
            events = readEvents(reader, mostEventsIn(text));
            continue;
        }
        const JsonReader::Kind kind = reader.next();
        if (kind == JsonReader::Kind::object || kind == JsonReader::Kind::array) {
            reader.skip();
            members[std::string(*key)] = kind == JsonReader::Kind::object ? Json::object() : Json::array();
        } else {
            members[std::string(*key)] = reader.value();
        }
    }
    reader.finish();
    if (!events) {
        json::missingMember("events");
    }
    return withMembersOf(members, std::move(*events));
}

CursorData CursorData::read(const std::filesystem::path& file)
{
    return readProjectFile(file, maxFileBytes, &CursorData::parse);
}

Json CursorData::toJson() const
{
    return {
        {"version", version_},
        {"recordingStartTime", recordingStartTime_.secondsSinceReferenceDate},
        {"recordedAreaOriginX", recordedAreaOriginX_},
        {"recordedAreaOriginY", recordedAreaOriginY_},
        {"recordedAreaWidth", recordedAreaWidth_},
        {"recordedAreaHeight", recordedAreaHeight_},
        {"displayScaleFactor", displayScaleFactor_},
        {"frameRate", frameRate_},
        {"events", json::listToJson(events_)},
    };
}

void CursorData::write(const std::filesystem::path& file) const { writeProjectFile(file, toJson(), maxFileBytes); }

std::size_t CursorData::InTime::upperBoundIndex(double t) const
{
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (t >= (*this)[mid].timestamp) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

std::optional<double> CursorData::lastPositionTime(double t) const
{
    const InTime positions = positionEvents();
    const std::size_t i = positions.upperBoundIndex(t);
    return i > 0 ? std::optional<double>(positions[i - 1].timestamp) : std::nullopt;
}

std::optional<CursorData::State> CursorData::cursorState(double t) const
{
    const InTime positions = positionEvents();
    if (positions.empty()) {
        return std::nullopt;
    }
    auto shapeOf = [](const CursorEvent& e) { return e.cursorType.value_or(CursorType::arrow); };
    const std::size_t i = positions.upperBoundIndex(t);
    if (i == 0) {
        const CursorEvent& first = positions.front();
        return State{{first.relativeX, first.relativeY}, shapeOf(first)};
    }
    const CursorEvent& p = positions[i - 1];
    State state{{p.relativeX, p.relativeY}, shapeOf(p)};
    if (i < positions.size()) {
        const CursorEvent& n = positions[i];
        const double gap = n.timestamp - p.timestamp;
        if (gap > 0) {
            const double f = (t - p.timestamp) / gap;
            state.position = {p.relativeX + f * (n.relativeX - p.relativeX),
                              p.relativeY + f * (n.relativeY - p.relativeY)};
        }
    }
    return state;
}

std::vector<CursorEvent> CursorData::clickEvents(double from, double to) const
{
    const InTime clicks = allClickEvents();
    std::size_t i = clicks.upperBoundIndex(from);
    while (i > 0 && clicks[i - 1].timestamp >= from) {
        --i;
    }
    std::vector<CursorEvent> result;
    for (; i < clicks.size() && clicks[i].timestamp <= to; ++i) {
        result.push_back(clicks[i]);
    }
    return result;
}

std::vector<CursorData::ActiveClick> CursorData::activeClicks(double t, double limit, double duration) const
{
    std::vector<ActiveClick> result;
    for (CursorEvent& click : clickEvents(t - duration, std::min(t, limit))) {
        const double age = t - click.timestamp;
        if (age >= 0 && age < duration) {
            result.push_back({std::move(click), age / duration});
        }
    }
    return result;
}

std::vector<double> CursorData::clickTimes(double t) const
{
    std::vector<double> times;
    for (const CursorEvent& click : allClickEvents()) {
        if (click.timestamp <= t) {
            times.push_back(click.timestamp);
        }
    }
    return times;
}

} // namespace tavren
