// The shortcut label needs fonts, so these frames are composed under a GUI application.
#include "export/ExportProjectFixtures.h"

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::testing;

namespace {

KeyboardEvent commandKey(double time, const char* characters)
{
    KeyboardEvent event;
    event.timestamp = time;
    event.keyCode = 1;
    event.charactersIgnoringModifiers = characters;
    event.modifiers.command = true;
    return event;
}

std::shared_ptr<const KeyboardData> shortcutLog(std::vector<KeyboardEvent> events)
{
    return std::make_shared<const KeyboardData>(KeyboardData{KeyboardData::currentVersion, Date{700000000}, std::move(events)});
}

// Pixels of the pill's black inside the bottom tenth of the frame's middle third.
int blackPixelsNearTheBottom(const QImage& frame)
{
    int count = 0;
    for (int y = frame.height() * 9 / 10; y < frame.height(); ++y) {
        for (int x = frame.width() / 3; x < frame.width() * 2 / 3; ++x) {
            count += frame.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(ComposeFrameLabel, ShowsTheLatestActiveShortcutOnly)
{
    ExportProject project = exportProject();
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.keyboardSettings.showShortcuts = true;
    });
    project.keyboardData = shortcutLog({commandKey(1.0, "s")});
    ExportRun one(project);
    const QImage labelled = one.compose(45); // 1.5 s: still shown
    EXPECT_GT(blackPixelsNearTheBottom(labelled), 200);
    EXPECT_EQ(blackPixelsNearTheBottom(one.compose(90)), 0); // 3 s: gone

    // Two presses active: the frame shows the later one's label exactly as it shows alone,
    // and that (longer) label is clearly not the earlier one's.
    project.keyboardData = shortcutLog({commandKey(1.2, "wwwwwwww")});
    const QImage laterAlone = ExportRun(project).compose(45);
    project.keyboardData = shortcutLog({commandKey(1.0, "s"), commandKey(1.2, "wwwwwwww")});
    const QImage both = ExportRun(project).compose(45);
    const int bottom = both.height() * 9 / 10;
    EXPECT_EQ(both.copy(0, bottom, both.width(), both.height() - bottom),
              laterAlone.copy(0, bottom, laterAlone.width(), laterAlone.height() - bottom));
    EXPECT_GT(blackPixelsNearTheBottom(laterAlone), blackPixelsNearTheBottom(labelled) * 13 / 10);
}

TEST(ComposeFrameLabel, NoLogOrLabelsOffDrawNoLabelAndTheFrameSucceeds)
{
    ExportProject project = exportProject();
    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.keyboardSettings.showShortcuts = true;
    });
    ExportRun withoutLog(project);
    EXPECT_EQ(blackPixelsNearTheBottom(withoutLog.compose(45)), 0);

    project.changeEdits([&](EditorStateSnapshot& edits) {
        edits.keyboardSettings.showShortcuts = false;
    });
    project.keyboardData = shortcutLog({commandKey(1.0, "s")});
    ExportRun off(project);
    EXPECT_EQ(blackPixelsNearTheBottom(off.compose(45)), 0);
}
