#pragma once
// The application's menus as Qt actions: the main menus (for a window's menu bar and as
// window shortcuts) and the tray icon with its menu. Every item runs its command through
// one handler; before a menu opens, and before a command runs, the items are enabled
// from the state the context function reports. Main thread only.

#include "ui/shell/MenuValidation.h"

#include <QList>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;

namespace tavren {

class ShellMenus : public QObject {
    Q_OBJECT

public:
    ShellMenus(std::function<void(MenuCommand)> run, std::function<MenuContext()> context, QObject* parent = nullptr);
    ~ShellMenus() override;

    // The actions of the main menus, in menu order; add them to a window for its shortcuts.
    const QList<QAction*>& mainActions() const { return mainActions_; }
    // A menu bar with the main menus, owned by `window`.
    QMenuBar* makeMenuBar(QWidget* window);
    // Shows the tray icon (when the desktop has a tray).
    void showStatusItem();
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_; }

    // Enables each item by the current context.
    void refresh();

private:
    QAction* makeAction(MenuCommand command, const QString& title, const QString& shortcut, QObject* owner);
    void trigger(MenuCommand command);

    std::function<void(MenuCommand)> run_;
    std::function<MenuContext()> context_;
    std::vector<std::pair<QAction*, MenuCommand>> actions_;   // of every menu
    QList<QAction*> mainActions_;
    QMenu* statusMenu_ = nullptr;
    QSystemTrayIcon* statusItem_ = nullptr;
};

} // namespace tavren
