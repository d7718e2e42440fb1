/*
 * Follows one pointer log, sideways movement with a click on the way, through an export project
 * and compares the resulting tilt and scale under each combination of the two settings.
 */
#include "export/ExportPointerLayer.h"

#include "export/ExportProjectFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavren;
using namespace tavren::testing;

TEST(PointerLean, TiltsAndBouncesOnlyWhenItsSettingIsOn)
{
    // Sideways at 100 points per second over the 1000-point-wide area, with a click on the way.
    std::vector<CursorEvent> events;
    for (int i = 0; i <= 200; ++i) {
        events.push_back(pointerEvent(i * 0.01, 500 + i, 300));
    }
    events.push_back(click(1.005, 600.5, 300));
    // The click was added after the last move, at 2 s; sorting puts it back between the moves at
    // 1.00 and 1.01 s.
    std::ranges::sort(events, {}, &CursorEvent::timestamp);

    struct Case {
        bool sway;
        bool bounce;
        double tilt;
        double scale;
    };
    const Case cases[] = {
        {false, false, 0, 1},
        {true, false, 1.5, 1},   // 15° per width per second
        {false, true, 0, 0.75},  // deepest 100 ms after the click
        {true, true, 1.5, 0.75},
    };
    for (const Case& c : cases) {
        ExportProject project = exportProject(events);
        project.changeEdits([&](EditorStateSnapshot& edits) {
            edits.cursorSettings.cursorSway = c.sway;
            edits.cursorSettings.clickBounce = c.bounce;
        });
        // The click is 100 ms old here; 100 of 1000 points per second is 0.1 widths, times 15°
        // gives 1.5°.
        const PointerLean lean = pointerLean(project, 1.105);
        EXPECT_NEAR(lean.tilt, c.tilt, 1e-6) << c.sway << c.bounce;
        EXPECT_NEAR(lean.scale, c.scale, 1e-9) << c.sway << c.bounce;
    }
}
