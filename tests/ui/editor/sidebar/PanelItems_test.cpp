/*
 * Builds the item lists of the sidebar panels for chosen states of the editor's model and compares
 * their titles, ranges, texts and tiles with fixed expectations, then does the same for the icon
 * column that switches panels. itemsOf makes a panel's items from the model, and the tests pick a
 * control by its type and title and read or write the model through it. Which items exist depends
 * on the settings, the project and the selection, so these are set up before the items are asked
 * for. Table cases that need an editor each get a fresh one, so no case sees another's changes.
 */
#include "SidebarFixtures.h"

#include "ui/editor/sidebar/BackgroundChoices.h"
#include "ui/editor/sidebar/SidebarIcons.h"

namespace tavren::test {
namespace {

// Each slider: its range and reset value, and the text it shows for a value.
TEST(SidebarPanels, SliderRangesResetsAndTexts)
{
    // One row per value to show, so a slider with several interesting values has several rows and
    // its range is compared again in each. An empty title stands for a slider that has none, which
    // is why the lookup also goes by control type.
    struct Case {
        SidebarPanel panel;
        std::string title;
        double minimum;
        double maximum;
        // std::nullopt means that the slider offers no reset value at all, which differs from a
        // reset value of 0.
        std::optional<double> reset;
        double value; // written through the slider, then read back for the text
        std::string text;
    };
    // Many values sit just below a round number to pin down that percentages are cut, not rounded.
    // 0.29 times 100 is 28.999... in binary floating point and shows 28%, 1.15 gives 114% for the
    // same reason, and 0.999 gives 99%. Pixel texts are cut too, 49.9 to 49px, while exactly 50 in
    // the camera's roundness turns into the word Circle.
    const Case cases[] = {
        {SidebarPanel::cursor, "Size", 1, 8, 1.0, 2.25, "2.2x"},
        {SidebarPanel::cursor, "Hide After", 0.5, 5, 2.0, 2.0, "2.0s"},
        {SidebarPanel::cursor, "Effect Size", 0.5, 2, 1.0, 0.29, "28%"},
        {SidebarPanel::cursor, "Effect Opacity", 0, 1, 1.0, 0.999, "99%"},
        {SidebarPanel::cursor, "Effect Duration", 0.2, 1, 0.4, 0.4, "0.4s"},
        {SidebarPanel::cursor, "Volume", 0, 1, 0.25, 0.25, "25%"},
        {SidebarPanel::cursor, "", 0, 5, 0.0, 0, "0.0s"},
        // The camera's size reads where its handle stands too: its smallest is 0 %, not 10 %.
        {SidebarPanel::camera, "Size", 10, 100, std::nullopt, 10, "0%"},
        {SidebarPanel::camera, "Size", 10, 100, std::nullopt, 55, "50%"},
        {SidebarPanel::camera, "Size", 10, 100, std::nullopt, 100, "100%"},
        {SidebarPanel::camera, "Roundness", 0, 50, std::nullopt, 49.9, "49px"},
        {SidebarPanel::camera, "Roundness", 0, 50, std::nullopt, 50, "Circle"},
        {SidebarPanel::camera, "Crop Zoom", 1.0, 3.0, 1.0, 3.0, "3.0x"},
        {SidebarPanel::camera, "Crop Focus X", 0, 1, 0.5, 0.5, "50%"},
        {SidebarPanel::camera, "Crop Focus Y", 0, 1, 0.5, 0.5, "50%"},
        {SidebarPanel::keyboard, "Shortcut labels size", 50, 200, 100, 125, "125%"},
        {SidebarPanel::background, "Background blur", 0, 100, 0.0, 100, "100%"},
        // The padding reads where its handle stands: 10 of 0 to 35 is 28 % along the track.
        {SidebarPanel::background, "Padding", 0, 35, 0.0, 10, "28%"},
        {SidebarPanel::background, "Padding", 0, 35, 0.0, 35, "100%"},
        {SidebarPanel::background, "Padding", 0, 35, 0.0, 17.5, "50%"},
        {SidebarPanel::background, "Rounded corners", 0, 50, 0.0, 24, "24px"},
        {SidebarPanel::background, "Shadow", 0, 100, 50, 50, "50%"},
        {SidebarPanel::background, "Shadow Distance", 0, 100, 25, 25, "25"},
        {SidebarPanel::background, "Shadow Angle", 0, 360, 135, 135, "135°"},
        {SidebarPanel::background, "Shadow Blur", 0, 100, 50, 50, "50"},
        {SidebarPanel::segment, "Microphone Volume", 0, 100, std::nullopt, 80, "80%"},
        {SidebarPanel::zoom, "", 1.0, 4.0, 1.5, 2.999, "299%"},
        {SidebarPanel::zoom, "", 1.0, 4.0, 1.5, 1.15, "114%"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, because the write further down changes the model.
        SidebarEditor editor;
        // Every optional item on: click sound, hiding, focus sliders (crop zoom above 1),
        // shortcut labels, the detailed shadow controls, a selected slice and zoom frame.
        CursorSettings cursor;
        cursor.clickSound = ClickSound::mxMaster;
        cursor.hideWhenNotMoving = true;
        editor.model.document().set(&EditorStateSnapshot::cursorSettings, cursor);
        CameraSettings camera;
        camera.cropZoom = 1.05;
        editor.model.document().set(&EditorStateSnapshot::cameraSettings, camera);
        KeyboardSettings keyboard;
        keyboard.showShortcuts = true;
        editor.model.document().set(&EditorStateSnapshot::keyboardSettings, keyboard);
        editor.model.selection().selectSegment(editor.model.videoSegments()[0].id);
        // Done only for the zoom rows and after the slice is selected, so that the slice row still
        // works on the selection made just above.
        if (c.panel == SidebarPanel::zoom) {
            editor.model.selection().selectZoomKeyframe(editor.model.zoomKeyframes()[0].id);
        }
        const PanelState advanced{true};
        // The lookup needs the setup above: without the click sound or the shortcut labels, for
        // instance, the panel would have no such slider to find.
        SliderControl slider = findItem<SliderControl>(itemsOf(editor.model, c.panel, advanced), c.title);
        SCOPED_TRACE(std::string(enumToText(c.panel)) + " " + c.title);
        EXPECT_EQ(slider.minimum, c.minimum);
        EXPECT_EQ(slider.maximum, c.maximum);
        EXPECT_EQ(slider.resetValue, c.reset);
        // Writes straight through the control, without the editing layer, so neither clamping nor
        // undo steps play a part here.
        slider.write(editor.model, c.value);
        // The control is fetched again so that the value and text come from a panel built after
        // the write, as a redrawn sidebar would show them.
        slider = findItem<SliderControl>(itemsOf(editor.model, c.panel, advanced), c.title);
        // The tolerance is there because some sliders convert between their own scale and the
        // stored field, and the way there and back need not be exact to the last bit.
        EXPECT_NEAR(slider.read(editor.model), c.value, 1e-4);
        // The text is made from the value read back, not from the one in the table. For the
        // padding, 10 of 35 is 0.2857 along the track, hence 28%; for the camera's size, 55 on a
        // range of 10 to 100 is 45 of 90, hence 50%.
        EXPECT_EQ(slider.text(slider.read(editor.model)), c.text);
    }
}

// Looks at the stored fields themselves, since a slider that reads back what it wrote could still
// keep the value in the wrong unit, or in the wrong slice or zoom frame. One editor serves the
// whole test, so the writes add up.
TEST(SidebarPanels, SliderWritesReachTheirFields)
{
    SidebarEditor editor;
    // Builds the panel again for each write, because the earlier steps of this test change which
    // items exist and which slice or zoom frame they act on. The advanced state is passed
    // throughout, as the shadow angle is listed only there.
    auto write = [&](SidebarPanel panel, const std::string& title, double value) {
        findItem<SliderControl>(itemsOf(editor.model, panel, PanelState{true}), title).write(editor.model, value);
    };
    // The camera's size is stored on another scale than the slider shows: 40 on the slider becomes
    // 312.5 in the field.
    write(SidebarPanel::camera, "Size", 40);
    EXPECT_DOUBLE_EQ(editor.model.document().value().cameraSettings.size, 312.5);
    // The size slider for the labels is missing while the labels are off, so this has to come
    // before the next write.
    findItem<ToggleControl>(itemsOf(editor.model, SidebarPanel::keyboard), "Show shortcuts").write(editor.model, true);
    write(SidebarPanel::keyboard, "Shortcut labels size", 125);
    // The slider counts in percent and the field holds a factor: 125 becomes 1.25.
    EXPECT_DOUBLE_EQ(editor.model.document().value().keyboardSettings.labelScale, 1.25);
    write(SidebarPanel::background, "Shadow Angle", 200);
    EXPECT_DOUBLE_EQ(editor.model.document().value().backgroundSettings.shadow.angle, 200);
    // The second slice is chosen on purpose: a write that ignored the selection and took the first
    // slice would show up in the two checks below.
    editor.model.selection().selectSegment(editor.model.videoSegments()[1].id);
    write(SidebarPanel::segment, "Microphone Volume", 40);
    EXPECT_FLOAT_EQ(editor.model.videoSegments()[1].microphoneVolume, 0.4F);
    // The slice that is not selected keeps its full volume of 1.0.
    EXPECT_FLOAT_EQ(editor.model.videoSegments()[0].microphoneVolume, 1.0F);
    // Again the second of the frames, so that the write must follow the selection to reach it.
    editor.model.selection().selectZoomKeyframe(editor.model.zoomKeyframes()[1].id);
    write(SidebarPanel::zoom, "", 3.25);
    EXPECT_EQ(editor.model.zoomKeyframes()[1].zoomLevel, 3.25);
}

// Which items each panel shows for a state of the view model.
TEST(SidebarPanels, WhatEachPanelShows)
{
    // The setup runs on a fresh model before the panel is built. The name is printed when the
    // lists differ, and the state is the default one unless a row gives its own, as the row with
    // the advanced shadow settings open does.
    struct Case {
        std::string name;
        SidebarPanel panel;
        std::function<void(EditorViewModel&)> setUp;
        std::vector<std::string> shown;
        PanelState state{};
    };
    const auto none = [](EditorViewModel&) {};
    // The project holds no such recording or log.
    const auto without = [](bool LoadedProject::*fact) {
        // The pointer to member picks which fact to clear, so one helper serves camera, microphone
        // and keyboard. It is captured by value, since the returned function runs long after the
        // call that made it has ended.
        return [fact](EditorViewModel& m) {
            editProject(m, [fact](LoadedProject& project) { project.*fact = false; });
        };
    };
    // The whole list is compared, so order, separators and repeated or empty titles count as much
    // as the presence of an item. A new item in a panel therefore needs its place in every row
    // that shows it.
    const std::vector<Case> cases{
        {"cursor hidden", SidebarPanel::cursor,
         [](EditorViewModel& m) {
             CursorSettings s;
             // With the cursor hidden only the heading and its own switch remain; the next row has
             // the same panel with the cursor shown.
             s.isVisible = false;
             m.document().set(&EditorStateSnapshot::cursorSettings, s);
         },
         {"Cursor", "Show Cursor"}},
        {"cursor defaults", SidebarPanel::cursor, none,
         {"Cursor", "Show Cursor", "Size", "Style", "Hide Cursor if Not Moving", "Cursor Sway", "Click Bounce", "—",
          "Click Effect", "Effect Color", "Effect Size", "Effect Opacity", "Effect Duration", "Click Sound", "—",
          "Stop cursor movement at the end of the video",
          "Near the end of the video, the last mouse movement often leads to clicking \"Stop Recording,\" which you "
          "might not want to be visible.",
          ""}},
        {"no camera", SidebarPanel::camera, without(&LoadedProject::hasCameraRecording),
         {"Camera", "No camera recording in this project"}},
        {"camera following the face, none found", SidebarPanel::camera,
         [](EditorViewModel& m) {
             CameraSettings s;
             s.followsFace = true;
             // A crop zoom above 1 brings up the two focus sliders in the slider test, yet this
             // row lists neither: while the camera follows the face, the focus is not set by hand.
             s.cropZoom = 2;
             m.document().set(&EditorStateSnapshot::cameraSettings, s);
             // Ends the face search without a result, which is what puts the message about the
             // missing face into the list.
             probe(m).faceTracking().finish(std::nullopt);
         },
         {"Camera", "Hide Camera", "Position", "Drag the camera in the preview to position it anywhere", "", "Size",
          "Roundness", "Shape", "Mirror Horizontally", "Keep Face Centered", "No face found in the camera recording.",
          "Crop Zoom"}},
        {"no microphone", SidebarPanel::microphone, without(&LoadedProject::hasMicrophoneRecording),
         {"Microphone", "No microphone recording in this project"}},
        {"keyboard labels off", SidebarPanel::keyboard, none,
         {"Shortcuts", "Show shortcuts", "Show pressed shortcut labels in the video."}},
        {"no keyboard data", SidebarPanel::keyboard, without(&LoadedProject::hasKeyboardData),
         {"Shortcuts", "No keyboard data in this project"}},
        {"no slice selected", SidebarPanel::segment, none, {"Close Slice editor", "No slice selected"}},
        {"slice without microphone", SidebarPanel::segment,
         [](EditorViewModel& m) {
             // Without a microphone recording the slice panel drops its Microphone Volume slider,
             // while speed, cursor and removal stay.
             editProject(m, [](LoadedProject& project) { project.hasMicrophoneRecording = false; });
             m.selection().selectSegment(m.videoSegments()[0].id);
         },
         {"Close Slice editor", "Slice Settings", "Speed", "Hide Cursor", "—", "Remove slice"}},
        {"no zoom frame selected", SidebarPanel::zoom, none, {"Close Zoom editor", "No zoom frame selected"}},
        {"zoom frame", SidebarPanel::zoom,
         [](EditorViewModel& m) { m.selection().selectZoomKeyframe(m.zoomKeyframes()[0].id); },
         {"Close Zoom editor", "Zoom level", "How close to zoom on the cursor during this zoom phase", "",
          "Apply zoom level to all other zooms", "—", "Disable Zoom", "Delete zoom"}},
        {"colour background", SidebarPanel::background,
         [](EditorViewModel& m) {
             BackgroundSettings s;
             // A plain colour leaves out Background blur, which the image row below does list.
             s.backgroundType = BackgroundType::color;
             m.document().set(&EditorStateSnapshot::backgroundSettings, s);
         },
         {"Background", "", "Background Color", "—", "Padding", "Rounded corners", "—", "Shadow",
          "Advanced shadow settings"}},
        {"image background with a path, advanced open", SidebarPanel::background,
         [](EditorViewModel& m) {
             BackgroundSettings s;
             s.backgroundType = BackgroundType::image;
             // Nothing creates a picture at this path, and the panel still offers the image entry
             // together with Browse... and Remove image.
             s.customImagePath = "/nowhere.png";
             m.document().set(&EditorStateSnapshot::backgroundSettings, s);
         },
         {"Background", "", "Custom Image", "image", "Browse...", "Remove image", "—", "Background blur", "—",
          "Padding", "Rounded corners", "—", "Shadow", "Advanced shadow settings", "Directional shadow",
          "Shadow Distance", "Shadow Angle", "Shadow Blur"},
         PanelState{true}},
        {"animation", SidebarPanel::animation, none,
         {"Screen animation style", "", "Animation follows cursor precisely. Great for tutorials and technical content.",
          "Reset", "—", "Cursor animation style", ""}},
    };
    for (const Case& c : cases) {
        SidebarEditor editor;
        c.setUp(editor.model);
        EXPECT_EQ(names(itemsOf(editor.model, c.panel, c.state)), c.shown) << c.name;
    }
}

// Goes through the rows of tiles by title and order, then through the states that mark, disable or
// badge an item. The changes build on one editor, so the order of the blocks matters from the
// first selection on.
TEST(SidebarPanels, Tiles)
{
    SidebarEditor editor;
    // findChoice returns the row together with the tile that was asked for, so naming one tile is
    // enough to get at all its neighbours. That tile must be one that no other row of the panel
    // holds.
    auto titles = [&](SidebarPanel panel, const std::string& first) {
        std::vector<std::string> result;
        for (const Choice& choice : findChoice(editor.model, panel, first).first.choices) {
            // Tiles without a title show only a symbol, and are listed here by that.
            result.push_back(choice.title.empty() ? choice.symbol : choice.title);
        }
        return result;
    };
    EXPECT_EQ(titles(SidebarPanel::background, "Wallpaper"),
              (std::vector<std::string>{"Wallpaper", "Gradient", "Color", "Image"}));
    // The styles have a gap: there is no cursor-6, so the number in a name is not its position in
    // the row.
    EXPECT_EQ(titles(SidebarPanel::cursor, "cursor-1"),
              (std::vector<std::string>{"cursor-1", "cursor-2", "cursor-3", "cursor-4", "cursor-5", "cursor-7",
                                        "cursor-8"}));
    EXPECT_EQ(titles(SidebarPanel::cursor, "Circle"), (std::vector<std::string>{"Circle", "Ripple", "None"}));
    // None is a tile of both the click effect row and the click sound row, so the sound row is
    // looked up through a title that only it has.
    EXPECT_EQ(titles(SidebarPanel::cursor, "Magic Mouse"),
              (std::vector<std::string>{"None", "Magic Mouse", "MX Master"}));
    EXPECT_EQ(titles(SidebarPanel::camera, "Top Left"),
              (std::vector<std::string>{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
    EXPECT_EQ(titles(SidebarPanel::camera, "Square"),
              (std::vector<std::string>{"Square", "Horizontal", "Vertical", "Original"}));
    // Smooth occurs in both animation rows, which is why they are told apart by Focused and Rapid.
    EXPECT_EQ(titles(SidebarPanel::animation, "Focused"), (std::vector<std::string>{"Focused", "Smooth"}));
    EXPECT_EQ(titles(SidebarPanel::animation, "Rapid"), (std::vector<std::string>{"Smooth", "Medium", "Rapid", "None"}));
    // The speed tiles belong to a slice and are absent until one is selected.
    editor.model.selection().selectSegment(editor.model.videoSegments()[0].id);
    EXPECT_EQ(titles(SidebarPanel::segment, "1x"),
              (std::vector<std::string>{"0.5x", "0.75x", "1x", "1.2x", "1.4x", "1.6x", "1.8x", "2x", "3x", "4x", "8x",
                                        "16x", "24x"}));
    // The second member of the pair is the tile itself; a slice of the fixture runs at normal
    // speed, so 1x is the one marked.
    EXPECT_TRUE(findChoice(editor.model, SidebarPanel::segment, "1x").second.selected);
    EXPECT_EQ(findChoice(editor.model, SidebarPanel::background, "macos-1").first.choices.size(), 17U);
    EXPECT_TRUE(findChoice(editor.model, SidebarPanel::background, "macos-1").second.selected);

    // A camera dragged to a place of its own shows the badge and selects no corner.
    CameraSettings camera;
    camera.customPositionX = 0.2;
    camera.customPositionY = 0.7;
    editor.model.document().set(&EditorStateSnapshot::cameraSettings, camera);
    EXPECT_EQ(findItem<TextItem>(itemsOf(editor.model, SidebarPanel::camera), "Position").badge, "Custom");
    for (const Choice& corner : findChoice(editor.model, SidebarPanel::camera, "Top Left").first.choices) {
        EXPECT_FALSE(corner.selected) << corner.title;
    }
    // Only the slice with several slices around can be removed.
    editor.model.setVideoSegments({slice(0, 10)});
    editor.model.selection().selectSegment(editor.model.videoSegments()[0].id);
    EXPECT_FALSE(findItem<ButtonControl>(itemsOf(editor.model, SidebarPanel::segment), "Remove slice").enabled);
}

TEST(SidebarPanels, PresetRing)
{
    // A colour list as the settings hold it, and the one preset that should be marked for it, or
    // none.
    struct Case {
        std::vector<std::string> colours;
        std::optional<GradientPreset> ringed;
    };
    // A preset matches on the first two colours, whatever the case of their letters; a third
    // colour is ignored. One equal colour is not enough, as the first row shows: #FF6B6B opens the
    // sunset preset too, but #4ECDC4 does not continue it. A missing # also prevents the match,
    // and lists with fewer than two colours mark nothing.
    const Case cases[] = {
        {{"#FF6B6B", "#4ECDC4"}, std::nullopt},
        {{"#0077B6", "#90E0EF"}, GradientPreset::ocean},
        {{"#ff6b6b", "#ffd93d"}, GradientPreset::sunset},
        {{"FF6B6B", "#FFD93D"}, std::nullopt},
        {{"#FF6B6B "}, std::nullopt},
        {{"#0077B6"}, std::nullopt},
        {{}, std::nullopt},
        {{"#0077B6", "#90E0EF", "#000000"}, GradientPreset::ocean},
    };
    for (const Case& c : cases) {
        // Going through all presets also shows that no second one is marked. An empty optional
        // equals no preset, so for those rows each answer must be false.
        for (GradientPreset preset : allCases<GradientPreset>()) {
            // The message guards against the empty list, whose element 0 must not be read.
            EXPECT_EQ(isPresetRinged(c.colours, preset), c.ringed == preset)
                << enumToText(preset) << " " << (c.colours.empty() ? "" : c.colours[0]);
        }
    }
    // The fixed seed makes the draws the same on each run, so this part cannot fail by chance now
    // and then.
    std::mt19937 random(7);
    std::set<std::size_t> drawn;
    for (int i = 0; i < 2000; ++i) {
        drawn.insert(randomIndex(17, random));
    }
    // Seventeen different unsigned numbers with 16 as the largest can only be 0 to 16, so both
    // ends of the range are reached and 17 itself is not. The set is sorted, hence the last
    // element is the largest.
    EXPECT_EQ(drawn.size(), 17U);
    EXPECT_EQ(*drawn.rbegin(), 16U);
}

// A gradient needs two colours, but the stored list may hold fewer. The row still shows two
// pickers, and the one without an entry behind it must not write.
TEST(SidebarPanels, GradientPickersWithShortLists)
{
    SidebarEditor editor;
    BackgroundSettings settings;
    settings.backgroundType = BackgroundType::gradient;
    settings.customGradientColors = {"#123456"};
    editor.model.document().set(&EditorStateSnapshot::backgroundSettings, settings);
    const ColourRow row = findItem<ColourRow>(itemsOf(editor.model, SidebarPanel::background), "Background Gradient");
    // Stops the test here if a picker is missing, as the lines below index both.
    ASSERT_EQ(row.pickers.size(), 2U);
    EXPECT_TRUE(row.pickers[0].writable);
    EXPECT_FALSE(row.pickers[1].writable);
    // With no second entry to show, the picker falls back to yellow.
    EXPECT_EQ(row.pickers[1].colour, (Color{1, 1, 0}));
    // The picker that cannot write goes first; had it added its blue, the list compared below
    // would have two entries instead of one.
    editor.editing.pickColour(row.pickers[1], Color{0, 0, 1});
    editor.editing.pickColour(row.pickers[0], Color{0, 1, 0});
    EXPECT_EQ(editor.model.document().value().backgroundSettings.customGradientColors, std::vector<std::string>{"#00FF00"});
    // Editing a custom colour leaves the preset field at its default.
    EXPECT_EQ(editor.model.document().value().backgroundSettings.gradientPreset, GradientPreset::sunset);

    // Text that holds no colour: the swatch shows the default, the picker starts from black.
    settings.backgroundType = BackgroundType::color;
    settings.solidColor = "zz";
    editor.model.document().set(&EditorStateSnapshot::backgroundSettings, settings);
    const ColourControl solid =
        findItem<ColourRow>(itemsOf(editor.model, SidebarPanel::background), "Background Color").pickers[0];
    // The picker's starting colour and the swatch's fallback are separate values, so unreadable
    // text can lead to black in one and #1A1A2E in the other.
    EXPECT_EQ(solid.colour, (Color{0, 0, 0}));
    EXPECT_EQ(solid.swatchFallback.hexString(), "#1A1A2E");
}

TEST(SidebarIcons, ColumnAndSwitching)
{
    // Symbol and signal name are compared as pairs in a vector, so the order of the column from
    // top to bottom is part of the expectation.
    std::vector<std::pair<std::string, std::string>> column;
    for (const SidebarIcon& icon : sidebarIcons()) {
        column.emplace_back(icon.symbol, icon.signalName);
    }
    EXPECT_EQ(column, (std::vector<std::pair<std::string, std::string>>{
                          {"photo.fill", "background"},
                          {"cursorarrow", "cursor"},
                          {"camera.fill", "camera"},
                          {"point.topleft.down.to.point.bottomright.curvepath", "animation"},
                          {"speaker.wave.2.fill", "microphone"},
                          {"keyboard", "keyboard"}}));
    // Slices and zoom frames have panels but no icon in the column; the lookup then returns a null
    // pointer, which callers have to expect.
    EXPECT_EQ(sidebarIcon(SidebarPanel::zoom), nullptr);
    EXPECT_EQ(sidebarIcon(SidebarPanel::segment), nullptr);

    // The panel open before the click, the icon clicked, the panel open afterwards, and whether
    // the click is reported. Clicking the icon of the open panel closes it and reports nothing;
    // any other row opens the clicked panel and reports it.
    struct Case {
        std::optional<SidebarPanel> shown;
        SidebarPanel clicked;
        std::optional<SidebarPanel> after;
        bool sendsSignal;
    };
    const Case cases[] = {
        {std::nullopt, SidebarPanel::cursor, SidebarPanel::cursor, true},
        {SidebarPanel::cursor, SidebarPanel::cursor, std::nullopt, false},
        {SidebarPanel::cursor, SidebarPanel::background, SidebarPanel::background, true},
        {SidebarPanel::segment, SidebarPanel::cursor, SidebarPanel::cursor, true},
        {SidebarPanel::zoom, SidebarPanel::animation, SidebarPanel::animation, true},
    };
    for (const Case& c : cases) {
        SidebarEditor editor;
        // A slice is selected in each case so that there is a selection the click could wrongly
        // clear.
        editor.model.selection().selectSegment(editor.model.videoSegments()[0].id);
        const auto selected = editor.model.selection().segmentId();
        // Read before the panel is set, so the comparison further down covers that call as well as
        // the click.
        const auto previous = editor.model.selection().previousSidebarPanel();
        editor.model.selection().setSidebarPanel(c.shown);
        // Comes after the setup, so that only what the click itself sends is counted.
        editor.forget();
        editor.editing.openFromIcon(c.clicked);
        EXPECT_EQ(editor.model.selection().sidebarPanel(), c.after);
        EXPECT_EQ(editor.analytics.sent.size(), c.sendsSignal ? 1U : 0U);
        if (c.sendsSignal) {
            EXPECT_EQ(editor.analytics.sent[0].parameters.at("panel"), std::string(enumToText(c.clicked)));
        }
        // The click leaves the selection, the remembered panel and the undo history alone.
        EXPECT_EQ(editor.model.selection().segmentId(), selected);
        EXPECT_EQ(editor.model.selection().previousSidebarPanel(), previous);
        EXPECT_EQ(editor.undoSteps(), 0U);
        // At most one icon is highlighted, the one of the open panel. With the panel closed the
        // optional is empty and none is.
        for (const SidebarIcon& icon : sidebarIcons()) {
            EXPECT_EQ(isIconSelected(icon.panel, editor.model.selection().sidebarPanel()), icon.panel == c.after);
        }
    }

    // Icons of what the project lacks do nothing.
    SidebarEditor editor;
    // Clears the three facts on which the camera, microphone and keyboard icons depend.
    editProject(editor.model, [](LoadedProject& project) {
        project.hasCameraRecording = false;
        project.hasMicrophoneRecording = false;
        project.hasKeyboardData = false;
    });
    for (SidebarPanel panel : {SidebarPanel::camera, SidebarPanel::microphone, SidebarPanel::keyboard}) {
        // The pointer can be used directly, because these three panels are in the column checked
        // above.
        EXPECT_TRUE(sidebarIcon(panel)->isDisabled(editor.model));
        editor.editing.openFromIcon(panel);
        // The panel stays the one a new editor starts with, since the click on a disabled icon is
        // dropped.
        EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::background);
    }
    EXPECT_TRUE(editor.analytics.sent.empty());
}

} // namespace
} // namespace tavren::test
