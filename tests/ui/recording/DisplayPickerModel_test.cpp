// The display list's faces and texts.
#include "ui/recording/DisplayPickerModel.h"

#include <gtest/gtest.h>

using namespace tavren;

// An absent list means still loading and an empty one means nothing to show; a chosen id changes
// neither face.
TEST(DisplayPickerModel, FacesNamesSizesAndTheMark)
{
    // The second display starts at x 1920, yet its text shows only width and height, so position
    // stays out of the label.
    const std::vector<ShareableDisplay> two{{69, "HDMI-1", {0, 0, 1920, 1080}, 60}, {2, "DP-2", {1920, 0, 2560, 1440}, 0}};
    using Face = DisplayPickerContent::Face;
    struct Case {
        const char* name;
        std::optional<std::vector<ShareableDisplay>> displays;
        std::optional<std::uint32_t> selected;
        DisplayPickerContent expected;
    };
    // The id 7 matches neither display, so no row is marked and the main one does not take the
    // mark instead.
    const Case cases[] = {
        {"loading", std::nullopt, 69, {Face::loading, {}}},
        {"none, or the load failed", std::vector<ShareableDisplay>{}, 69, {Face::empty, {}}},
        {"the main display chosen", two, 69,
         {Face::list, {{69, "Main Display", "1920 \u00d7 1080", true}, {2, "Display 2", "2560 \u00d7 1440", false}}}},
        {"nothing chosen", two, std::nullopt,
         {Face::list, {{69, "Main Display", "1920 \u00d7 1080", false}, {2, "Display 2", "2560 \u00d7 1440", false}}}},
        {"a display no longer there chosen", two, 7,
         {Face::list, {{69, "Main Display", "1920 \u00d7 1080", false}, {2, "Display 2", "2560 \u00d7 1440", false}}}},
    };
    for (const Case& c : cases) {
        // The 69 passed here names the main display, separately from the chosen one.
        EXPECT_EQ(displayPickerContent(c.displays, 69, c.selected), c.expected) << c.name;
    }
}
