/*
 * Builds the main menus and the tray menu as plain data, each item pairing a command with a title
 * and a shortcut text. Nothing here runs a command or decides whether it is enabled.
 */
#include "ui/shell/MenuLayout.h"

namespace tavren {

std::vector<Menu> mainMenus()
{
    // A separator carries no command, so code that walks the items has to test command before
    // reading it.
    const MenuItem separator = MenuItem::separator();
    return {
        {"Tavren",
         {{MenuCommand::about, "About Tavren", ""},
          separator,
          {MenuCommand::checkForUpdates, "Check for updates...", ""},
          {MenuCommand::whatsNew, "What's new in this version?", ""},
          separator,
          {MenuCommand::settings, "Show settings", "Ctrl+,"},
          separator,
          {MenuCommand::quit, "Quit Tavren", "Ctrl+Q"}}},
        {"File",
         {{MenuCommand::newRecording, "New Recording", "Ctrl+Shift+N"},
          {MenuCommand::openProject, "Open Project...", "Ctrl+O"},
          {MenuCommand::openLastProject, "Open Last Project", "Ctrl+Shift+O"},
          separator,
          {MenuCommand::exportProject, "Export...", "Ctrl+E"},
          separator,
          {MenuCommand::closeWindow, "Close Window", "Ctrl+W"}}},
        {"Edit",
         {{MenuCommand::undo, "Undo", "Ctrl+Z"},
          {MenuCommand::redo, "Redo", "Ctrl+Shift+Z"},
          separator,
          {MenuCommand::cut, "Cut", "Ctrl+X"},
          {MenuCommand::copy, "Copy", "Ctrl+C"},
          {MenuCommand::paste, "Paste", "Ctrl+V"},
          {MenuCommand::selectAll, "Select All", "Ctrl+A"}}},
    };
}

// Commands shared with the main menus keep the same shortcut text, so a change belongs in both
// places. Titles may differ: settings is "Settings..." here and "Show settings" there, so the
// command and not the title identifies an item. Stop Recording appears in this menu only.
std::vector<MenuItem> trayMenu()
{
    const MenuItem separator = MenuItem::separator();
    return {
        {MenuCommand::stopRecording, "Stop Recording", ""},
        separator,
        {MenuCommand::newRecording, "New Recording", "Ctrl+Shift+N"},
        {MenuCommand::openProject, "Open Project...", "Ctrl+O"},
        {MenuCommand::openLastProject, "Open Last Project", "Ctrl+Shift+O"},
        separator,
        {MenuCommand::settings, "Settings...", "Ctrl+,"},
        separator,
        {MenuCommand::quit, "Quit Tavren", "Ctrl+Q"},
    };
}

} // namespace tavren
