#pragma once
// The items of the application's menus, in order: titles, shortcuts and the command each
// runs, with the keys Linux desktops use (Ctrl). There is no item to minimise or to hide
// the application: the window manager minimises windows with its own buttons and keys,
// and a Linux desktop has no hiding of a whole application (Ctrl+H and Ctrl+M mean
// other things in its applications). Nor is there an item for a web site or a feedback
// mailbox: this installation ships neither, and an item would open a dead address.

#include "ui/shell/MenuValidation.h"

#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct MenuItem {
    std::optional<MenuCommand> command;   // none: a separator
    std::string title;
    std::string shortcut;                 // portable key sequence text, "" for none

    static MenuItem separator() { return {}; }
    bool operator==(const MenuItem&) const = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The main menu: the application menu (titled "Tavren" here, where menus need a title),
// File and Edit. No Window and no Help menu.
std::vector<Menu> mainMenus();
// The tray icon's menu.
std::vector<MenuItem> trayMenu();

} // namespace tavren
