/*
 * Drives a live X display with xdotool and checks the events that input taps deliver. The fixture
 * parks the pointer at (400, 300), opens a tap for pointer events and key presses, and gathers
 * what it hears in one vector; each test sends input and compares what collect returns with the
 * full expected sequence. Delivery depends on the event loop, so waiting means running it.
 * Expected positions are worked out from the parked place, so a change to it shifts nearly every
 * test.
 */
#include "platform/x11/X11InputSource.h"
#include "support/FakeInputSource.h"
#include "support/XdoTool.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tavren;
using namespace tavren::test;

namespace {

constexpr InputEventMask everything = pointerEventMask | inputEventBit(InputEventType::keyDown);

InputEvent scroll(double x, double y, double dx, double dy)
{
    InputEvent event = pointerEvent(InputEventType::scrollWheel, x, y);
    event.scrollDeltaX = dx;
    event.scrollDeltaY = dy;
    return event;
}

// Without a value for the characters the key is expected to carry none, which differs from an
// empty string.
InputEvent key(std::uint16_t code, std::uint64_t flags, std::optional<std::string> characters, bool repeat = false)
{
    InputEvent event;
    event.type = InputEventType::keyDown;
    event.keyCode = code;
    event.flags = flags;
    event.charactersIgnoringModifiers = std::move(characters);
    event.isAutorepeat = repeat;
    return event;
}

class X11InputSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.isUsable());
        // An absolute move sets the place without a raw motion of its own.
        xdotool({"mousemove", "--sync", "400", "300"});
        tap = source.createTap(everything, [this](const InputEvent& event) { events.push_back(event); });
        ASSERT_NE(tap, nullptr);
        runEventLoopFor(100);
        // Drops whatever the set-up itself caused, so each test starts counting from zero.
        events.clear();
    }

    // Waits until `count` events arrived, then a little longer so that stray extras show.
    std::vector<InputEvent> collect(std::size_t count)
    {
        waitUntil([&] { return events.size() >= count; });
        runEventLoopFor(150);
        // Hands the events over and leaves the vector empty, so a second call would see only later
        // ones.
        return std::exchange(events, {});
    }

    X11InputSource source;
    // Declared after the source and therefore destroyed before it.
    std::unique_ptr<InputTap> tap;
    std::vector<InputEvent> events;
};

} // namespace

namespace tavren {
// Lets GoogleTest print a readable event when a comparison fails; it finds this by
// argument-dependent lookup, hence the namespace. The switch back to std::dec matters because
// std::hex would stay set on the stream.
void PrintTo(const InputEvent& e, std::ostream* out)
{
    *out << "{type " << static_cast<int>(e.type) << " at (" << e.x << ", " << e.y << ") scroll (" << e.scrollDeltaX
         << ", " << e.scrollDeltaY << ") key " << e.keyCode << " flags 0x" << std::hex << e.flags << std::dec
         << " chars " << (e.charactersIgnoringModifiers ? *e.charactersIgnoringModifiers : "none")
         << (e.isAutorepeat ? " repeat" : "") << "}";
}
} // namespace tavren

TEST_F(X11InputSourceTest, MovesCarryThePointersPlaceAndMatchTheLocationQuestion)
{
    xdotool({"mousemove_relative", "--sync", "30", "20"});
    // 400 + 30 and 300 + 20: the tap reports the absolute place after the move, not the distance.
    EXPECT_EQ(collect(1), (std::vector{pointerEvent(InputEventType::mouseMoved, 430, 320)}));
    EXPECT_EQ(source.pointerLocation(), (Point{430, 320}));
}

TEST_F(X11InputSourceTest, LeftAndRightButtonsAreHeardAndTheMiddleOneIsNot)
{
    // Sent first, so a middle click that was heard would stand at the front and break the
    // comparison.
    xdotool({"click", "2"});
    xdotool({"click", "1"});
    xdotool({"click", "3"});
    EXPECT_EQ(collect(4), (std::vector{pointerEvent(InputEventType::leftMouseDown, 400, 300),
                                       pointerEvent(InputEventType::leftMouseUp, 400, 300),
                                       pointerEvent(InputEventType::rightMouseDown, 400, 300),
                                       pointerEvent(InputEventType::rightMouseUp, 400, 300)}));
}

TEST_F(X11InputSourceTest, WheelButtonsAreScrollStepsOnTheirAxis)
{
    // X reports the wheel as buttons: 4 and 5 become +1 and -1 on the vertical axis, 6 and 7
    // become +1 and -1 on the horizontal one.
    for (const char* button : {"4", "5", "6", "7"}) {
        xdotool({"click", button});
    }
    EXPECT_EQ(collect(4), (std::vector{scroll(400, 300, 0, 1), scroll(400, 300, 0, -1), scroll(400, 300, 1, 0),
                                       scroll(400, 300, -1, 0)}));
}

TEST_F(X11InputSourceTest, MovesWithAButtonHeldAreDrags)
{
    // Each step is heard before the next one, as a user's hand gives the time to.
    const auto step = [&](const QStringList& arguments, std::size_t total) {
        xdotool(arguments);
        EXPECT_TRUE(waitUntil([&] { return events.size() >= total; })) << arguments.join(' ').toStdString();
    };
    // The totals are cumulative, since only collect empties the vector: press 1, drag 2, release
    // 3, and so on up to 7.
    step({"mousedown", "1"}, 1);
    step({"mousemove_relative", "--sync", "10", "0"}, 2);
    step({"mouseup", "1"}, 3);
    step({"mousedown", "3"}, 4);
    step({"mousemove_relative", "--sync", "0", "10"}, 5);
    step({"mouseup", "3"}, 6);
    // No button is down any more, so this must come out as a plain move, from (410, 310) to (415,
    // 315).
    step({"mousemove_relative", "--sync", "5", "5"}, 7);
    EXPECT_EQ(collect(7), (std::vector{pointerEvent(InputEventType::leftMouseDown, 400, 300),
                                       pointerEvent(InputEventType::leftMouseDragged, 410, 300),
                                       pointerEvent(InputEventType::leftMouseUp, 410, 300),
                                       pointerEvent(InputEventType::rightMouseDown, 410, 300),
                                       pointerEvent(InputEventType::rightMouseDragged, 410, 310),
                                       pointerEvent(InputEventType::rightMouseUp, 410, 310),
                                       pointerEvent(InputEventType::mouseMoved, 415, 315)}));
}

TEST_F(X11InputSourceTest, ADragIsToldByTheButtonsOfTheStreamEvenWhenHeardLate)
{
    // The main thread is busy: everything is read in one go afterwards, yet the move still
    // lies between the press and the release.
    for (const QStringList& step : {QStringList{"mousedown", "1"}, QStringList{"mousemove_relative", "--sync", "10", "0"},
                                    QStringList{"mouseup", "1"}}) {
        ASSERT_EQ(QProcess::execute("xdotool", step), 0); // blocks the event loop
    }
    // By now the button is up again. Asking for its present state would make the middle event a
    // mouseMoved, so the drag has to be derived from the order of the events.
    const auto received = collect(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].type, InputEventType::leftMouseDown);
    EXPECT_EQ(received[1].type, InputEventType::leftMouseDragged);
    EXPECT_EQ(received[2].type, InputEventType::leftMouseUp);
}

TEST_F(X11InputSourceTest, KeysArriveTranslatedWithTheirModifiersAndModifierKeysAloneAreSilent)
{
    using namespace ModifierFlag;
    // Three keys go down here but one event is expected: super and alt show only as the command
    // and option flags of the 1.
    xdotool({"key", "super+alt+1"});
    xdotool({"key", "shift+a"});
    xdotool({"key", "Return"});
    xdotool({"key", "ctrl+F5"});
    xdotool({"key", "Left"});
    // Shift does change the characters, giving "A", and 0 is a real key code here, not a sign for
    // none. F5 and Left carry the function flag and no characters.
    EXPECT_EQ(collect(5), (std::vector{key(18, command | option, "1"), key(0, shift, "A"), key(36, 0, "\r"),
                                       key(96, control | function, std::nullopt), key(123, function, std::nullopt)}));
}

TEST_F(X11InputSourceTest, CapsLockIsAFlagWhileItIsOn)
{
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "super+s"});
    // Switches the lock off again, which the last key press verifies; left on, it would also add
    // its flag to keys in later tests.
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "super+s"});
    // The lock sets the flag but leaves the letter as "s". Four key commands give two events
    // because the lock key itself is silent.
    EXPECT_EQ(collect(2), (std::vector{key(1, ModifierFlag::command | ModifierFlag::capsLock, "s"),
                                       key(1, ModifierFlag::command, "s")}));
}

TEST_F(X11InputSourceTest, AHeldKeyRepeatsAndOnlyItsFirstPressIsNew)
{
    // The test keyboard does not repeat by itself; a second press without a release is
    // what a repeating keyboard sends.
    xdotool({"keydown", "super+alt+2"});
    xdotool({"keydown", "2"});
    xdotool({"keydown", "2"});
    xdotool({"keyup", "super+alt+2"});
    // A fresh press after the release must count as new again, which shows that the release ended
    // the repeat.
    xdotool({"key", "super+alt+2"});
    const auto received = collect(2);
    // The first and last events are new presses, so at least one more is needed for the loop below
    // to check anything. The exact number of repeats is left open.
    ASSERT_GT(received.size(), 2u) << "the held key did not repeat";
    EXPECT_EQ(received.front(), key(19, ModifierFlag::command | ModifierFlag::option, "2"));
    EXPECT_EQ(received.back(), key(19, ModifierFlag::command | ModifierFlag::option, "2"));
    // Skips both ends: with four events, indices 1 and 2 have to be repeats.
    for (std::size_t i = 1; i + 1 < received.size(); ++i) {
        EXPECT_EQ(received[i], key(19, ModifierFlag::command | ModifierFlag::option, "2", true)) << i;
    }
}

TEST(X11InputSource, TapsHearOnlyTheirTypesAndNothingOnceDestroyed)
{
    X11InputSource source;
    std::vector<InputEvent> keys;
    std::vector<InputEvent> clicks;
    auto keyTap = source.createTap(inputEventBit(InputEventType::keyDown),
                                   [&](const InputEvent& event) { keys.push_back(event); });
    // Declared before it is assigned, so that the callback can capture it by reference and reset
    // it.
    std::unique_ptr<InputTap> clickTap;
    clickTap = source.createTap(inputEventBit(InputEventType::leftMouseDown), [&](const InputEvent& event) {
        clicks.push_back(event);
        clickTap.reset(); // a tap may end itself from its own callback
    });
    ASSERT_TRUE(keyTap && clickTap);
    xdotool({"click", "1"});
    // The first click ended the tap, so this one must go unheard and clicks stays at one.
    xdotool({"click", "1"});
    xdotool({"key", "Escape"});
    waitUntil([&] { return !keys.empty(); });
    runEventLoopFor(150);
    EXPECT_EQ(clicks.size(), 1u);
    ASSERT_EQ(keys.size(), 1u);
    // Escape is the only key sent, and the clicks must not have reached this tap.
    EXPECT_EQ(keys[0].keyCode, 53);
    keyTap.reset();
    xdotool({"key", "Escape"});
    // There is no event to wait for when silence is expected, so a fixed time has to pass before
    // the count is compared.
    runEventLoopFor(200);
    EXPECT_EQ(keys.size(), 1u);
}
