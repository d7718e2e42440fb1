/*
 * Checks what the permissions window is to say, without building a window.
 * PermissionsContent::forFlags turns a set of flags into four rows and a Continue flag; the tests
 * compare those with tables and then search the texts for words that don't belong on this desktop.
 * The calls are independent of each other, so the tests need no fixture.
 */
#include "ui/shell/PermissionsContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavren {
namespace {

TEST(PermissionsContent, RowsAndFooterFollowTheFlags)
{
    // Flags and granted marks both run in row order, screen recording first. With only the third
    // flag set, the third row is granted but Continue stays away, since the first flag alone
    // decides it.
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
        // Fatal on purpose: the loop below indexes four rows and would read past the end of a
        // shorter list.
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
    // Each last value is isGranted, false because no flag is set. Comparing whole vectors checks
    // order as well as texts.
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

// The window speaks of this desktop: there is no settings application in which screen
// recording is allowed, only an X11 session to run in.
TEST(PermissionsContent, TextsSayWhatALinuxUserMustDo)
{
    const auto content = PermissionsContent::forFlags({});
    std::vector<std::string> texts{PermissionsContent::explanation, PermissionsContent::instruction};
    for (const auto& row : content.rows) {
        texts.push_back(row.description);
    }
    for (const std::string& text : texts) {
        for (const char* foreign : {"System Settings", "System Preferences", "Privacy & Security"}) {
            EXPECT_EQ(text.find(foreign), std::string::npos) << text;
        }
    }
    EXPECT_NE(std::string(PermissionsContent::instruction).find("X11 session"), std::string::npos);
}

} // namespace
} // namespace tavren
