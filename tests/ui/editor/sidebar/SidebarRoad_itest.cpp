// The sidebar on the X server, driven by xdotool: a road through the real editor window
// that edits the background, a slice and a zoom frame, with the preview on screen, the
// edit document and undo following each control; and the eyedropper picking a pixel of
// another window.

#include "SidebarFixtures.h"

#include "models/AppState.h"
#include "models/EditorProjectData.h"
#include "platform/PreferencesStore.h"
#include "platform/ScreenColorSampler.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "support/XdoTool.h"
#include "ui/editor/EditorContent.h"
#include "ui/editor/EditorRoot.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/editor/OpenedProject.h"
#include "ui/editor/PreviewArea.h"
#include "ui/editor/PreviewCanvas.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/editor/sidebar/ColourRowWidget.h"
#include "ui/editor/sidebar/EditorSidebarView.h"
#include "ui/editor/sidebar/PanelView.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Upper limit handed to the waits in this file. A wait ends once its condition holds, so a large
// limit costs time only when a test is about to fail.
constexpr int generous = 30000;

// Moves the real pointer. Qt's global coordinates go to xdotool unscaled, so the two agree only at
// a device pixel ratio of 1.
bool pointAt(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

// Clicks the middle of `widget` once it is laid out and on screen.
bool clickOn(QWidget* widget)
{
    // Lookups such as Road::control and findChild can come back null and are passed straight in;
    // the failure is reported here instead of crashing on the widget.
    if (widget == nullptr) {
        ADD_FAILURE() << "no widget to click";
        return false;
    }
    // isVisible stays true for a widget that its parents clip away, for instance one scrolled out
    // of view, so the visible region is tested too.
    if (!waitUntil([&] { return widget->isVisible() && !widget->visibleRegion().isEmpty(); }, generous)) {
        ADD_FAILURE() << "not on screen: " << widget->objectName().toStdString();
        return false;
    }
    return pointAt(widget->mapToGlobal(widget->rect().center())) && xdotool({"click", "1"});
}

// Presses the handle of `slider` and drags it in steps to `share` (0 to 1) of its groove.
bool dragSlider(QSlider* slider, double share)
{
    if (slider == nullptr || !waitUntil([&] { return !slider->visibleRegion().isEmpty(); }, generous)) {
        ADD_FAILURE() << "no slider on screen";
        return false;
    }
    // QSlider's own initStyleOption is protected, so the option is filled by hand. The style
    // places the handle from the range, the position and the orientation; a field left out would
    // put the press beside the handle.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QPoint from = handle.center();
    // The handle's centre can travel the groove less one handle width. With a groove from 0 to 200
    // and a handle 20 wide, share 0 gives 10, share 0.5 gives 10 + 90 = 100 and share 1 gives 190.
    const QPoint to(groove.left() + handle.width() / 2 +
                        static_cast<int>(share * (groove.width() - handle.width())),
                    from.y());
    if (!pointAt(slider->mapToGlobal(from)) || !xdotool({"mousedown", "1"})) {
        return false;
    }
    constexpr int steps = 6;
    // Moves with the button held, so the slider sees a real drag and not one jump. Multiplying
    // before dividing makes the last step land on `to` exactly: over 90 pixels the stops are 15,
    // 30 and so on up to 90.
    for (int i = 1; i <= steps; ++i) {
        if (!pointAt(slider->mapToGlobal(from + (to - from) * i / steps))) {
            return false;
        }
    }
    return xdotool({"mouseup", "1"});
}

// The preview as the X server shows it.
QImage shownPreview(const QWidget* canvas)
{
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    // Grabs from the root window at the canvas's place, so the picture is what the server really
    // shows, including any window lying over the canvas. RGB32 has no alpha, which leaves only
    // colours to differ when two grabs are compared.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Writes 120 frames at 30 a second, so 4 s, which holds the playhead positions 1.5 and 3.2 used
// later. The microphone file is there for the volume slider. No editor state is written, so the
// edits start from the defaults that the walk back expects.
void writeProject(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    writeScreenMovie(folder / "screen.mov", 640, 360, 30, 30 * 4);
    TestMovie microphone;
    microphone.type = MediaFileType::appleM4A;
    microphone.audio = true;
    microphone.frames = 30 * 4;
    microphone.video.expectedFrameRate = 30;
    writeTestMovie(folder / "microphone.m4a", microphone);
}

// Member order matters: the controller's services are built from appState and preferences, which
// must exist first, and the reverse order of destruction takes the controller down before them and
// the temporary folder last.
struct Road {
    TempDir home;
    std::filesystem::path project = home / "Road.tavren";
    InMemoryPreferencesStore preferences;
    AppState appState{preferences};
    EditorWindowController controller{windowServices()};
    // Not owned. The test sets it after opening the project; model(), panel() and control() need
    // it set.
    ProjectEditor* editor = nullptr;

    EditorViewModel& model() { return *editor->viewModel(); }
    PanelView* panel() { return static_cast<EditorSidebarView*>(editor->content()->sidebar())->panelView(); }
    template <typename T = QAbstractButton>
    T* control(const QString& name)
    {
        T* found = nullptr;
        // Asks for the panel again at each poll, so a control is found even if its panel appears
        // only after a selection. Null after the time limit; clickOn and dragSlider turn that into
        // a test failure.
        waitUntil([&] { return panel() != nullptr && (found = panel()->findChild<T*>(name)) != nullptr; }, generous);
        return found;
    }
    EditorWindowServices windowServices() { return plainEditorWindowServices(appState, preferences); }
    // Reads the file from disk anew at each call, so comparing it with the document shows that a
    // commit was really written.
    EditorProjectData saved() { return EditorProjectData::load(project / EditorViewModel::editorStateFileName); }
};

// Each control's commit reaches the preview on screen and the edit document, and Ctrl+Z then
// takes the edits back one control at a time, newest first.
TEST(SidebarRoad, EditsReachThePreviewAndTheDocumentAndUndoOneControlAtATime)
{
    Road road;
    writeProject(road.project);
    ASSERT_TRUE(road.controller.openProject(road.project));
    EditorWindow* window = road.controller.editorWindow();
    ASSERT_TRUE(window);
    road.editor = window->root()->projectEditor();
    ASSERT_TRUE(road.editor);
    EditorViewModel& model = road.model();
    ASSERT_TRUE(waitUntil([&] { return model.project().isLoaded && model.project().hasMicrophoneRecording; }, generous));
    PreviewCanvas* canvas = road.editor->content()->previewArea()->canvas();
    ASSERT_TRUE(canvas);
    // xdotool sends keys to whichever window has the focus, so typing and Ctrl+Z would go astray
    // without this.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, generous));

    // A zoom frame; the playhead stays after it (where the background shows) until the
    // frame's level is edited.
    model.addZoomKeyframe(0.5, 2.0);
    // Committed before startSteps is read, so adding the frame is not counted among the controls'
    // steps.
    model.commitEditorChange();
    model.seek(3.2);
    ASSERT_EQ(model.zoomKeyframes().size(), 1U);
    ASSERT_EQ(model.videoSegments().size(), 1U);
    const std::size_t startSteps = model.document().undoStepCount();

    // The last grab, shared by the two lambdas below. It starts null and so differs from the first
    // grab, which means settling takes at least two.
    QImage shown;
    const auto settled = [&] {
        // Wait until the picture on screen stays the same for two grabs in a row.
        return waitUntil(
            [&] {
                const QImage now = shownPreview(canvas);
                // Two equal grabs don't count while the renderer still awaits pictures, since the
                // old image may simply not have been replaced yet.
                const bool still = now == shown && !canvas->renderer().awaitsPictures();
                shown = now;
                return still;
            },
            generous);
    };
    const auto previewChanges = [&](const char* what) {
        // Copied because settled() overwrites `shown`. The baseline dates from before the edit, so
        // a change that reached the screen before this call is still noticed.
        const QImage before = shown;
        EXPECT_TRUE(waitUntil([&] { return shownPreview(canvas) != before; }, generous)) << what;
        EXPECT_TRUE(settled()) << what;
    };
    ASSERT_TRUE(settled());

    // The padding, one drag: the background shows around the video.
    ASSERT_TRUE(dragSlider(road.control<QSlider>("Padding"), 0.5));
    // All the moves of a drag must end up as a single undo step, hence exactly one more.
    ASSERT_TRUE(waitUntil([&] { return model.document().undoStepCount() == startSteps + 1; }, generous));
    const double padding = model.document().value().backgroundSettings.padding;
    // A range, because the exact value depends on the style's pixel sizes.
    EXPECT_GT(padding, 10);
    EXPECT_LT(padding, 25);
    // Compared exactly and without waiting: the file must already hold the same value when the
    // undo step appears.
    EXPECT_EQ(road.saved().backgroundSettings.padding, padding);
    previewChanges("padding");

    // The background kind.
    ASSERT_TRUE(clickOn(road.control("Gradient")));
    ASSERT_TRUE(waitUntil([&] { return model.document().undoStepCount() == startSteps + 2; }, generous));
    EXPECT_EQ(model.document().value().backgroundSettings.backgroundType, BackgroundType::gradient);
    EXPECT_EQ(road.saved().backgroundSettings.backgroundType, BackgroundType::gradient);
    previewChanges("background kind");

    // The first gradient colour, typed into its field and ended with Return.
    auto* colourRow = road.control<ColourPickerWidget>("Background Gradient 1");
    ASSERT_TRUE(colourRow);
    ASSERT_TRUE(clickOn(colourRow->findChild<QLineEdit*>("Colour text")));
    // Selects the old text so that typing replaces it instead of adding to it.
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool({"type", "#00FF00"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    // Seven typed characters and Return must add one step together, not one for each key.
    ASSERT_TRUE(waitUntil([&] { return model.document().undoStepCount() == startSteps + 3; }, generous));
    EXPECT_EQ(model.document().value().backgroundSettings.customGradientColors.at(0), "#00FF00");
    EXPECT_EQ(road.saved().backgroundSettings.customGradientColors.at(0), "#00FF00");
    previewChanges("gradient colour");

    // The slice: faster, then quieter with one drag.
    model.selectSegment(model.videoSegments()[0].id);
    ASSERT_TRUE(clickOn(road.control("1.2x")));
    ASSERT_TRUE(waitUntil([&] { return model.videoSegments()[0].speed == SegmentSpeed::x1_2; }, generous));
    EXPECT_EQ(road.saved().videoSegments.at(0).speed, SegmentSpeed::x1_2);
    ASSERT_TRUE(dragSlider(road.control<QSlider>("Microphone Volume"), 0.4));
    // Counts the speed's step as well: the speed is the fourth and the volume the fifth.
    ASSERT_TRUE(waitUntil([&] { return model.document().undoStepCount() == startSteps + 5; }, generous));
    const float volume = model.videoSegments()[0].microphoneVolume;
    EXPECT_GT(volume, 0.2F);
    EXPECT_LT(volume, 0.6F);
    EXPECT_EQ(road.saved().videoSegments.at(0).microphoneVolume, volume);

    // The zoom frame's level, one drag, with the playhead inside the frame.
    model.seek(1.5);
    // Refreshes the baseline after the seek. Without it the jump to another frame would itself
    // pass for the change expected from the zoom slider.
    ASSERT_TRUE(settled());
    model.selectZoomKeyframe(model.zoomKeyframes()[0].id);
    ASSERT_TRUE(dragSlider(road.control<QSlider>("value"), 0.5));
    ASSERT_TRUE(waitUntil([&] { return model.document().undoStepCount() == startSteps + 6; }, generous));
    const double level = model.zoomKeyframes()[0].zoomLevel;
    // The level starts at 1.5, as the walk back shows, so anything above 2.0 proves that the drag
    // moved it.
    EXPECT_GT(level, 2.0);
    EXPECT_LT(level, 3.0);
    EXPECT_EQ(road.saved().zoomKeyframes.at(0).zoomLevel, level);
    previewChanges("zoom level");

    // Ctrl+Z walks back one control at a time.
    road.editor->content()->setFocus();
    struct Back {
        std::string control;
        std::function<bool()> restored;
    };
    // Newest edit first, each with the value it had before its edit. The order must mirror the
    // edits above, because the loop expects the entries after the current one to be still in
    // force.
    const std::vector<Back> walk{
        {"zoom level", [&] { return model.zoomKeyframes()[0].zoomLevel == 1.5; }},
        {"volume", [&] { return model.videoSegments()[0].microphoneVolume == 1.0F; }},
        {"speed", [&] { return model.videoSegments()[0].speed == SegmentSpeed::x1; }},
        {"gradient colour", [&] { return model.document().value().backgroundSettings.customGradientColors.at(0) == "#FF6B6B"; }},
        {"background kind", [&] { return model.document().value().backgroundSettings.backgroundType == BackgroundType::wallpaper; }},
        {"padding", [&] { return model.document().value().backgroundSettings.padding == 0; }},
    };
    for (std::size_t i = 0; i < walk.size(); ++i) {
        ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
        EXPECT_TRUE(waitUntil(walk[i].restored, generous)) << walk[i].control;
        // The controls not yet walked back keep their edits.
        for (std::size_t later = i + 1; later < walk.size(); ++later) {
            EXPECT_FALSE(walk[later].restored()) << walk[i].control << " took back " << walk[later].control;
        }
    }
    // Six edits and six undos cancel out; the zoom frame's own commit stays.
    EXPECT_EQ(model.document().undoStepCount(), startSteps);
}

// Starts the real sampler and notes when its grab is in place, so that the test's click
// comes after it.
struct NotedSampler final : ScreenColorSampler {
    std::unique_ptr<ScreenColorSampler> real = ScreenColorSampler::make();
    // Points at the test's counter, which must outlive the sampler.
    int* started;
    explicit NotedSampler(int* started) : started(started) {}
    void sample(Completion done) override
    {
        // The count rises only after the real call returns; counting first could let the test
        // click before the grab exists.
        real->sample(std::move(done));
        ++*started;
    }
};

TEST(SidebarRoad, TheEyedropperPicksAPixelOfAnotherWindow)
{
    // Spans 700 to 820 across and 200 to 320 down, so the later click at (760, 260) hits its
    // middle.
    TestWindow target({.x = 700, .y = 200, .width = 120, .height = 120, .rgb = 0x12ab34, .title = "Sampled"});
    target.sync();

    SidebarEditor editor;
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::color;
    // A solid colour makes the panel offer the colour row looked up below. It is committed before
    // `before` is read, so only the pick is counted.
    editor.model.document().set(&EditorStateSnapshot::backgroundSettings, settings);
    editor.model.commitEditorChange();
    const std::size_t before = editor.undoSteps();
    int started = 0;
    SidebarServices services;
    services.analytics = &editor.analytics;
    services.makeSampler = [&started] { return std::make_unique<NotedSampler>(&started); };
    EditorSidebarView view(editor.model, services);
    // Ends at x = 400, clear of the target window that starts at 700.
    view.setGeometry(20, 20, 380, 800);
    view.show();

    auto* picker = view.panelView()->findChild<ColourPickerWidget*>("Background Color 1");
    ASSERT_TRUE(picker);
    ASSERT_TRUE(clickOn(picker->findChild<QAbstractButton*>("Colour swatch")));
    ASSERT_TRUE(waitUntil([&] { return picker->popup() != nullptr && picker->popup()->isVisible(); }, generous));
    ASSERT_TRUE(clickOn(picker->popup()->findChild<QAbstractButton*>("Eyedropper")));
    // Clicking sooner would press on the target window itself and pick nothing.
    ASSERT_TRUE(waitUntil([&] { return started == 1; }, generous));
    ASSERT_TRUE(pointAt(QPoint(760, 260)));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return editor.model.document().value().backgroundSettings.solidColor == "#12AB34"; }, generous))
        << editor.model.document().value().backgroundSettings.solidColor;
    EXPECT_EQ(editor.undoSteps(), before + 1);
}

} // namespace
} // namespace tavren::test
