/*
 * Checks the toolbar's view data without creating a widget. Plain inputs, an optional aspect ratio
 * or a pair of flags, go into free functions, and the returned faces, rows and looks are compared
 * with literal tables. The tests share no state, so their order does not matter.
 */
#include "ui/editor/toolbar/ToolbarModel.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(ToolbarModel, AspectRatioButtonShowsTheRatioOrTheNeutralFace)
{
    struct Case {
        std::optional<OutputAspectRatio> ratio;
        AspectRatioButtonFace face;
    };
    // No ratio and the automatic ratio share the label "Auto" but differ in icon, so the two cases
    // must stay distinct.
    const Case cases[] = {
        {std::nullopt, {"rectangle.ratio.16.to.9", "Auto"}},
        {OutputAspectRatio::automatic, {"aspectratio", "Auto"}},
        {OutputAspectRatio::wide16x9, {"rectangle.ratio.16.to.9", "Wide 16:9"}},
        {OutputAspectRatio::square1x1, {"square", "Square 1:1"}},
        {OutputAspectRatio::classic4x3, {"rectangle.ratio.4.to.3", "Classic 4:3"}},
        {OutputAspectRatio::vertical9x16, {"rectangle.portrait.ratio.9.to.16", "Vertical 9:16"}},
        {OutputAspectRatio::tall3x4, {"rectangle.portrait.ratio.3.to.4", "Tall 3:4"}},
        {OutputAspectRatio::portrait4x5, {"rectangle.portrait", "Portrait 4:5"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aspectRatioButtonFace(c.ratio), c.face) << c.face.label;
    }
}

TEST(ToolbarModel, ListHasEveryRatioInOrderWithTheCurrentOneChecked)
{
    EXPECT_TRUE(aspectRatioRows(std::nullopt).empty()) << "no project: an empty list";
    const std::vector<AspectRatioRow> rows = aspectRatioRows(OutputAspectRatio::square1x1);
    // A fatal assertion, because the loop below indexes the seven labels by row number and would
    // read past their end if more rows came back.
    ASSERT_EQ(rows.size(), 7U);
    const char* labels[] = {"Auto", "Wide 16:9", "Square 1:1", "Classic 4:3", "Vertical 9:16", "Tall 3:4", "Portrait 4:5"};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].label, labels[index]);
        // Square 1:1, passed in above, sits at index 2, so that row alone is selected and has the
        // filled checkmark.
        EXPECT_EQ(rows[index].selected, index == 2);
        EXPECT_EQ(rows[index].icon, index == 2 ? "checkmark.circle.fill" : "circle");
    }
}

TEST(ToolbarModel, HistoryButtonsStayDimAndInertWhileUnavailable)
{
    struct Case {
        bool available;
        bool hovered;
        HistoryButtonLook look;
    };
    // Hovering changes the look only when the button is available: both unavailable rows expect
    // 0.3 and two false flags.
    const Case cases[] = {
        {false, false, {0.3, false, false}},
        {false, true, {0.3, false, false}},
        {true, false, {0.7, false, false}},
        {true, true, {1.0, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(historyButtonLook(c.available, c.hovered), c.look) << c.available << c.hovered;
    }
}

} // namespace
} // namespace tavren
