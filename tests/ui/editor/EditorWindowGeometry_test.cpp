/*
 * Table tests for two pure functions: one fits a wanted window frame into a screen's free area,
 * the other makes the window title from a project folder. Each row is checked on its own and names
 * itself on failure.
 */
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
    // Narrow screen: 1500 is cut to the 1200 free, the height of 1000 stays, and centring gives y
    // = (1920 - 1000) / 2 = 460. The area's own origin is added, hence x = 1920.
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

TEST(EditorWindowGeometry, TitleNamesTheOpenProjectBeforeTheApplication)
{
    struct Case {
        std::optional<std::filesystem::path> folder;
        QString title;
    };
    // A trailing slash doesn't hide the folder's name, and a path without a name, such as the
    // root, counts as no project.
    const Case cases[] = {
        {std::nullopt, "Tavren"},
        {"/home/me/Tavren Projects/recording-1734443700000.tavren", "recording-1734443700000 \u2014 Tavren"},
        {"/home/me/Demo.tavren/", "Demo \u2014 Tavren"},
        {"/home/me/Old Project", "Old Project \u2014 Tavren"},
        {"/home/me/Caf\u00e9.tavren", QString::fromUtf8("Caf\u00e9 \u2014 Tavren")},
        {"/", "Tavren"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editorWindowTitle(c.folder), c.title) << (c.folder ? c.folder->string() : "none");
    }
}

} // namespace
} // namespace tavren
