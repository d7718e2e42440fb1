// The X11 and PulseAudio capture layer against the test display and sound server.
#include "platform/DebugLog.h"
#include "platform/SerialQueue.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11ShareableContent.h"
#include "platform/x11/XConnection.h"
#include "support/TestWindow.h"
#include "support/TonePlayer.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace tavren;
using namespace tavren::test;

namespace {

constexpr std::uint32_t red = 0xff0000;
constexpr std::uint32_t green = 0x00ff00;
constexpr std::uint32_t blue = 0x0000ff;

ShareableDisplay firstDisplay()
{
    XConnection x;
    auto displays = listDisplays(x);
    if (displays.empty()) {
        throw std::runtime_error("no display");
    }
    return displays.front();
}

// Runs a stream and keeps what it delivers: every time stamp but only the latest image,
// since held images keep the stream's pool busy.
class StreamProbe {
public:
    StreamProbe(const ContentFilter& filter, const ScreenStreamConfiguration& configuration)
    {
        ScreenStreamOutputs outputs;
        outputs.onScreen = [this](VideoSample sample) {
            std::lock_guard lock(mutex_);
            frameTimes_.push_back(sample.presentationTime);
            latest_ = std::move(sample);
        };
        outputs.onAudio = [this](AudioSample sample) {
            std::lock_guard lock(mutex_);
            audio_.push_back(std::move(sample));
        };
        outputs.didStop = [this](std::exception_ptr error) {
            std::lock_guard lock(mutex_);
            stopError_ = error;
        };
        stream_ = backend_.makeStream(filter, configuration, std::move(outputs), queue_);
    }
    // Samples the stream posted before it stopped still run on the queue: let them run
    // while what they write to is alive.
    ~StreamProbe()
    {
        stream_->stop();
        queue_.postAndWait([] {});
    }

    ScreenStream& stream() { return *stream_; }

    // Waits (at most `limit`) until `done` holds for the delivered samples.
    template <typename Predicate>
    bool waitFor(Predicate done, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(mutex_);
                if (done(frameTimes_, audio_, stopError_)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    VideoSample latestFrameAfter(HostTime time)
    {
        waitFor([&](const auto& times, const auto&, const auto&) { return !times.empty() && times.back() > time; });
        std::lock_guard lock(mutex_);
        return latest_.presentationTime > time ? latest_ : VideoSample{};
    }

    std::vector<HostTime> frameTimes()
    {
        std::lock_guard lock(mutex_);
        return frameTimes_;
    }
    std::vector<AudioSample> audio()
    {
        std::lock_guard lock(mutex_);
        return audio_;
    }

private:
    X11ScreenCapture backend_;
    SerialQueue queue_{"test.capture"};
    std::mutex mutex_;
    std::vector<HostTime> frameTimes_;
    VideoSample latest_;
    std::vector<AudioSample> audio_;
    std::exception_ptr stopError_;
    std::unique_ptr<ScreenStream> stream_;
};

std::uint32_t colourAt(const VideoSample& sample, int x, int y)
{
    return pixelAt(sample.image->pixels(), sample.image->bytesPerRow(), x, y);
}

// A frame grabbed after the screen settled: a round trip to the server, then a fresh frame.
VideoSample settledFrame(StreamProbe& probe, TestWindow& anyWindow)
{
    anyWindow.sync();
    return probe.latestFrameAfter(hostTimeNow());
}

} // namespace

TEST(X11ShareableContent, DisplaysComeFromRandrOutputs)
{
    const ShareableDisplay display = firstDisplay();
    EXPECT_NE(display.displayID, 0u);
    EXPECT_FALSE(display.name.empty());
    EXPECT_EQ(display.frame, (PixelRect{0, 0, 1920, 1080}));
    EXPECT_GE(display.refreshRate, 0);  // Xvfb's modes carry no timing
}

TEST(X11ShareableContent, WindowsWithoutWindowManagerComeFromTheTreeFrontToBack)
{
    TestWindow back({.x = 10, .y = 20, .width = 120, .height = 80, .title = "Back", .application = "ProbeApp"});
    TestWindow front({.x = 30, .y = 40, .width = 50, .height = 60, .title = "Front"});
    TestWindow hidden({.title = "Hidden", .mapped = false});

    XConnection x;
    const auto windows = listWindows(x, true);
    const auto find = [&](xcb_window_t id) {
        return std::find_if(windows.begin(), windows.end(), [&](const ShareableWindow& w) { return w.windowID == id; });
    };
    ASSERT_NE(find(back.id()), windows.end());
    ASSERT_NE(find(front.id()), windows.end());
    EXPECT_EQ(find(hidden.id()), windows.end());
    EXPECT_LT(find(front.id()), find(back.id()));

    const ShareableWindow& described = *find(back.id());
    EXPECT_EQ(described.title, "Back");
    EXPECT_EQ(described.application, std::optional<std::string>("ProbeApp"));
    EXPECT_EQ(described.processID, std::optional<std::int32_t>(getpid()));
    EXPECT_EQ(described.frame, (PixelRect{10, 20, 120, 80}));
    EXPECT_TRUE(described.isOnScreen);
    EXPECT_EQ(find(front.id())->application, std::nullopt);

    EXPECT_NE(std::find_if(listWindows(x, false).begin(), listWindows(x, false).end(),
                           [&](const ShareableWindow& w) { return w.windowID == hidden.id(); }),
              listWindows(x, false).end());
}

TEST(X11ShareableContent, WindowManagerStackingListWinsWhenPresent)
{
    TestWindow managed({.title = "Managed"});
    TestWindow unmanaged({.title = "Unmanaged"});
    XConnection x;
    const xcb_atom_t stacking = x.atom("_NET_CLIENT_LIST_STACKING");
    const uint32_t list[] = {managed.id()};
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), stacking, XCB_ATOM_WINDOW, 32, 1, list);
    const auto windows = listWindows(x, true);
    xcb_delete_property(x.get(), x.root(), stacking);
    xcb_flush(x.get());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].windowID, managed.id());
}

TEST(X11ShareableContent, DecorationsComeFromTheFrameExtents)
{
    TestWindow framed({.x = 300, .y = 200, .width = 400, .height = 300, .title = "Framed"});
    TestWindow bare({.x = 50, .y = 60, .width = 70, .height = 80, .title = "Bare"});
    XConnection x;
    // Left, right, top and bottom, as a window manager sets them.
    const uint32_t extents[] = {4, 5, 24, 6};
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, framed.id(), x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                        32, 4, extents);
    const auto windows = listWindows(x, true);
    const auto find = [&](xcb_window_t id) {
        return *std::find_if(windows.begin(), windows.end(), [&](const ShareableWindow& w) { return w.windowID == id; });
    };
    EXPECT_EQ(find(framed.id()).frame, (PixelRect{300, 200, 400, 300}));
    EXPECT_EQ(find(framed.id()).decoratedFrame, (PixelRect{296, 176, 409, 330}));
    EXPECT_EQ(find(bare.id()).decoratedFrame, (PixelRect{50, 60, 70, 80}));
}

TEST(X11ScreenStream, AreaFramesCarryTheScreenAtTheRequestedSizeAndRate)
{
    const ShareableDisplay display = firstDisplay();
    TestWindow window({.x = 300, .y = 200, .width = 400, .height = 300, .rgb = red});
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{400, 300}, Case{401, 301}}) {
        SCOPED_TRACE(c.width);
        ScreenStreamConfiguration configuration{.width = c.width, .height = c.height, .frameRate = 30};
        configuration.sourceRect = SourceRect{250, 150, double(c.width), double(c.height)};
        StreamProbe probe({.displayID = display.displayID}, configuration);
        probe.stream().start();
        const VideoSample frame = settledFrame(probe, window);
        ASSERT_TRUE(frame.image);
        EXPECT_EQ(frame.image->width(), c.width);
        EXPECT_EQ(frame.image->height(), c.height);
        EXPECT_EQ(colourAt(frame, 60, 60), red);       // inside the window at (310, 210)
        EXPECT_EQ(colourAt(frame, 10, 10), 0u);        // the black desktop at (260, 160)

        ASSERT_TRUE(probe.waitFor([](const auto& frames, const auto&, const auto&) { return frames.size() >= 20; }));
        const auto times = probe.frameTimes();
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GT(times[i], times[i - 1]);
        }
        EXPECT_LE(times.back(), hostTimeNow());
    }
}

TEST(X11ScreenStream, MovingWindowIsFollowed)
{
    const ShareableDisplay display = firstDisplay();
    TestWindow window({.x = 0, .y = 0, .width = 50, .height = 50, .rgb = green});
    StreamProbe probe({.displayID = display.displayID}, {.width = 1920, .height = 1080, .frameRate = 60});
    probe.stream().start();
    for (int step = 0; step < 3; ++step) {
        window.moveTo(500 + step * 200, 400);
        const VideoSample frame = settledFrame(probe, window);
        ASSERT_TRUE(frame.image);
        EXPECT_EQ(colourAt(frame, 525 + step * 200, 425), green);
        EXPECT_EQ(colourAt(frame, 25, 25), 0u);
    }
}

TEST(X11ScreenStream, WindowsOfExcludedApplicationsAreLeftOut)
{
    const ShareableDisplay display = firstDisplay();
    TestWindow below({.x = 100, .y = 100, .width = 300, .height = 300, .rgb = red, .application = "Other"});
    TestWindow excluded({.x = 200, .y = 200, .width = 100, .height = 100, .rgb = green, .application = "Tavren"});
    TestWindow above({.x = 220, .y = 220, .width = 20, .height = 20, .rgb = blue, .application = "Other"});
    DebugLogCapture log;
    ScreenStreamConfiguration configuration{.width = 600, .height = 500, .frameRate = 30};
    configuration.sourceRect = SourceRect{0, 0, 600, 500};
    StreamProbe probe({.displayID = display.displayID, .excludedApplications = {"Tavren"}}, configuration);
    probe.stream().start();

    VideoSample frame = settledFrame(probe, excluded);
    ASSERT_TRUE(frame.image);
    EXPECT_EQ(colourAt(frame, 250, 250), red);     // the excluded window shows what lies below it
    EXPECT_EQ(colourAt(frame, 230, 230), blue);    // windows above it stay
    EXPECT_EQ(colourAt(frame, 150, 150), red);
    EXPECT_EQ(colourAt(frame, 500, 450), 0u);

    // A window of the excluded application that appears later is left out too.
    TestWindow later({.x = 450, .y = 100, .width = 50, .height = 50, .rgb = green, .application = "Tavren"});
    frame = settledFrame(probe, later);
    EXPECT_EQ(colourAt(frame, 475, 125), 0u);
    EXPECT_FALSE(log.contains("may show"));
}

namespace {

// The desktop behind the windows as a user sets it up: the root's background by xsetroot,
// pixmaps published on the root, a compositor. The bare black root comes back at the end.
class DesktopBackground {
public:
    ~DesktopBackground()
    {
        spark_.reset();
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.terminate();
            compositor_.waitForFinished(20000);
        }
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_XSETROOT_ID"}) {
            xcb_delete_property(x_.get(), x_.root(), x_.atom(name));
        }
        xsetroot({"-solid", "black"});
    }

    static void xsetroot(const QStringList& arguments) { EXPECT_TRUE(runTool("xsetroot", arguments)); }

    // A pixmap of the screen's size in one colour, named on the root as `property`.
    void publish(const char* property, std::uint32_t rgb)
    {
        xcb_connection_t* c = x_.get();
        const xcb_screen_t* screen = x_.screen();
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                          screen->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &rgb);
        const xcb_rectangle_t whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &whole);
        xcb_free_gc(c, gc);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, x_.atom(property), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        sync();
    }

    // The root shows `property`'s pixmap as its own background, as wallpaper setters do.
    void useAsBackground(const char* property)
    {
        const auto pixmap = x_.cardinalProperty(x_.root(), x_.atom(property), XCB_ATOM_PIXMAP);
        ASSERT_TRUE(pixmap && pixmap->size() == 1);
        xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_BACK_PIXMAP, pixmap->data());
        xcb_clear_area(x_.get(), 0, x_.root(), 0, 0, 0, 0);
        sync();
    }

    // xcompmgr, which paints its first picture when a window comes.
    void startCompositor()
    {
        compositor_.start("xcompmgr", {});
        ASSERT_TRUE(compositor_.waitForStarted(20000));
        spark_ = std::make_unique<TestWindow>(TestWindow::Options{.x = 1900, .y = 1060, .width = 4, .height = 4});
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr)); }

    XConnection x_;
    QProcess compositor_;
    std::unique_ptr<TestWindow> spark_;
};

QImage screenArea(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

int framePixelsUnlike(const VideoSample& frame, const QRect& rect, const QImage& expected)
{
    int unlike = 0;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            unlike += colourAt(frame, rect.x() + x, rect.y() + y) != (expected.pixel(x, y) & 0xffffff);
        }
    }
    return unlike;
}

} // namespace

// Where a left-out window lies, the recording shows the desktop the user sees there:
// the root's own colour or tile, a published wallpaper, or what a compositor paints.
TEST(X11ScreenStream, LeftOutWindowsShowTheDesktopBehindThem)
{
    const ShareableDisplay display = firstDisplay();
    constexpr std::uint32_t rootColour = 0x3366cc;
    constexpr std::uint32_t paintedColour = 0x8855aa;
    struct Case {
        const char* desktop;
        std::function<void(DesktopBackground&)> setUp;
        // The window is on screen before the recording starts, else it comes during it.
        bool windowFirst;
        // The colour the screen shows once the desktop is painted, where it has one.
        std::optional<std::uint32_t> settled;
    };
    const Case cases[] = {
        {"a colour set with xsetroot", [](DesktopBackground&) { DesktopBackground::xsetroot({"-solid", "#3366cc"}); },
         true, rootColour},
        {"a tile set with xsetroot",
         [](DesktopBackground&) { DesktopBackground::xsetroot({"-mod", "5", "3", "-fg", "#cc3322", "-bg", "#3366cc"}); },
         true, std::nullopt},
        {"a published wallpaper",
         [](DesktopBackground& desktop) {
             desktop.publish("_XROOTPMAP_ID", paintedColour);
             desktop.useAsBackground("_XROOTPMAP_ID");
         },
         true, paintedColour},
        // xcompmgr paints the pixmap named in _XSETROOT_ID over the root's own colour.
        {"a compositor that paints its own desktop",
         [](DesktopBackground& desktop) {
             DesktopBackground::xsetroot({"-solid", "#3366cc"});
             desktop.publish("_XSETROOT_ID", paintedColour);
             desktop.startCompositor();
         },
         false, paintedColour},
    };
    const QRect place(200, 150, 300, 200);
    const QRect inside = place.adjusted(2, 2, -2, -2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        DesktopBackground desktop;
        c.setUp(desktop);
        // What the screen shows there without the window, once the desktop is painted.
        QImage shown;
        ASSERT_TRUE(waitUntil(
            [&] {
                shown = screenArea(inside);
                return !c.settled || (shown.pixel(0, 0) & 0xffffff) == *c.settled;
            },
            20000));
        TestWindow ours({.x = place.x(), .y = place.y(), .width = place.width(), .height = place.height(),
                         .rgb = 0x00ff00, .application = "Tavren", .mapped = c.windowFirst});
        ScreenStreamConfiguration configuration{.width = 800, .height = 600, .frameRate = 30};
        configuration.sourceRect = SourceRect{0, 0, 800, 600};
        StreamProbe probe({.displayID = display.displayID, .excludedApplications = {"Tavren"}}, configuration);
        probe.stream().start();
        ASSERT_TRUE(probe.waitFor([](const auto& frames, const auto&, const auto&) { return frames.size() >= 2; }));
        if (!c.windowFirst) {
            ours.map();
        }
        // The window is on screen, and left out of the recording.
        ASSERT_TRUE(waitUntil([&] { return (screenArea(inside).pixel(0, 0) & 0xffffff) == 0x00ff00; }, 20000));
        const VideoSample frame = settledFrame(probe, ours);
        ASSERT_TRUE(frame.image);
        EXPECT_EQ(framePixelsUnlike(frame, inside, shown), 0);
    }
}

TEST(X11ScreenStream, OneWindowIsScaledToFitEvenWhenCovered)
{
    TestWindow window({.x = 100, .y = 100, .width = 200, .height = 100, .rgb = blue});
    TestWindow cover({.x = 150, .y = 120, .width = 100, .height = 60, .rgb = red});
    StreamProbe probe({.windowID = window.id()}, {.width = 400, .height = 400, .frameRate = 30, .scalesToFit = true});
    probe.stream().start();
    const VideoSample frame = settledFrame(probe, cover);
    ASSERT_TRUE(frame.image);
    // 200 x 100 doubled to 400 x 200, centred: rows 100 to 299 hold the window.
    EXPECT_EQ(colourAt(frame, 200, 200), blue);
    EXPECT_EQ(colourAt(frame, 10, 110), blue);
    EXPECT_EQ(colourAt(frame, 200, 50), 0u);
    EXPECT_EQ(colourAt(frame, 200, 350), 0u);
}

TEST(X11ScreenStream, ClosingTheRecordedWindowStopsTheStreamWithAnError)
{
    auto window = std::make_unique<TestWindow>(TestWindow::Options{.width = 64, .height = 64});
    StreamProbe probe({.windowID = window->id()}, {.width = 64, .height = 64, .frameRate = 30, .scalesToFit = true});
    probe.stream().start();
    ASSERT_TRUE(probe.waitFor([](const auto& frames, const auto&, const auto&) { return !frames.empty(); }));
    window.reset();
    EXPECT_TRUE(probe.waitFor([](const auto&, const auto&, const auto& error) { return error != nullptr; }));
    EXPECT_TRUE(probe.stream().stop());
}

TEST(X11ScreenStream, MissingSourcesFailAtStart)
{
    X11ScreenCapture backend;
    SerialQueue queue("test.capture");
    for (const ContentFilter& filter : {ContentFilter{.windowID = 0x7ffffff0u}, ContentFilter{.displayID = 0xfffffu}}) {
        auto stream = backend.makeStream(filter, {.width = 64, .height = 64}, {}, queue);
        EXPECT_THROW(stream->start(), XError);
    }
}

TEST(X11ScreenStream, CursorIsDrawnOnlyWhenAsked)
{
    const ShareableDisplay display = firstDisplay();
    XConnection x;
    xcb_warp_pointer(x.get(), XCB_NONE, x.root(), 0, 0, 0, 0, 100, 100);
    xcb_flush(x.get());
    TestWindow sync({.x = 1000, .y = 1000, .width = 10, .height = 10});
    const auto nonBlackAround = [](const VideoSample& frame) {
        int count = 0;
        for (int y = 80; y < 120; ++y) {
            for (int x = 80; x < 120; ++x) {
                count += colourAt(frame, x, y) != 0;
            }
        }
        return count;
    };
    for (bool shows : {false, true}) {
        ScreenStreamConfiguration configuration{.width = 200, .height = 200, .frameRate = 30, .showsCursor = shows};
        configuration.sourceRect = SourceRect{0, 0, 200, 200};
        StreamProbe probe({.displayID = display.displayID}, configuration);
        probe.stream().start();
        const VideoSample frame = settledFrame(probe, sync);
        ASSERT_TRUE(frame.image);
        if (shows) {
            EXPECT_GT(nonBlackAround(frame), 10);
        } else {
            EXPECT_EQ(nonBlackAround(frame), 0);
        }
    }
}

TEST(X11ScreenStream, SystemAudioCarriesThePlayingToneOnTheHostClock)
{
    const ShareableDisplay display = firstDisplay();
    TonePlayer tone(1000);
    ScreenStreamConfiguration configuration{.width = 64, .height = 64, .frameRate = 10, .capturesAudio = true};
    configuration.sourceRect = SourceRect{0, 0, 64, 64};
    StreamProbe probe({.displayID = display.displayID}, configuration);
    const HostTime before = hostTimeNow();
    probe.stream().start();
    // The tone's peak amplitude is 0.5; a second of loud chunks shows it arrives.
    const auto loud = [](const AudioSample& chunk) {
        float peak = 0;
        for (float v : chunk.samples) {
            peak = std::max(peak, std::fabs(v));
        }
        return peak > 0.4f;
    };
    ASSERT_TRUE(probe.waitFor(
        [&](const auto&, const auto& audio, const auto&) { return std::count_if(audio.begin(), audio.end(), loud) >= 50; },
        std::chrono::seconds(15)));
    const auto audio = probe.audio();
    std::size_t following = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i].sampleRate, 48000);
        EXPECT_EQ(audio[i].channelCount, 2);
        EXPECT_GT(audio[i].presentationTime, before - 1'000'000'000);
        // The count follows the server's readings by a millisecond a read and starts again
        // 40 ms off: a reading thread starved on a busy machine may see a stamp that far ahead.
        EXPECT_LT(audio[i].presentationTime, hostTimeNow() + 40'000'000);
        if (i > 0) {
            const auto step = static_cast<double>(audio[i].presentationTime - audio[i - 1].presentationTime);
            following += std::fabs(step - static_cast<double>(audio[i - 1].duration())) <= 1e6;
        }
    }
    // Chunks follow each other on the clock: each stamp moves on by the length of the chunk
    // before, give or take the millisecond by which the count follows the server's readings
    // (one fresh start is allowed, for a reading far off on a busy machine).
    EXPECT_GE(following + 2, audio.size());
}
