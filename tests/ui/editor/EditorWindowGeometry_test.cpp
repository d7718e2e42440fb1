#include "ui/editor/EditorWindowGeometry.h"

#include <gtest/gtest.h>

namespace tavren {
namespace {

TEST(EditorWindowGeometry, NewWindowShrinksToTheFreeAreaOnlyWhereItDoesNotFitAndIsCentred)
{
    struct Case {
        const char* label;
        QRect frame;
        std::optional<QRect> area;
        QRect expected;
    };
    const Case cases[] = {
        {"large screen keeps 1500 x 1000", {0, 0, 1500, 1000}, QRect(0, 0, 2560, 1440), {530, 220, 1500, 1000}},
        {"short screen: height only", {0, 0, 1500, 1000}, QRect(0, 30, 1920, 1050), {210, 55, 1500, 1000}},
        {"small screen: both sides", {0, 0, 1500, 1000}, QRect(0, 28, 1280, 772), {0, 28, 1280, 772}},
        {"narrow screen: width only", {100, 100, 1500, 1000}, QRect(1920, 0, 1200, 1920), {1920, 460, 1200, 1000}},
        {"no screen: unchanged", {40, 50, 1500, 1000}, std::nullopt, {40, 50, 1500, 1000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitWindowToScreen(c.frame, c.area), c.expected) << c.label;
    }
}

} // namespace
} // namespace tavren
