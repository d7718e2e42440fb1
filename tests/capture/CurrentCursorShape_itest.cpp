/*
 * Sets Qt cursors on a real window under the pointer and checks that the shape read back from the
 * X server, through the environment's cursor theme, is the matching type.
 */
#include "capture/CurrentCursorShape.h"
#include "platform/x11/ThemeCursors.h"
#include "platform/x11/X11CursorShapeSource.h"
#include "support/XdoTool.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

TEST(CurrentCursorShapeOnX11, TheShapeUnderThePointerFollowsTheWindowsCursor)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    // The centre of the window, which spans 100 to 400 across and 100 to 300 down.
    xdotool({"mousemove", "--sync", "250", "200"});
    X11CursorShapeSource source;
    CurrentCursorShape shape(source, std::make_shared<const CursorTypeDetector>(
                                         std::make_shared<const ThemeSystemCursors>(ThemeSystemCursors::fromEnvironment())));
    const std::pair<Qt::CursorShape, CursorType> cases[] = {
        {Qt::IBeamCursor, CursorType::iBeam},
        {Qt::PointingHandCursor, CursorType::pointingHand},
        {Qt::SizeHorCursor, CursorType::resizeLeftRight},
        {Qt::ArrowCursor, CursorType::arrow},
    };
    for (const auto& [qtShape, expected] : cases) {
        window.setCursor(qtShape);
        // Polled, since the new cursor reaches the X server some time after setCursor returns. The
        // init-capture copies the structured binding into the lambda.
        EXPECT_TRUE(waitUntil([&, expected = expected] { return shape.detect() == expected; }))
            << static_cast<int>(expected) << " seen as " << static_cast<int>(shape.detect());
    }
}
