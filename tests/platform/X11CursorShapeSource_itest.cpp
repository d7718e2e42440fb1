/*
 * Puts a real window under the pointer of a running X display and checks the name, size, pixels
 * and hotspot the source reports, then that a changed cursor is noticed. It needs xdotool and a
 * running event loop, because the window's cursor reaches the server through Qt.
 */
#include "platform/x11/X11CursorShapeSource.h"
#include "support/XdoTool.h"

#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tavren;
using namespace tavren::test;

TEST(X11CursorShapeSource, ReportsTheNameAndPictureOfTheCursorUnderThePointer)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.setCursor(Qt::IBeamCursor);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    // The middle of the window, which spans 100 to 400 across and 100 to 300 down.
    xdotool({"mousemove", "--sync", "250", "200"});
    runEventLoopFor(200);

    X11CursorShapeSource source;
    std::optional<CursorImage> cursor;
    waitUntil([&] {
        cursor = source.currentCursor();
        return cursor && !cursor->name.empty();
    });
    ASSERT_TRUE(cursor);
    // The name depends on the cursor theme, so several spellings are accepted.
    EXPECT_TRUE(cursor->name == "xterm" || cursor->name == "text" || cursor->name == "ibeam") << cursor->name;
    EXPECT_GT(cursor->width, 0);
    EXPECT_GT(cursor->height, 0);
    // One element per pixel, with no row padding.
    EXPECT_EQ(cursor->pixels.size(), static_cast<std::size_t>(cursor->width * cursor->height));
    EXPECT_LT(cursor->hotspotX, cursor->width);
    EXPECT_LT(cursor->hotspotY, cursor->height);

    window.setCursor(Qt::PointingHandCursor);
    EXPECT_TRUE(waitUntil([&] {
        cursor = source.currentCursor();
        return cursor && cursor->name != "xterm" && cursor->name != "text";
    }));
    EXPECT_TRUE(cursor->name == "pointing_hand" || cursor->name == "hand2" || cursor->name == "pointer")
        << cursor->name;
}
