/*
 * Checks two halves of the menus: which commands are enabled in a given situation, and what the
 * main menus contain. Enabling is a pure question of a command and a context of flags, so the
 * tests build contexts by hand and need no window or running recording. The layout tests compare
 * whole lists of items, so order, titles, shortcuts and separators all count.
 */
#include "ui/shell/MenuLayout.h"
#include "ui/shell/MenuValidation.h"

#include <gtest/gtest.h>

#include <map>

namespace tavren {
namespace {

TEST(MenuValidation, BusyStatesDisableWhatWouldStartOrOpenSomething)
{
    // The numeric values serve as column indexes into the rows below, so a new state needs an
    // entry in the map and one more column in every row, in the same position.
    enum State { idle, countingDown, starting, capturing, stopping, capturingAndStopping };
    // Flags that are not named keep their defaults, so the empty context is the idle one. The
    // named ones have to follow the order in which the struct declares them.
    const std::map<State, MenuContext> states = {
        {idle, {}},
        {countingDown, {.isCountingDown = true}},
        {starting, {.isStarting = true}},
        {capturing, {.isCapturing = true}},
        {stopping, {.isStoppingRecording = true}},
        {capturingAndStopping, {.isCapturing = true, .isStoppingRecording = true}},
    };
    // Rows: command; columns: the states above, in order.
    const struct {
        MenuCommand command;
        std::array<bool, 6> enabled;
    } rows[] = {
        {MenuCommand::stopRecording, {false, false, false, true, false, false}},
        {MenuCommand::newRecording, {true, false, false, false, false, false}},
        {MenuCommand::openProject, {true, false, false, false, false, false}},
        {MenuCommand::openLastProject, {true, false, false, false, false, false}},
        {MenuCommand::settings, {true, true, true, true, true, true}},
        {MenuCommand::quit, {true, true, true, true, true, true}},
        {MenuCommand::undo, {true, true, true, true, true, true}},
    };
    for (const auto& row : rows) {
        for (const auto& [state, context] : states) {
            // The column comes from the state's value and not from a running count, so the map's
            // iteration order does not matter.
            EXPECT_EQ(isMenuCommandEnabled(row.command, context), row.enabled[std::size_t(state)])
                << "command " << int(row.command) << " in state " << int(state);
        }
    }
    // "Stop Recording" also waits while the start is still under way.
    EXPECT_FALSE(isMenuCommandEnabled(MenuCommand::stopRecording, {.isCapturing = true, .isStarting = true}));
}

TEST(MenuValidation, ExportNeedsTheLoadedEditorInFrontAndNothingBusy)
{
    // The first row meets every condition, and each later row breaks just one of them, so a
    // failure points to the condition that was not honoured.
    const struct {
        MenuContext context;
        bool enabled;
    } cases[] = {
        {{.editorIsKeyWindow = true, .projectIsLoaded = true}, true},
        {{.editorIsKeyWindow = false, .projectIsLoaded = true}, false},   // settings in front
        {{.editorIsKeyWindow = true, .projectIsLoaded = false}, false},   // still loading
        {{.isCapturing = true, .editorIsKeyWindow = true, .projectIsLoaded = true}, false},
        {{.isCountingDown = true, .editorIsKeyWindow = true, .projectIsLoaded = true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isMenuCommandEnabled(MenuCommand::exportProject, c.context), c.enabled);
    }
}

TEST(MenuLayout, MainMenusAreTheApplicationFileAndEditMenusOnly)
{
    const auto menus = mainMenus();
    // The menus are read by index from here on, so a wrong count must end the test.
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[1].title, "File");
    EXPECT_EQ(menus[2].title, "Edit");
    const auto file = menus[1].items;
    // Separators are items as well, so a missing or additional one makes the comparison fail.
    const std::vector<MenuItem> expected = {
        {MenuCommand::newRecording, "New Recording", "Ctrl+Shift+N"},
        {MenuCommand::openProject, "Open Project...", "Ctrl+O"},
        {MenuCommand::openLastProject, "Open Last Project", "Ctrl+Shift+O"},
        MenuItem::separator(),
        {MenuCommand::exportProject, "Export...", "Ctrl+E"},
        MenuItem::separator(),
        {MenuCommand::closeWindow, "Close Window", "Ctrl+W"},
    };
    EXPECT_EQ(file, expected);
    // No Minimize (Ctrl+M) and no Hide (Ctrl+H): the window manager minimises, and Linux
    // desktops hide no whole application; those keys mean other things there. No web site
    // or feedback link either: none ships, and the items opened dead addresses.
    const std::vector<MenuItem> application = {
        {MenuCommand::about, "About Tavren", ""},
        MenuItem::separator(),
        {MenuCommand::checkForUpdates, "Check for updates...", ""},
        {MenuCommand::whatsNew, "What's new in this version?", ""},
        MenuItem::separator(),
        {MenuCommand::settings, "Show settings", "Ctrl+,"},
        MenuItem::separator(),
        {MenuCommand::quit, "Quit Tavren", "Ctrl+Q"},
    };
    EXPECT_EQ(menus[0].items, application);
}

} // namespace
} // namespace tavren
