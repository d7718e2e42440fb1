// Our floating windows never show in a recording of the display: with the control bar,
// the recording panel and the countdown on screen, the recorded frame holds what lies
// beneath them, while a grab of the screen at the same time shows them.
#include "app/SystemCapture.h"
#include "platform/PreferencesStore.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/X11ShareableContent.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/recording/ControlBarView.h"
#include "ui/recording/CountdownView.h"
#include "ui/recording/RecordingControlsView.h"

#include "models/AppState.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/PixelCount.h"
#include "support/TestWindow.h"
#include "support/XdoTool.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace tavren;
using namespace tavren::test;

namespace {

// The one colour the recording may show where our windows are. The window beneath is filled with
// it, and every pixel count is taken against it.
constexpr std::uint32_t backdrop = 0x22aa55;

// Counts the pixels in the rectangle that are not the backdrop: high while one of our windows is
// seen there, 0 when only the backdrop is.
int foreignPixels(const QImage& image, const QRect& rect)
{
    return pixelsUnlike(image, rect, backdrop);
}

// Gives the content a floating panel at a fixed place and starts its fade-in. The panel is not
// fully visible on return, so the caller has to wait before judging pixels, and it must keep the
// returned pointer for as long as the window is needed.
std::unique_ptr<FloatingPanel> showPanel(QWidget* content, QSize size, QPoint at, int level)
{
    FloatingPanel::Options options;
    options.size = size;
    options.level = level;
    options.paintsBody = false;
    auto panel = std::make_unique<FloatingPanel>(options);
    panel->setContent(content);
    panel->move(at);
    panel->fadeIn();
    return panel;
}

} // namespace

TEST(FloatingWindowsExclusion, RecordedFrameHoldsNoneOfOurWindows)
{
    // Covers the whole 1920 by 1080 display and has to outlive the recording, since it is what the
    // recorded frame must show in place of our windows.
    TestWindow below({.x = 0, .y = 0, .width = 1920, .height = 1080, .rgb = backdrop, .title = "Backdrop"});
    below.sync();

    InMemoryPreferencesStore preferences;
    preferences.set("systemAudioMode", std::string("none"));
    AppState state(preferences);
    state.setRecordingDuration(75);

    ControlBarView::Actions barActions;
    barActions.onSource = [](AppState::RecordingSource) {};
    barActions.onClose = [] {};
    barActions.onMenuAction = [](DeviceMenuAction, std::optional<std::string>) {};
    barActions.cameras = [] { return DeviceChoices{}; };
    barActions.microphones = [] { return DeviceChoices{}; };
    auto* bar = new ControlBarView(state, barActions);
    // The size comes from the view's own layout, because the bar's width depends on its measured
    // texts. The three rectangles of this test do not overlap, so each count belongs to one
    // window.
    const QSize barSize(static_cast<int>(bar->layout().panel.width), static_cast<int>(bar->layout().panel.height));
    const QRect barRect(QPoint(300, 200), barSize);
    auto barPanel = showPanel(bar, barSize, barRect.topLeft(), FloatingPanel::controlLevel);

    RecordingControlsView::Actions panelActions;
    panelActions.onStop = panelActions.onPauseOrResume = panelActions.onReset = panelActions.onDelete = [] {};
    // The flags are counting down, starting, capturing and stopping, so the panel shows a
    // recording in progress.
    panelActions.activity = [] { return RecordingActivity{false, false, true, false}; };
    auto* controls = new RecordingControlsView(state, panelActions);
    // 310 by 44 is the size of the controls panel without a warning.
    const QRect controlsRect(QPoint(800, 900), QSize(310, 44));
    auto controlsPanel = showPanel(controls, controlsRect.size(), controlsRect.topLeft(), FloatingPanel::controlLevel);

    auto* countdown = new CountdownView;
    countdown->setValue(3);
    const QRect countdownRect(QPoint(850, 430), QSize(220, 220));
    auto countdownPanel = showPanel(countdown, countdownRect.size(), countdownRect.topLeft(),
                                    FloatingPanel::countdownLevel);

    // Wait until the screen shows all three (the fade-in done).
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage grab;
    // This wait keeps the final check meaningful: had the windows never appeared, a recording
    // without them would prove nothing. The limits ask for more than half of the bar, 1000 of the
    // controls' 13640 pixels and 20000 of the countdown's 48400.
    ASSERT_TRUE(waitUntil(
        [&] {
            grab = screen->grabWindow(0).toImage();
            return foreignPixels(grab, barRect) > barRect.width() * barRect.height() / 2
                   && foreignPixels(grab, controlsRect) > 1000 && foreignPixels(grab, countdownRect) > 20000;
        },
        20000));

    const TempDir folder;
    const auto movie = folder.path() / "screen.mov";
    XConnection x;
    SystemCapture capture;
    CaptureRecorders recorders = capture.makeRecorders(preferences);
    const std::uint32_t display = listDisplays(x).at(0).displayID;
    bool ready = false;
    recorders.screen->startCapture({.displayID = display, .width = 1920, .height = 1080, .frameRate = 30}, movie,
                                   [&] { ready = true; });
    // The time of the first frame is read only after the recorder has reported ready, and the
    // recording then starts from that time.
    ASSERT_TRUE(waitUntil([&] { return ready; }, 20000));
    recorders.screen->beginSynchronizedRecording(recorders.screen->firstFrameTime());
    runEventLoopFor(1500);
    // The recording must be stopped before ffmpeg opens the movie.
    ASSERT_TRUE(recorders.screen->stopCapture());

    const auto still = folder.path() / "last.png";
    // Seeks to 0.3 seconds before the end and writes one frame, so the picture comes from well
    // inside the 1.5 seconds recorded rather than from the start.
    ASSERT_TRUE(runFfmpeg("-sseof -0.3 -i '" + movie.string() + "' -frames:v 1 '" + still.string() + "'"));
    const QImage recorded(QString::fromStdString(still.string()));
    // The rectangles are in screen pixels and fit the picture only at the same size. A picture
    // that failed to load has size 0 by 0 and stops the test here too.
    ASSERT_EQ(recorded.size(), QSize(1920, 1080));
    for (const QRect& rect : {barRect, controlsRect, countdownRect}) {
        // Two pixels along each edge are left out, so the controls are judged over 306 by 40.
        // Within that not a single pixel may differ.
        EXPECT_EQ(foreignPixels(recorded, rect.adjusted(2, 2, -2, -2)), 0) << rect.x() << "," << rect.y();
    }
}
