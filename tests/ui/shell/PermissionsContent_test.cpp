#include "ui/shell/PermissionsContent.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(PermissionsContent, RowsAndFooterFollowTheFlags)
{
    const struct {
        PermissionFlags flags;
        std::array<bool, 4> granted;
        bool showsContinue;
    } cases[] = {
        {{}, {false, false, false, false}, false},
        {{false, true, true, true}, {false, true, true, true}, false},   // the others cannot continue
        {{true, false, false, false}, {true, false, false, false}, true},
        {{true, true, true, true}, {true, true, true, true}, true},
        {{false, false, true, false}, {false, false, true, false}, false},
    };
    for (const auto& c : cases) {
        const auto content = PermissionsContent::forFlags(c.flags);
        ASSERT_EQ(content.rows.size(), 4u);
        for (std::size_t index = 0; index < 4; ++index) {
            EXPECT_EQ(content.rows[index].isGranted, c.granted[index]) << "row " << index;
        }
        EXPECT_EQ(content.showsContinue, c.showsContinue);
    }
}

TEST(PermissionsContent, RowsCarryTheirTextsInOrder)
{
    const auto rows = PermissionsContent::forFlags({}).rows;
    const std::vector<PermissionRowContent> expected = {
        {PermissionKind::screenRecording, "rectangle.dashed.badge.record", "Screen Recording",
         "Required to capture your screen", false},
        {PermissionKind::microphone, "mic.fill", "Microphone", "Optional. Records your voice.", false},
        {PermissionKind::camera, "video.fill", "Camera", "Optional. Records a camera overlay.", false},
        {PermissionKind::accessibility, "hand.point.up.left.fill", "Accessibility",
         "Optional. Enables global shortcuts and an editable cursor.", false},
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace tavren
