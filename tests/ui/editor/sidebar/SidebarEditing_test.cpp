/*
 * Performs the user's gestures through the editing layer and compares the model, the number of
 * undo steps and the usage signals afterwards. Settings change as soon as a control writes them,
 * while an undo step appears only when the edit is committed; the slider and colour tests
 * therefore look at both moments. Three small helpers find a control in the panel as it stands and
 * pass it on, so a gesture works only once the setup has made its control appear. A signal list is
 * compared as a whole, so an extra signal fails a case just as a missing one does.
 */
#include "SidebarFixtures.h"

namespace tavren::test {
namespace {

using Signals = std::vector<RecordingAnalytics::Signal>;

// Looks the tile up in the panel's present state and hands it over with its row, as choosing needs
// both. Tapping the tile already chosen is allowed, and some cases below depend on that.
void tap(SidebarEditor& editor, SidebarPanel panel, const std::string& tile)
{
    const auto [row, choice] = findChoice(editor.model, panel, tile);
    editor.editing.choose(row, choice);
}

// The last argument is the state wanted after the gesture, not an order to invert the present one.
// The panel is built in its default state, so controls inside the advanced section cannot be
// reached this way.
void flip(SidebarEditor& editor, SidebarPanel panel, const std::string& title, bool on)
{
    editor.editing.flip(findItem<ToggleControl>(itemsOf(editor.model, panel), title), on);
}

// The button has to be in the panel at this moment; those of the slice and zoom panels appear only
// after something is selected.
void press(SidebarEditor& editor, SidebarPanel panel, const std::string& title)
{
    editor.editing.press(findItem<ButtonControl>(itemsOf(editor.model, panel), title));
}

// Each gesture of the user: how many undo steps it leaves and which usage signals follow.
TEST(SidebarEditing, UndoStepsAndSignalsOfEachControl)
{
    // The setup may leave steps and signals of its own, which the loop keeps out of the count. An
    // empty signal list means that the gesture must send nothing.
    struct Case {
        std::string name;
        std::function<void(SidebarEditor&)> setUp;
        std::function<void(SidebarEditor&)> gesture;
        std::size_t steps;
        Signals sent;
    };
    const auto none = [](SidebarEditor&) {};
    // Serves twice: as the gesture of the first case, and as the setup that makes the gradient
    // tiles appear.
    const auto gradient = [](SidebarEditor& e) { tap(e, SidebarPanel::background, "Gradient"); };
    const auto selectSlice = [](SidebarEditor& e) { e.model.selection().selectSegment(e.model.videoSegments()[0].id); };
    const auto selectFrame = [](SidebarEditor& e) {
        e.model.selection().selectZoomKeyframe(e.model.zoomKeyframes()[1].id);
    };
    // Undo steps and signals do not go hand in hand. Choosing the current wallpaper or cursor
    // style again leaves no step, as nothing changed, but is still reported; choosing the current
    // kind of background again does neither. Most switches leave a step without a signal.
    const std::vector<Case> cases{
        {"background kind", none, gradient, 1, {{"background_type_changed", {{"type", "Gradient"}}}}},
        {"background kind already chosen", none, [](SidebarEditor& e) { tap(e, SidebarPanel::background, "Wallpaper"); },
         0, {}},
        {"wallpaper", none, [](SidebarEditor& e) { tap(e, SidebarPanel::background, "macos-5"); }, 1,
         {{"wallpaper_selected", {{"wallpaper", "macos-5"}}}}},
        {"wallpaper already chosen", none, [](SidebarEditor& e) { tap(e, SidebarPanel::background, "macos-1"); }, 0,
         {{"wallpaper_selected", {{"wallpaper", "macos-1"}}}}},
        // The draw may give the wallpaper already chosen, which changes nothing and leaves no
        // step; pressed until it gives another, the presses leave one step in all.
        {"random wallpaper", none,
         [](SidebarEditor& e) {
             const std::string before = e.model.document().value().backgroundSettings.selectedWallpaper;
             // The limit keeps the loop from running forever should the draw keep giving the same
             // wallpaper.
             for (int i = 0; i < 1000 && e.model.document().value().backgroundSettings.selectedWallpaper == before; ++i) {
                 press(e, SidebarPanel::background, "Pick random wallpaper");
             }
         },
         1, {}},
        {"gradient preset", gradient, [](SidebarEditor& e) { tap(e, SidebarPanel::background, "Ocean"); }, 1,
         {{"gradient_selected", {{"gradient", "Ocean"}}}}},
        {"remove image",
         [](SidebarEditor& e) {
             // The kind comes first, since the button for removing the image belongs to the image
             // background.
             tap(e, SidebarPanel::background, "Image");
             // Starts from a copy of the present settings, so that setting the path does not undo
             // the choice of kind just made.
             BackgroundSettings s = e.model.document().value().backgroundSettings;
             s.customImagePath = "/tmp/picture.png";
             e.model.document().set(&EditorStateSnapshot::backgroundSettings, s);
             // Commits the path as a step of its own; the gesture's single step then stands for
             // the removal alone.
             e.model.commitEditorChange();
             e.forget();
         },
         [](SidebarEditor& e) { press(e, SidebarPanel::background, "Remove image"); }, 1, {}},
        {"directional shadow", none,
         [](SidebarEditor& e) {
             // This switch is listed only with the advanced shadow settings open, so it is looked
             // up with that state instead of through the helper.
             e.editing.flip(findItem<ToggleControl>(itemsOf(e.model, SidebarPanel::background, PanelState{true}),
                                                    "Directional shadow"),
                            false);
         },
         1, {}},
        {"cursor style", none, [](SidebarEditor& e) { tap(e, SidebarPanel::cursor, "cursor-3"); }, 1,
         {{"cursor_style_changed", {{"style", "cursor-3"}}}}},
        {"cursor style already chosen", none, [](SidebarEditor& e) { tap(e, SidebarPanel::cursor, "cursor-1"); }, 0,
         {{"cursor_style_changed", {{"style", "cursor-1"}}}}},
        {"click effect", none, [](SidebarEditor& e) { tap(e, SidebarPanel::cursor, "Ripple"); }, 1,
         {{"click_effect_changed", {{"effect", "Ripple"}}}}},
        {"click sound", none, [](SidebarEditor& e) { tap(e, SidebarPanel::cursor, "Magic Mouse"); }, 1,
         {{"click_sound_changed", {{"sound", "Magic Mouse"}}}}},
        {"show cursor", none, [](SidebarEditor& e) { flip(e, SidebarPanel::cursor, "Show Cursor", false); }, 1, {}},
        {"hide camera", none, [](SidebarEditor& e) { flip(e, SidebarPanel::camera, "Hide Camera", true); }, 1,
         {{"camera_visibility_toggled", {{"is_hidden", "true"}}}}},
        {"camera corner", none, [](SidebarEditor& e) { tap(e, SidebarPanel::camera, "Top Left"); }, 1,
         {{"camera_position_changed", {{"position", "Top Left"}}}}},
        {"camera corner after a drag",
         [](SidebarEditor& e) {
             CameraSettings s;
             s.customPositionX = 0.1;
             s.customPositionY = 0.2;
             e.model.document().set(&EditorStateSnapshot::cameraSettings, s);
             // Committed before the gesture, so that the one step counted is the move from the
             // dragged place to the corner.
             e.model.commitEditorChange();
         },
         [](SidebarEditor& e) { tap(e, SidebarPanel::camera, "Bottom Right"); }, 1,
         {{"camera_position_changed", {{"position", "Bottom Right"}}}}},
        {"camera shape", none, [](SidebarEditor& e) { tap(e, SidebarPanel::camera, "Square"); }, 1,
         {{"camera_shape_changed", {{"shape", "Square"}}}}},
        {"keep face centred", none,
         [](SidebarEditor& e) { flip(e, SidebarPanel::camera, "Mirror Horizontally", true); }, 1, {}},
        {"mute microphone", none, [](SidebarEditor& e) { flip(e, SidebarPanel::microphone, "Mute Microphone", true); },
         1, {}},
        {"show shortcuts", none, [](SidebarEditor& e) { flip(e, SidebarPanel::keyboard, "Show shortcuts", true); }, 1,
         {{"keyboard_shortcuts_toggled", {{"enabled", "true"}}}}},
        {"screen animation", none, [](SidebarEditor& e) { tap(e, SidebarPanel::animation, "Smooth"); }, 1,
         {{"screen_animation_changed", {{"style", "Smooth"}}}}},
        {"cursor animation", none, [](SidebarEditor& e) { tap(e, SidebarPanel::animation, "Rapid"); }, 1,
         {{"cursor_animation_changed", {{"style", "Rapid"}}}}},
        {"animation reset",
         [](SidebarEditor& e) { tap(e, SidebarPanel::animation, "Smooth"); },
         [](SidebarEditor& e) {
             e.forget();
             press(e, SidebarPanel::animation, "Reset");
         },
         1, {}},
        {"slice speed", selectSlice, [](SidebarEditor& e) { tap(e, SidebarPanel::segment, "2x"); }, 1,
         {{"segment_speed_changed", {{"speed", "2x"}}}}},
        {"slice hides the cursor", selectSlice,
         [](SidebarEditor& e) { flip(e, SidebarPanel::segment, "Hide Cursor", true); }, 1, {}},
        {"slice removed", selectSlice, [](SidebarEditor& e) { press(e, SidebarPanel::segment, "Remove slice"); }, 1,
         {{"segment_deleted", {}}}},
        {"slice editor closed", selectSlice,
         [](SidebarEditor& e) { press(e, SidebarPanel::segment, "Close Slice editor"); }, 0, {}},
        {"zoom level to all", selectFrame,
         [](SidebarEditor& e) { press(e, SidebarPanel::zoom, "Apply zoom level to all other zooms"); }, 1, {}},
        {"zoom frame disabled", selectFrame,
         [](SidebarEditor& e) { flip(e, SidebarPanel::zoom, "Disable Zoom", true); }, 1, {}},
        {"zoom frame deleted", selectFrame, [](SidebarEditor& e) { press(e, SidebarPanel::zoom, "Delete zoom"); }, 1,
         {{"zoom_keyframe_deleted", {}}}},
    };
    for (const Case& c : cases) {
        SidebarEditor editor;
        c.setUp(editor);
        // Taken after the setup, because some setups commit changes. For the animation reset, the
        // setup's tap leaves one step, the reset makes it two, and 2 - 1 gives the expected 1.
        const std::size_t before = editor.undoSteps();
        editor.forget();
        c.gesture(editor);
        EXPECT_EQ(editor.undoSteps() - before, c.steps) << c.name;
        EXPECT_EQ(editor.analytics.sent, c.sent) << c.name;
    }
}

// Follows one slider through a drag, a single key step and a reset, then walks back through the
// undo history to see what each step holds.
TEST(SidebarEditing, ASliderDragIsOneUndoStep)
{
    SidebarEditor editor;
    const SliderControl padding = findItem<SliderControl>(itemsOf(editor.model, SidebarPanel::background), "Padding");
    // Knows whether the slider is held down. While it is, commitsValue tells the editing layer to
    // write without committing; otherwise each value counts as a finished edit.
    SliderGesture gesture;
    gesture.press();
    // Steps of 0.5 are exact in binary, so the loop really ends on 20, after 41 writes. Each one
    // must reach the model at once for the preview to follow the drag.
    for (double value = 0; value <= 20; value += 0.5) {
        editor.editing.slide(padding, value, gesture.commitsValue());
        EXPECT_DOUBLE_EQ(editor.model.document().value().backgroundSettings.padding, value);
    }
    EXPECT_EQ(editor.undoSteps(), 0U);
    ASSERT_TRUE(gesture.release());
    // Makes one step of all the values written since the press; release returned true to say that
    // there was a drag to end.
    editor.editing.endSlide();
    EXPECT_EQ(editor.undoSteps(), 1U);
    // A release without a press ends nothing.
    EXPECT_FALSE(gesture.release());

    // A key step is a finished edit by itself; values stay within the range.
    editor.editing.slide(padding, 99, gesture.commitsValue());
    EXPECT_EQ(editor.model.document().value().backgroundSettings.padding, 35);
    EXPECT_EQ(editor.undoSteps(), 2U);

    // Reset: one more step, then none when already at the reset value.
    editor.editing.reset(padding);
    EXPECT_EQ(editor.model.document().value().backgroundSettings.padding, 0);
    EXPECT_EQ(editor.undoSteps(), 3U);
    editor.editing.reset(padding);
    EXPECT_EQ(editor.undoSteps(), 3U);

    // The three undos run through reset, key step and drag: 0 goes back to 35, then to 20, then to
    // 0. None of the values between 0 and 20 comes up, since the drag was one step.
    editor.model.undo();
    EXPECT_EQ(editor.model.document().value().backgroundSettings.padding, 35);
    editor.model.undo();
    EXPECT_EQ(editor.model.document().value().backgroundSettings.padding, 20);
    editor.model.undo();
    EXPECT_EQ(editor.model.document().value().backgroundSettings.padding, 0);
    EXPECT_TRUE(editor.analytics.sent.empty());
}

// The switch changes more than its own flag: a crop zoom of 1.2 is too small for following a face
// and is raised along with it.
TEST(SidebarEditing, KeepFaceCenteredRaisesTheCropZoom)
{
    SidebarEditor editor;
    CameraSettings camera;
    camera.cropZoom = 1.2;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, camera);
    // Keeps the starting zoom in a step of its own, apart from the one the switch will add.
    editor.model.commitEditorChange();
    const std::size_t before = editor.undoSteps();
    flip(editor, SidebarPanel::camera, "Keep Face Centered", true);
    EXPECT_EQ(editor.model.document().value().cameraSettings.cropZoom, 2.0);
    // Flag and zoom share one step, so a single undo takes back both.
    EXPECT_EQ(editor.undoSteps(), before + 1);
    // Looked up after the switch, because the slider's limits depend on it: without face following
    // the range starts at 1.0 and the reset value is 1.0, here they are 1.5 and 2.0.
    const SliderControl crop = findItem<SliderControl>(itemsOf(editor.model, SidebarPanel::camera), "Crop Zoom");
    EXPECT_EQ(crop.minimum, 1.5);
    EXPECT_EQ(crop.resetValue, 2.0);
}

TEST(SidebarEditing, ColourEditsCommitWhenFinished)
{
    SidebarEditor editor;
    const ColourControl effect =
        findItem<ColourRow>(itemsOf(editor.model, SidebarPanel::cursor), "Effect Color").pickers[0];
    // The partial colours of typing are written; none is an undo step until the entry ends.
    for (const char* typed : {"#1", "#1A", "#1A2B", "#1A2B3C"}) {
        editor.editing.pickColour(effect, *parseHexColor(typed));
    }
    EXPECT_EQ(editor.model.document().value().cursorSettings.clickEffectColor, "#1A2B3C");
    EXPECT_EQ(editor.undoSteps(), 0U);
    // Ends the entry and commits the last colour written.
    editor.editing.finishColour();
    EXPECT_EQ(editor.undoSteps(), 1U);
    editor.model.undo();
    // One undo skips the partial colours and lands on the colour from before the typing.
    EXPECT_EQ(editor.model.document().value().cursorSettings.clickEffectColor, "#FFFF00");
}

TEST(SidebarEditing, ClosingAndRemovingReturnToTheEarlierPanel)
{
    // Closing and removing run through the same steps, as both must clear the selection and return
    // to the same panel; only the number of slices tells them apart.
    for (bool remove : {false, true}) {
        SidebarEditor editor;
        // The camera panel is opened before the slice is selected, which makes it the one to come
        // back to.
        editor.model.selection().setSidebarPanel(SidebarPanel::camera);
        editor.model.selection().selectSegment(editor.model.videoSegments()[1].id);
        press(editor, SidebarPanel::segment, remove ? "Remove slice" : "Close Slice editor");
        EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::camera);
        EXPECT_EQ(editor.model.selection().segmentId(), std::nullopt);
        EXPECT_EQ(editor.model.videoSegments().size(), remove ? 1U : 2U);
    }
    // No earlier panel: the background panel.
    SidebarEditor editor;
    // Both the remembered and the open panel are cleared before the selection, so that selecting
    // the frame finds no panel to remember.
    editor.model.selection().setPreviousSidebarPanel(std::nullopt);
    editor.model.selection().setSidebarPanel(std::nullopt);
    editor.model.selection().selectZoomKeyframe(editor.model.zoomKeyframes()[0].id);
    press(editor, SidebarPanel::zoom, "Delete zoom");
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::background);
    EXPECT_EQ(editor.model.zoomKeyframes().size(), 1U);
    // Undo brings the deleted frame back but not its selection, so the sidebar does not jump to
    // the zoom panel again.
    editor.model.undo();
    EXPECT_EQ(editor.model.zoomKeyframes().size(), 2U);
    EXPECT_EQ(editor.model.selection().zoomKeyframeId(), std::nullopt);
}

} // namespace
} // namespace tavren::test
