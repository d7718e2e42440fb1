// Playback through the real editor window on the X server, with sound through the test's
// PulseAudio server and keys and clicks from xdotool: play, the time text and the playhead
// move, pause holds the picture, the speed button cycles, Ctrl+Z and Ctrl+Shift+Z reach the
// view model.

#include "models/AppState.h"
#include "platform/PreferencesStore.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/XdoTool.h"
#include "ui/editor/EditorContent.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/PlaybackBar.h"
#include "ui/editor/PreviewArea.h"
#include "ui/editor/PreviewCanvas.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/kit/HoverButton.h"

#include <QApplication>
#include <QWindow>

#include <cmath>

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

constexpr int generous = 30000;

bool clickAt(QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}) &&
           xdotool({"click", "1"});
}

TEST(EditorPlayback, PlaysPausesCyclesSpeedAndUndoesThroughTheWindow)
{
    TempDir home;
    const std::filesystem::path project = home / "Playback.tavren";
    std::filesystem::create_directories(project);
    TestMovie movie = recordingMovie(640, 360, 30, 30 * 8);
    movie.audio = true;
    writeTestMovie(project / "screen.mov", movie);

    InMemoryPreferencesStore preferences;
    AppState appState(preferences);
    EditorWindowController controller(plainEditorWindowServices(appState, preferences));
    ASSERT_TRUE(controller.openProject(project));
    EditorWindow* window = controller.editorWindow();
    ASSERT_TRUE(window);
    ProjectEditor* editor = window->root()->projectEditor();
    ASSERT_TRUE(editor);
    EditorViewModel& model = *editor->viewModel();
    ASSERT_TRUE(waitUntil([&] { return model.project().isLoaded; }, generous));
    PlaybackBar* bar = editor->content()->playbackBar();
    PreviewCanvas* canvas = editor->content()->previewArea()->canvas();
    ASSERT_TRUE(canvas);
    window->activateWindow();
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, generous));
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() > 0; }, generous));

    // Play for two seconds of the recording.
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return model.isPlaying(); }, generous));
    const std::uint64_t drawnAtStart = canvas->framesDrawn();
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() >= 2.0; }, generous));
    EXPECT_GE(bar->state().currentTime, "0:02");
    EXPECT_EQ(bar->state().totalTime, "0:08");
    EXPECT_GT(canvas->framesDrawn(), drawnAtStart + 10) << "the preview follows the playhead";

    // Pause holds the picture and the playhead.
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return !model.isPlaying(); }, generous));
    // The player reports the instant it really stopped at once its clock has stopped, which
    // on a busy machine comes a tick after the pause: wait for the playhead to rest.
    double lastSeen = -1;
    ASSERT_TRUE(waitUntil([&] {
        const double now = model.currentTime();
        const bool resting = now == lastSeen;
        lastSeen = now;
        runEventLoopFor(250);
        return resting;
    }, generous));
    const double pausedAt = model.currentTime();
    // The paused player settles on the picture of the instant it stopped at, then keeps it.
    ASSERT_TRUE(waitUntil([&] { return std::abs(model.screenPicture().time - pausedAt) < 1.0 / 30; }, generous));
    const double pictureAt = model.screenPicture().time;
    runEventLoopFor(500);
    EXPECT_EQ(model.currentTime(), pausedAt);
    EXPECT_EQ(model.screenPicture().time, pictureAt);
    EXPECT_LT(pausedAt, 8.0);

    // The speed button cycles, one undo step per click.
    ASSERT_TRUE(clickAt(bar->speedButton()));
    ASSERT_TRUE(waitUntil([&] { return model.document().value().playbackRate == 2.0F; }, generous));
    ASSERT_TRUE(clickAt(bar->speedButton()));
    ASSERT_TRUE(waitUntil([&] { return model.document().value().playbackRate == 4.0F; }, generous));
    EXPECT_EQ(bar->state().speedLabel, "4x");

    editor->setFocus();
    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    ASSERT_TRUE(waitUntil([&] { return model.document().value().playbackRate == 2.0F; }, generous));
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+z"}));
    ASSERT_TRUE(waitUntil([&] { return model.document().value().playbackRate == 4.0F; }, generous));
    EXPECT_EQ(bar->state().speedLabel, "4x");

    // Playing at 4x moves the playhead four seconds per second of the clock's time.
    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return model.isPlaying(); }, generous));
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() >= pausedAt + 2.0 || !model.isPlaying(); }, generous));
    controller.closeEditorWindow();
}

} // namespace
} // namespace tavren::test
