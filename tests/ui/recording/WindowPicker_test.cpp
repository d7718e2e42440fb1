// The window picker's list and hit test: which windows are offered, which one lies under
// the pointer (the topmost), and the card's texts.
#include "ui/recording/WindowPickerModel.h"

#include <gtest/gtest.h>

using namespace tavren;

namespace {

// Builds a listed window with only the fields these tests need. The decorated frame is left at its
// default, and a test that is about title bars sets it afterwards.
ShareableWindow window(std::uint32_t id, std::string title, std::optional<std::string> application, PixelRect frame,
                       bool onScreen = true)
{
    ShareableWindow w;
    w.windowID = id;
    w.title = std::move(title);
    w.application = std::move(application);
    w.frame = frame;
    w.isOnScreen = onScreen;
    return w;
}

} // namespace

TEST(WindowPicker, OffersOnScreenWindowsTopmostFirstWithTheirNames)
{
    // The list runs from front to back, and the result has to keep that order because the hit test
    // relies on it. Window 9 is off screen and must drop out without disturbing the others.
    const std::vector<ShareableWindow> listed{
        window(7, "Notes", "Editor", {0, 0, 800, 600}),
        window(8, "", "Terminal", {100, 100, 400, 300}),
        window(9, "Hidden", "Editor", {0, 0, 50, 50}, false),
        window(10, "", std::nullopt, {10, 10, 20, 20}),
        window(11, "Untitled", std::nullopt, {10, 10, 20, 20}),
    };
    const std::vector<WindowInfo> windows = pickableWindows(listed);
    struct Expected {
        std::uint32_t id;
        std::string title;
        std::string appName;
        std::optional<std::string> bundle;
    };
    // An empty title falls back to the application's name, and then to "Unknown". So 8 is titled
    // "Terminal", 10 has neither and is "Unknown" twice, and 11 keeps its own title. The bundle
    // field carries the application's name and stays empty when there is none, instead of taking
    // "Unknown".
    const Expected expected[] = {
        {7, "Notes", "Editor", "Editor"},
        {8, "Terminal", "Terminal", "Terminal"},
        {10, "Unknown", "Unknown", std::nullopt},
        {11, "Untitled", "Unknown", std::nullopt},
    };
    // This has to stop the test on a mismatch, since the loop indexes the expected rows by the
    // length of the result.
    ASSERT_EQ(windows.size(), std::size(expected));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].id, expected[i].id);
        EXPECT_EQ(windows[i].windowID, expected[i].id);
        EXPECT_EQ(windows[i].title, expected[i].title) << expected[i].id;
        EXPECT_EQ(windows[i].appName, expected[i].appName) << expected[i].id;
        EXPECT_EQ(windows[i].appBundleID, expected[i].bundle) << expected[i].id;
        // The frame stays empty at this stage because it is relative to a screen, and no screen is
        // known until the hit test. The desktop rectangle is in cgFrame.
        EXPECT_EQ(windows[i].frame, Rect{});
    }
    EXPECT_EQ(windows[0].cgFrame, (Rect{0, 0, 800, 600}));
}

TEST(WindowPicker, HitTestFindsTheTopmostWindowUnderThePointer)
{
    // Front to back: a small dialog over an editor, beside it a window on a second screen
    // to the right, and a full-screen backdrop behind everything.
    const std::vector<WindowInfo> windows = pickableWindows({
        window(1, "Dialog", "App", {300, 200, 200, 100}),
        window(2, "Editor", "App", {100, 100, 800, 600}),
        window(3, "Right", "App", {1900, 50, 400, 300}),
        window(4, "Backdrop", "Desk", {0, 0, 1920, 1080}),
    });
    // These are the screens' top left corners on the desktop. The pointer is given relative to
    // such a corner, and the frame that comes back is relative to it too.
    const Point primary{0, 0};
    const Point second{1920, 0};
    struct Case {
        const char* name;
        Point origin;
        Point pointer;
        std::optional<std::uint32_t> expected;
        Rect frame;
    };
    // Edges are half open: the dialog covers x from 300 up to but not including 500, so a pointer
    // at 500 falls through to the editor. On the second screen the pointer {10, 60} is desktop
    // {1930, 60}, inside window 3, whose frame starts at 1900 - 1920 = -20. At desktop {1910, 60}
    // window 3 and the backdrop overlap, and window 3 wins because it comes first.
    const Case cases[] = {
        {"inside the dialog, over the editor", primary, {350, 250}, 1, {300, 200, 200, 100}},
        {"the editor around the dialog", primary, {150, 150}, 2, {100, 100, 800, 600}},
        {"the dialog's left and top edges belong to it", primary, {300, 200}, 1, {300, 200, 200, 100}},
        {"its right edge does not", primary, {500, 250}, 2, {100, 100, 800, 600}},
        {"its bottom edge does not", primary, {350, 300}, 2, {100, 100, 800, 600}},
        {"only the backdrop", primary, {1000, 900}, 4, {0, 0, 1920, 1080}},
        {"a window straddling onto the primary", primary, {1910, 60}, 3, {1900, 50, 400, 300}},
        {"the same window seen from the second screen", second, {10, 60}, 3, {-20, 50, 400, 300}},
        {"nothing there on the second screen", second, {1000, 900}, std::nullopt, {}},
        {"off every window", primary, {-5, -5}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto hit = windowAt(windows, c.origin, c.pointer);
        // The id is compared before the frame is read, and a miss is a valid result that compares
        // as an empty optional.
        ASSERT_EQ(hit ? std::optional(hit->windowID) : std::nullopt, c.expected) << c.name;
        if (hit) {
            EXPECT_EQ(hit->frame, c.frame) << c.name;
        }
    }
}

TEST(WindowPicker, OffersWhatTheUserSeesUnderThePointer)
{
    // A framed window whose title bar lies over the client of the one behind it, and one of
    // our own windows floating over both.
    ShareableWindow front = window(1, "Front", "App", {300, 200, 400, 300});
    // The decoration adds 4 on the left, right and bottom and 24 on top: 300 - 4 = 296, 200 - 24 =
    // 176, 400 + 8 = 408 and 300 + 28 = 328.
    front.decoratedFrame = {296, 176, 408, 328};
    ShareableWindow back = window(2, "Back", "App", {100, 100, 800, 600});
    back.decoratedFrame = {96, 76, 808, 628};
    std::vector<WindowInfo> windows = pickableWindows({front, back});
    // Covers are added to the finished list, after the windows have been picked. A cover blocks
    // the pointer: a hit on it gives no window at all, not the one behind it.
    addCovers(windows, {Rect{600, 400, 200, 80}});
    struct Case {
        const char* name;
        Point pointer;
        std::optional<std::uint32_t> expected;
    };
    // The front window's client starts at y 200 and its decoration at 176, so 185 is on its title
    // bar. The cover spans x 600 to 800 and y 400 to 480. The point {750, 470} is past the front
    // window's decorated right edge at 704 and has only the back window beneath the cover, while x
    // 850 is clear of the cover.
    const Case cases[] = {
        {"the front window's title bar over the back window", {400, 185}, 1},
        {"the back window's own title bar", {400, 80}, 2},
        {"the front window's client", {400, 300}, 1},
        {"our window over the front one", {650, 450}, std::nullopt},
        {"our window over the back one", {750, 470}, std::nullopt},
        {"beside our window", {850, 450}, 2},
    };
    for (const Case& c : cases) {
        const auto hit = windowAt(windows, {0, 0}, c.pointer);
        ASSERT_EQ(hit ? std::optional(hit->windowID) : std::nullopt, c.expected) << c.name;
        if (hit) {
            // The highlight outlines the window's content, as it is recorded.
            EXPECT_EQ(hit->frame, hit->cgFrame) << c.name;
        }
    }
}

TEST(WindowPicker, CardShowsTheTitleOnlyWhenItSaysMore)
{
    WindowInfo info;
    struct Case {
        std::string title;
        std::string appName;
        Rect frame;
        Rect cgFrame;
        std::optional<std::string> title_shown;
        double titleSize;
        std::string sizeText;
    };
    // A title equal to the application's name is left out. The title size fits a twentieth of the
    // width, capped at 18: 200 gives 10, 360 just reaches 18 and 2000 stays there. The size text
    // shows whole numbers without rounding up, so a cgFrame 200.9 wide reads 200.
    const Case cases[] = {
        {"Report.txt", "Editor", {0, 0, 200, 100}, {0, 0, 200.9, 100.2}, "Report.txt", 10, "200 \u00d7 100"},
        {"Editor", "Editor", {0, 0, 360, 100}, {0, 0, 360, 100}, std::nullopt, 18, "360 \u00d7 100"},
        {"Wide", "App", {0, 0, 2000, 100}, {0, 0, 2000, 100}, "Wide", 18, "2000 \u00d7 100"},
    };
    for (const Case& c : cases) {
        // One object serves all cases, so every field that differs between them is overwritten on
        // each pass.
        info.title = c.title;
        info.appName = c.appName;
        info.frame = c.frame;
        info.cgFrame = c.cgFrame;
        const WindowCard card = windowCard(info);
        EXPECT_EQ(card.appName, c.appName);
        EXPECT_EQ(card.title, c.title_shown) << c.title;
        EXPECT_DOUBLE_EQ(card.titlePointSize, c.titleSize) << c.title;
        EXPECT_EQ(card.sizeText, c.sizeText) << c.title;
    }
}
