/*
 * Checks the geometry of the two floating recording surfaces without opening a window. Each layout
 * function gets measured text widths and returns rectangles, so the tests rebuild the row widths
 * by adding up paddings, gaps and buttons. Both panels have a least width: a shorter row is
 * centred in it, a longer one widens the panel.
 */
#include "ui/recording/ControlBarLayout.h"
#include "ui/recording/RecordingControlsLayout.h"

#include <gtest/gtest.h>

using namespace tavren;

// Device texts are held between a least and a most width: the camera's between 70 and 150, the
// microphone's between 100 and 170. With an icon of 16 and texts of 60, 90 and 80, the two become
// 70 and 100 and the row adds up to 690.
TEST(ControlBarLayout, NaturalWidthCentredInAtLeast580)
{
    struct Case {
        const char* name;
        double icon;
        DeviceTextWidths texts;
        double cameraText;     // the room the camera's text gets
        double microphoneText; // and the microphone's
        double barWidth;
        double panelWidth;
    };
    // 12 + 44 + 8+1+8 + 3*56+2*2 + 8+1+8 + (26+i+c) + 20 + (26+i+m) + 20 + (26+i+t) + 12
    const Case cases[] = {
        {"narrower than the panel", 0, {0, 0, 0}, 70, 100, 12 + 44 + 17 + 172 + 17 + 96 + 20 + 126 + 20 + 26 + 12, 580},
        {"wider than the panel", 16, {60, 90, 80}, 70, 100, 12 + 44 + 17 + 172 + 17 + 112 + 20 + 142 + 20 + 122 + 12, 690},
        // "No camera" is wider than the least room: it gets its whole width, not an ellipsis.
        {"a camera text wider than the least", 16, {76, 90, 80}, 76, 100,
         12 + 44 + 17 + 172 + 17 + 118 + 20 + 142 + 20 + 122 + 12, 696},
        {"long device names stop at the most", 16, {400, 400, 80}, 150, 170,
         12 + 44 + 17 + 172 + 17 + 192 + 20 + 212 + 20 + 122 + 12, 840},
    };
    for (const Case& c : cases) {
        const auto layout = controlBarLayout(c.icon, c.texts);
        EXPECT_DOUBLE_EQ(layout.bar.width, c.barWidth) << c.name;
        EXPECT_DOUBLE_EQ(layout.panel.width, c.panelWidth) << c.name;
        EXPECT_DOUBLE_EQ(layout.camera.width, 26 + c.icon + c.cameraText) << c.name;
        EXPECT_DOUBLE_EQ(layout.microphone.width, 26 + c.icon + c.microphoneText) << c.name;
        // The first case adds up to 562, so the bar starts (580 - 562) / 2 = 9 from the panel's
        // left edge; from 580 upwards the offset is 0.
        EXPECT_DOUBLE_EQ(layout.bar.x, (c.panelWidth - c.barWidth) / 2) << c.name;
        EXPECT_DOUBLE_EQ(layout.close.x, layout.bar.x + 12) << c.name;
        EXPECT_DOUBLE_EQ(layout.systemAudio.maxX(), layout.bar.maxX() - 12) << c.name;
        EXPECT_DOUBLE_EQ(layout.sources[1].x - layout.sources[0].maxX(), 2) << c.name;
        for (const Rect& r : {layout.close, layout.sources[0], layout.camera, layout.dividers[1]}) {
            EXPECT_DOUBLE_EQ(r.y + r.height / 2, 33) << c.name; // centred in 66
        }
        // The level track lies inside the microphone's button, 5 above its bottom edge and 10
        // narrower than it.
        EXPECT_DOUBLE_EQ(layout.levelTrack.maxY(), layout.microphone.maxY() - 5) << c.name;
        EXPECT_DOUBLE_EQ(layout.levelTrack.width, layout.microphone.width - 10) << c.name;
    }
}

// The fixed parts add up to 215, so texts of 40 and 45 make a bar of 300, which leaves 5 on each
// side of the 310 panel.
TEST(RecordingControlsLayout, RowAtTheBottomWarningAbove)
{
    // 14 + 26 + 10 + 8+4+s + 10 + t + 14 + 1 + 14 + 3*24 + 2*14 + 14
    const auto plain = recordingControlsLayout(false, 40, 45);
    EXPECT_DOUBLE_EQ(plain.bar.width, 215 + 40 + 45);
    EXPECT_EQ(plain.panel, (Size{310, 44}));
    EXPECT_DOUBLE_EQ(plain.bar.x, 5);
    EXPECT_EQ(plain.stop, (Rect{5 + 14, 9, 26, 26}));
    EXPECT_EQ(plain.remove, (Rect{5 + 300 - 14 - 24, 10, 24, 24}));
    EXPECT_EQ(plain.warning, Rect{});

    const auto warned = recordingControlsLayout(true, 40, 45);
    // The 130 is 80 for the warning, a gap of 6 and the 44 of the row, so everything in the row
    // moves down by 86.
    EXPECT_EQ(warned.panel, (Size{310, 130}));
    EXPECT_EQ(warned.bar, (Rect{5, 86, 300, 44}));
    EXPECT_EQ(warned.stop.y, plain.stop.y + 86);
    EXPECT_EQ(warned.warning, (Rect{0, 0, 310, 80}));

    // Past an hour the clock needs more room: the panel widens rather than cutting the row.
    const auto wide = recordingControlsLayout(false, 40, 70);
    EXPECT_DOUBLE_EQ(wide.panel.width, 325);
    EXPECT_DOUBLE_EQ(wide.bar.x, 0);
}
