// The selection and timeline view state: every real change reaches the editor's views as the
// field and group they listen for, and a write that changes nothing wakes nobody.

#include "EditorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

using Field = EditorViewModel::Field;

// Which group signal announced which field, in order.
struct Announced {
    // Entries are only ever appended, so a size check after a second write counts both writes
    // together.
    std::vector<std::pair<std::string, Field>> heard;

    explicit Announced(EditorViewModel& model)
    {
        const std::pair<void (EditorViewModel::*)(Field), const char*> groups[] = {
            {&EditorViewModel::projectChanged, "project"},   {&EditorViewModel::slicesChanged, "slices"},
            {&EditorViewModel::zoomChanged, "zoom"},         {&EditorViewModel::sidebarChanged, "sidebar"},
            {&EditorViewModel::playbackChanged, "playback"}, {&EditorViewModel::playheadChanged, "playhead"},
        };
        for (const auto& [signal, group] : groups) {
            // The connection has no context object and captures `this`, so an Announced must stay
            // where it was built for as long as the model can emit. `group = group` copies the
            // pointer to the literal, since the table itself is gone once the constructor returns.
            QObject::connect(&model, signal, [this, group = group](Field field) { heard.emplace_back(group, field); });
        }
    }
};

TEST(EditorSelection, EachRealChangeIsAnnouncedOnceAsTheFieldItsViewsListenFor)
{
    VideoSegment held;
    held.id = Uuid::random();
    held.endTime = 4;
    struct Case {
        const char* name;
        std::function<void(EditorSelection&)> change;
        const char* group;
        Field field;
    };
    // Made once and captured by copy, as `held` is: an id drawn inside the lambda would differ on
    // each call, and the repeated write would be a real change.
    const Uuid id = Uuid::random();
    const Case cases[] = {
        {"slice", [id](EditorSelection& s) { s.setSegmentId(id); }, "slices", Field::selectedSegmentId},
        {"zoom frame", [id](EditorSelection& s) { s.setZoomKeyframeId(id); }, "zoom", Field::selectedZoomKeyframeId},
        {"panel", [](EditorSelection& s) { s.setSidebarPanel(SidebarPanel::cursor); }, "sidebar",
         Field::selectedSidebarPanel},
        {"panel before", [](EditorSelection& s) { s.setPreviousSidebarPanel(SidebarPanel::camera); }, "sidebar",
         Field::previousSidebarPanel},
        {"slice mode", [](EditorSelection& s) { s.setIsSliceModeEnabled(true); }, "slices", Field::isSliceModeEnabled},
        {"visible span", [](EditorSelection& s) { s.setTimelineVisibleSeconds(5); }, "playback",
         Field::timelineVisibleSeconds},
        {"slices before a drag", [held](EditorSelection& s) { s.setSegmentsBeforeResize(std::vector{held}); }, "slices",
         Field::segmentsBeforeResize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case keeps one case's writes out of the next. The first write
        // must differ from the default value, or nothing would be announced.
        Editor editor;
        const Announced announced(editor.model);
        c.change(editor.model.selection());
        // Comparing the whole list also catches a second signal, in the same group or another.
        EXPECT_EQ(announced.heard, (std::vector<std::pair<std::string, Field>>{{c.group, c.field}}));
        c.change(editor.model.selection());
        EXPECT_EQ(announced.heard.size(), 1U) << "the same value again is no change";
    }

    // Not a number is never equal to itself: each write of it is a change.
    Editor editor;
    const Announced announced(editor.model);
    editor.model.selection().setTimelineVisibleSeconds(NAN);
    editor.model.selection().setTimelineVisibleSeconds(NAN);
    EXPECT_EQ(announced.heard.size(), 2U);
}

TEST(EditorSelection, SelectingOneKindDropsTheOtherAndRemembersThePanelBeforeEither)
{
    // No view model is involved here: the selection keeps these rules by itself.
    EditorSelection selection;
    const Uuid slice = Uuid::random();
    const Uuid frame = Uuid::random();
    // The camera panel is the one to return to. Selecting the slice remembers it, and selecting
    // the zoom frame straight after must not overwrite it with the slice panel.
    selection.setSidebarPanel(SidebarPanel::camera);
    selection.selectSegment(slice);
    selection.selectZoomKeyframe(frame);
    EXPECT_EQ(selection.segmentId(), std::nullopt);
    EXPECT_EQ(selection.zoomKeyframeId(), frame);
    EXPECT_EQ(selection.sidebarPanel(), SidebarPanel::zoom);
    EXPECT_EQ(selection.previousSidebarPanel(), SidebarPanel::camera) << "not the slice panel in between";

    selection.leavePanel(SidebarPanel::segment); // not shown: nothing happens
    EXPECT_EQ(selection.sidebarPanel(), SidebarPanel::zoom);
    // The zoom panel is the one shown, so leaving it goes back to the remembered camera panel.
    selection.leavePanel(SidebarPanel::zoom);
    EXPECT_EQ(selection.sidebarPanel(), SidebarPanel::camera);

    // With no panel remembered, going back shows the background panel.
    selection.setPreviousSidebarPanel(std::nullopt);
    selection.showPreviousPanel();
    EXPECT_EQ(selection.sidebarPanel(), SidebarPanel::background);
}

} // namespace
} // namespace tavren::test
