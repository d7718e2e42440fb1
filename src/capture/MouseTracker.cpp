/*
 * Turns pointer events into a list of time-stamped records, each with the global position and the
 * position mapped into the recorded area. startTracking stores the geometry and start time and
 * clears the old list before it registers handleEvent, which filters events and appends the
 * accepted ones. A start, a pause and a resume also record the pointer at rest, through
 * recordInitialPosition. cursorData packs the list with the geometry of the start, and
 * stopTracking leaves both in place for it.
 */
#include "capture/MouseTracker.h"

#include "capture/CurrentCursorShape.h"
#include "models/MapPointToOutput.h"
#include "platform/ChangeValue.h"
#include "platform/DebugLog.h"
#include "platform/Logger.h"

#include <string>

namespace tavren {
namespace {

constexpr Logger logger("MouseTracker");

// The shape is asked for at most this often, in seconds of event time.
constexpr double cursorTypeCheckInterval = 0.1;

std::string pair(double a, double b)
{
    return "(" + formatNumber(a) + ", " + formatNumber(b) + ")";
}

// Rectangles compare exactly here; QRectF's own == is fuzzy.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool MouseTracker::canCreateEventTap(InputEventSource& input)
{
    // The empty handler makes this a pure probe: only whether a tap comes back counts, and no
    // event is used.
    return input.createTap(inputEventBit(InputEventType::mouseMoved), [](const InputEvent&) {}) != nullptr;
}

MouseTracker::MouseTracker(InputEventSource& input, std::function<CursorType()> currentCursorType,
                           std::function<HostTime()> clock, QObject* parent)
    : TrackingState(input, std::move(clock), parent)
    , currentCursorType_(std::move(currentCursorType))
{
}

MouseTracker::~MouseTracker() = default;

void MouseTracker::setLiveFrame(QRectF frame)
{
    // An unchanged frame emits nothing, while the exact comparison lets even a tiny shift through.
    if (!sameRect(liveFrame_, frame)) {
        liveFrame_ = frame;
        emit liveFrameChanged();
    }
}

void MouseTracker::append(CursorEvent event)
{
    events_.push_back(std::move(event));
    emit eventsChanged();
}

QPointF MouseTracker::relative(QPointF location) const
{
    // Maps from the live frame, not the start origin, so places stay fixed to a window that moves.
    // If a window of unchanged size goes from x 100 to x 300, a pointer at x 350 lies 50 into the
    // area, not 250.
    return mapPointToOutput(location, liveFrame_, recordedAreaSize_);
}

void MouseTracker::startTracking(Date startDate, HostTime startHostTime, QRectF recordedArea,
                                 double displayScaleFactor, int frameRate)
{
    // A second start must not reset the geometry or clear the list of a run in progress.
    if (isTracking()) {
        logger.info("Already tracking");
        return;
    }
    // The rate divides 1.0 below. A zero would make the interval infinite, and handleEvent would
    // then drop every move.
    frameRate = std::max(frameRate, 1);
    logger.info("Starting tracking...");
    logger.info("Recorded area: origin=" + pair(recordedArea.x(), recordedArea.y())
             + ", size=" + pair(recordedArea.width(), recordedArea.height()));
    logger.info("Display scale factor: " + formatNumber(displayScaleFactor)
             + ", FPS: " + std::to_string(frameRate));

    recordedAreaOrigin_ = recordedArea.topLeft();
    recordedAreaSize_ = recordedArea.size();
    setLiveFrame(recordedArea);
    // Minus infinity makes the first handled event ask for the shape whatever its time stamp.
    lastCursorTypeCheck_ = -std::numeric_limits<double>::infinity();
    displayScaleFactor_ = displayScaleFactor;
    frameRate_ = frameRate;
    setStart(startDate, startHostTime);
    if (!events_.empty()) {
        events_.clear();
        emit eventsChanged();
    }
    // Zero stands for the record made at time 0 below, so at 60 fps a move within the first 1/60 s
    // is thinned out.
    lastMoveEventTime_ = 0;
    samplingInterval_ = 1.0 / frameRate;
    totalEventsReceived_ = 0;
    logger.info("recordingStartTime set to: " + formatIso8601(startDate));

    // Registered last, because handleEvent relies on the start time, frame and sampling interval
    // set above. The list is already cleared here, so a failed start does not bring the earlier
    // one back.
    if (!beginTracking(pointerEventMask, [this](const InputEvent& event) { handleEvent(event); })) {
        logger.info("Failed to create event tap. Accessibility permission may be required.");
        return;
    }
    logger.info("Event tap created and enabled");
    // Gives the list a position from time 0 even if the pointer then rests for a while.
    recordInitialPosition(0);
}

void MouseTracker::recordInitialPosition(double timestamp)
{
    // The pointer's place can be unknown; then no record is made, so a list need not begin with
    // one at time 0.
    const auto location = input_.pointerLocation();
    if (!location) {
        return;
    }
    const QPointF global(location->x, location->y);
    const QPointF mapped = relative(global);
    append(CursorEvent{timestamp, CursorEventType::move, global.x(), global.y(), mapped.x(), mapped.y(),
                       std::nullopt, std::nullopt, currentCursorType_()});
}

void MouseTracker::pauseTracking()
{
    if (!isTracking() || isPaused()) {
        return;
    }
    // Marks where the pointer was as the pause began. handleEvent drops everything until the
    // resume, which adds a matching record of where the pointer is by then.
    recordInitialPosition(recordingStartTime() ? secondsSinceStart() : 0);
    setIsPaused(true);
    logger.info("Tracking paused");
}

void MouseTracker::resumeTracking()
{
    if (!isTracking() || !isPaused()) {
        return;
    }
    setIsPaused(false);
    recordInitialPosition(recordingStartTime() ? secondsSinceStart() : 0);
    logger.info("Tracking resumed");
}

std::vector<CursorEvent> MouseTracker::stopTracking()
{
    // Calling this when not tracking is harmless and returns a copy of the same list again.
    if (isTracking()) {
        logger.info("Stopping tracking...");
        logger.info("Total events received by callback: " + std::to_string(totalEventsReceived_));
        logger.info("Total events captured/saved: " + std::to_string(events_.size()));
        endTracking();
    }
    return events_;
}

std::optional<CursorData> MouseTracker::cursorData() const
{
    if (!recordingStartTime()) {
        return std::nullopt;
    }
    // Origin and size are those of the start, the space the mapped positions refer to, not the
    // current live frame.
    return CursorData(CursorData::currentVersion, *recordingStartTime(), recordedAreaOrigin_.x(),
                      recordedAreaOrigin_.y(), recordedAreaSize_.width(), recordedAreaSize_.height(),
                      displayScaleFactor_, frameRate_, events_);
}

void MouseTracker::handleEvent(const InputEvent& event)
{
    // Counted before any filter, so the total also covers paused, thinned and unlogged events, and
    // at the stop it can be compared with the number saved.
    const int count = ++totalEventsReceived_;
    if (!recordingStartTime()) {
        if (count < 6 || count % 100 == 0) {
            logger.info("Event #" + std::to_string(count) + " ignored: recordingStartTime is nil");
        }
        return;
    }
    if (isPaused()) {
        return;
    }
    const double t = secondsSinceStart();
    const QPointF location(event.x, event.y);
    if (count < 6 || count % 500 == 0) {
        logger.info("Event #" + std::to_string(count) + ": type="
                 + std::to_string(static_cast<int>(event.type)) + ", timestamp=" + formatNumber(t)
                 + ", global=" + pair(location.x(), location.y())
                 + ", recordedAreaOrigin=" + pair(recordedAreaOrigin_.x(), recordedAreaOrigin_.y()));
    }
    const QPointF mapped = relative(location);
    // Runs before the thinning below, so a move that is dropped can still refresh the shape that
    // later records carry.
    if (t - lastCursorTypeCheck_ >= cursorTypeCheckInterval) {
        if (changeValue(cursorType_, currentCursorType_())) {
            emit cursorTypeChanged();
        }
        lastCursorTypeCheck_ = t;
    }
    CursorEvent logged{t, CursorEventType::move, location.x(), location.y(), mapped.x(), mapped.y(),
                       std::nullopt, std::nullopt, cursorType_};
    switch (event.type) {
    case InputEventType::leftMouseDown:
        logged.eventType = CursorEventType::leftClickDown;
        break;
    case InputEventType::leftMouseUp:
        logged.eventType = CursorEventType::leftClickUp;
        break;
    case InputEventType::rightMouseDown:
        logged.eventType = CursorEventType::rightClickDown;
        break;
    case InputEventType::rightMouseUp:
        logged.eventType = CursorEventType::rightClickUp;
        break;
    case InputEventType::mouseMoved:
    case InputEventType::leftMouseDragged:
    case InputEventType::rightMouseDragged:
        // Moves and drags share one thinning to the frame rate.
        if (t - lastMoveEventTime_ < samplingInterval_) {
            // At 60 fps the interval is about 16.7 ms: of moves at 0.100, 0.110 and 0.120 s the
            // second is dropped, being 10 ms after the last kept one, and the third is kept.
            return;
        }
        // Only a kept move advances this. If dropped ones did too, a steady stream of moves 10 ms
        // apart would never be logged again.
        lastMoveEventTime_ = t;
        break;
    case InputEventType::scrollWheel:
        logged.eventType = CursorEventType::scroll;
        logged.scrollDeltaX = event.scrollDeltaX;
        logged.scrollDeltaY = event.scrollDeltaY;
        break;
    default:
        // Other event types are counted but leave no record.
        return;
    }
    append(std::move(logged));
}

} // namespace tavren
