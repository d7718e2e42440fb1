/*
 * Runs a KeyboardTracker on a fake input and a clock set by hand, and checks which presses it
 * logs, how it stamps them and how its states change. A recording goes from startTracking through
 * presses, with optional pauses, to stopTracking, and its log stays readable afterwards. The
 * single-keys setting is taken from the preferences at the start, so it has to be stored before
 * that call. The tracker is reused for several recordings in some tests, so a start must also drop
 * the previous log.
 */
#include "capture/KeyboardTracker.h"
#include "platform/DebugLog.h"
#include "support/FakeInputSource.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

namespace {

constexpr std::uint64_t command = ModifierFlag::command;
constexpr std::uint64_t shift = ModifierFlag::shift;
constexpr std::uint64_t fn = ModifierFlag::function;
constexpr std::uint64_t capsLock = ModifierFlag::capsLock;

// Characters are optional, and the tracker must pass them on as they are: given text stays text,
// and none stays none.
InputEvent press(std::uint16_t code, std::uint64_t flags, std::optional<std::string> characters = std::nullopt)
{
    InputEvent event;
    event.type = InputEventType::keyDown;
    event.keyCode = code;
    event.flags = flags;
    event.charactersIgnoringModifiers = std::move(characters);
    return event;
}

class KeyboardTrackerTest : public ::testing::Test {
protected:
    void start(bool singleKeys = false)
    {
        // Written first because startTracking reads the setting once and ignores later changes
        // until the next start.
        preferences.set(KeyboardTracker::recordSingleKeysKey, singleKeys);
        tracker.startTracking(startDate, startHost);
    }

    const Date startDate{800000000.0};
    // The same moment as startDate on the other clock. Event times are measured from this one; the
    // date is only kept with the recording.
    const HostTime startHost = secondsToHostTime(1000);
    HostTime now = startHost;
    FakeInputSource input;
    InMemoryPreferencesStore preferences;
    // The clock function reads now at each call, so a test moves time by assigning to it. The
    // tracker is declared last because it uses the input and the preferences above.
    KeyboardTracker tracker{input, preferences, [this] { return now; }};
};

} // namespace

TEST_F(KeyboardTrackerTest, TheFilterKeepsWhatIsWorthShowing)
{
    struct Case {
        const char* what;
        InputEvent event;
        bool singleKeys;
        std::optional<ModifierKeys> logged; // none: not logged
    };
    // With single keys off, command, control or option makes a press worth logging, and so do
    // special keys such as Return or Tab; Shift or Caps Lock on a letter does not. Arrows, Page
    // Down and Forward Delete carry fn by themselves, so it is removed from their modifiers, while
    // F5 keeps it. Caps Lock is recorded once another modifier lets the press through.
    const Case cases[] = {
        {"Command+C", press(8, command, "c"), false, ModifierKeys{.command = true}},
        {"Shift+A", press(0, shift, "A"), false, std::nullopt},
        {"Shift+A, single keys on", press(0, shift, "A"), true, ModifierKeys{.shift = true}},
        {"a", press(0, 0, "a"), false, std::nullopt},
        {"a, single keys on", press(0, 0, "a"), true, ModifierKeys{}},
        {"Return", press(36, 0, "\r"), false, ModifierKeys{}},
        {"Escape", press(53, 0), false, ModifierKeys{}},
        {"Tab", press(48, 0), false, ModifierKeys{}},
        {"Delete", press(51, 0), false, ModifierKeys{}},
        {"Forward Delete with its own fn", press(117, fn), false, ModifierKeys{}},
        {"Left with its own fn", press(123, fn), false, ModifierKeys{}},
        {"Page Down with its own fn", press(121, fn), false, ModifierKeys{}},
        {"F5 with fn", press(96, fn), false, ModifierKeys{.function = true}},
        {"Command+S with Caps Lock", press(1, command | capsLock, "s"), false,
         ModifierKeys{.command = true, .capsLock = true}},
        {"Caps Lock alone on a letter", press(0, capsLock, "a"), false, std::nullopt},
        {"Control+Option+Z", press(6, ModifierFlag::control | ModifierFlag::option, "z"), false,
         ModifierKeys{.option = true, .control = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same tracker runs all cases, so the count of one below also shows that each start
        // empties the log of the case before.
        start(c.singleKeys);
        input.send(c.event);
        tracker.stopTracking();
        // Read after the stop on purpose: the data has to survive it.
        const auto data = tracker.keyboardData();
        ASSERT_TRUE(data);
        if (!c.logged) {
            EXPECT_TRUE(data->events.empty());
            continue;
        }
        ASSERT_EQ(data->events.size(), 1u);
        // The time is 0 because the clock still stands at startHost.
        EXPECT_EQ(data->events[0], (KeyboardEvent{0, KeyboardEventType::keyDown, c.event.keyCode,
                                                  c.event.charactersIgnoringModifiers, *c.logged}));
    }
}

TEST_F(KeyboardTrackerTest, TimesRunOnTheHostClockFromTheStartAndPausesDropPresses)
{
    start();
    now = startHost + secondsToHostTime(1.25);
    input.send(press(8, command, "c"));
    tracker.pauseTracking();
    // The paused time is not taken out: the press at 2 s is lost, and the one at 3.5 s is stamped
    // 3.5, not 3.5 less the pause. That keeps the log in step with the host clock.
    now = startHost + secondsToHostTime(2);
    input.send(press(9, command, "v"));
    tracker.resumeTracking();
    now = startHost + secondsToHostTime(3.5);
    // Every repeat of a held combination is its own entry.
    InputEvent repeat = press(6, command, "z");
    input.send(repeat);
    repeat.isAutorepeat = true;
    input.send(repeat);
    const auto events = tracker.stopTracking();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_DOUBLE_EQ(events[0].timestamp, 1.25);
    EXPECT_EQ(events[0].keyCode, 8);
    EXPECT_DOUBLE_EQ(events[1].timestamp, 3.5);
    EXPECT_DOUBLE_EQ(events[2].timestamp, 3.5);
    // The wall-clock date is stored unchanged and plays no part in the event times.
    EXPECT_EQ(tracker.keyboardData()->recordingStartTime, startDate);
    EXPECT_EQ(tracker.keyboardData()->version, 1);
}

TEST_F(KeyboardTrackerTest, StatesAndTheirLogLines)
{
    DebugLogCapture log;
    // Before the first start there is no data at all, which differs from a recording with no
    // events.
    EXPECT_EQ(tracker.keyboardData(), std::nullopt);
    tracker.pauseTracking(); // wrong state: nothing
    EXPECT_FALSE(tracker.isPaused());

    start();
    EXPECT_TRUE(tracker.isTracking());
    EXPECT_EQ(input.liveTaps(), 1);
    input.send(press(36, 0));
    // The other date and host time make it visible if a second start were to replace those of the
    // running recording.
    tracker.startTracking(Date{1}, 0); // a second start keeps the running log
    EXPECT_EQ(tracker.events().size(), 1u);
    EXPECT_EQ(tracker.recordingStartTime(), startDate);
    tracker.pauseTracking();
    EXPECT_TRUE(tracker.isPaused());
    EXPECT_EQ(tracker.events().size(), 1u); // pause and resume write nothing
    EXPECT_EQ(tracker.stopTracking().size(), 1u);
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_FALSE(tracker.isPaused());
    EXPECT_EQ(input.liveTaps(), 0);
    // It returns the same entry again but adds no log lines, so the stopping lines appear once
    // below.
    EXPECT_EQ(tracker.stopTracking().size(), 1u); // a stop while idle still returns the log

    // The count in the last line is that of the logged events. The early pause, the resume by
    // stopping and the idle stop leave no lines of their own.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[KeyboardTracker] Starting tracking...",
                               "[KeyboardTracker] Event tap created and enabled",
                               "[KeyboardTracker] Already tracking",
                               "[KeyboardTracker] Tracking paused",
                               "[KeyboardTracker] Stopping tracking...",
                               "[KeyboardTracker] Total events captured: 1",
                           }));
}

TEST_F(KeyboardTrackerTest, ARefusedTapLeavesTheTrackerIdleWithAnEmptyLog)
{
    // This first recording leaves one event behind, so the empty log at the end has to come from
    // the refused start.
    start();
    input.send(press(36, 0));
    tracker.stopTracking();
    DebugLogCapture log;
    input.refusesTaps = true;
    start();
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_TRUE(log.contains("[KeyboardTracker] Failed to create event tap. Accessibility permission may be required."));
    const auto data = tracker.keyboardData();
    // A failed start still yields data, with a version and no events, rather than none.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->version, 1);
    EXPECT_TRUE(data->events.empty());
}

TEST_F(KeyboardTrackerTest, TheSingleKeysSettingIsReadAtTheStart)
{
    start(false);
    // Changed while tracking, so the plain letter that follows is still dropped.
    preferences.set(KeyboardTracker::recordSingleKeysKey, true);
    input.send(press(0, 0, "a"));
    EXPECT_TRUE(tracker.events().empty());
    tracker.stopTracking();
    preferences.set(KeyboardTracker::recordSingleKeysKey, std::string("yes")); // not a Boolean: off
    // Called directly because start() would overwrite the text just stored with a Boolean.
    tracker.startTracking(startDate, startHost);
    EXPECT_FALSE(tracker.recordsSingleKeys());
}
