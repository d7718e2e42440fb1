/*
 * Compares currentScreenLayout with what Qt reports for the same display; the primary screen has
 * to come first in the list, and a QGuiApplication must already exist when the test runs.
 */
#include "platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace tavren;

TEST(ScreenLayout, DescribesTheXServersScreensWithTheirOutputs)
{
    const ScreenLayout layout = currentScreenLayout();
    ASSERT_EQ(layout.screens.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    ASSERT_FALSE(layout.screens.empty());
    const Screen& primary = layout.screens.front();
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(primary.name, QGuiApplication::primaryScreen()->name().toStdString());
    // The primary screen's bottom edge is y = 0 in bottom-left coordinates.
    EXPECT_EQ(primary.frame, (Rect{double(geometry.x()), 0, double(geometry.width()), double(geometry.height())}));
    ASSERT_TRUE(primary.displayNumber.has_value());
    // The numbers themselves depend on the server, so they are only required to be there and not
    // zero.
    EXPECT_NE(*primary.displayNumber, 0u);
    EXPECT_NE(layout.mainDisplayID, 0u);
}
