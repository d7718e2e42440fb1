#include "ui/shell/ShellMenus.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/shell/MenuLayout.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

namespace tavren {

ShellMenus::ShellMenus(std::function<void(MenuCommand)> run, std::function<MenuContext()> context, QObject* parent)
    : QObject(parent)
    , run_(std::move(run))
    , context_(std::move(context))
{
    for (const Menu& menu : mainMenus()) {
        for (const MenuItem& item : menu.items) {
            if (item.command) {
                mainActions_.push_back(makeAction(*item.command, QString::fromStdString(item.title),
                                                  QString::fromStdString(item.shortcut), this));
            }
        }
    }
    statusMenu_ = new QMenu;
    for (const MenuItem& item : trayMenu()) {
        if (!item.command) {
            statusMenu_->addSeparator();
            continue;
        }
        statusMenu_->addAction(makeAction(*item.command, QString::fromStdString(item.title),
                                          QString::fromStdString(item.shortcut), statusMenu_));
    }
    connect(statusMenu_, &QMenu::aboutToShow, this, &ShellMenus::refresh);
}

ShellMenus::~ShellMenus()
{
    delete statusMenu_;
}

QAction* ShellMenus::makeAction(MenuCommand command, const QString& title, const QString& shortcut, QObject* owner)
{
    auto* action = new QAction(title, owner);
    const QKeySequence keys(shortcut, QKeySequence::PortableText);
    const bool editing = command >= MenuCommand::undo && command <= MenuCommand::selectAll;
    if ((editing || command == MenuCommand::exportProject) && !shortcut.isEmpty()) {
        // Text fields and the editor take their editing keys themselves, and the editor
        // window its Export key; the menu only names them, so that no two shortcuts claim
        // one key (Qt then gives it to neither).
        action->setText(title + '\t' + keys.toString(QKeySequence::NativeText));
    } else if (!shortcut.isEmpty()) {
        action->setShortcut(keys);
    }
    connect(action, &QAction::triggered, this, [this, command] { trigger(command); });
    actions_.emplace_back(action, command);
    return action;
}

QMenuBar* ShellMenus::makeMenuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    // The main actions were made in the order of the menus' items.
    auto next = mainActions_.cbegin();
    for (const Menu& menu : mainMenus()) {
        QMenu* submenu = bar->addMenu(QString::fromStdString(menu.title));
        connect(submenu, &QMenu::aboutToShow, this, &ShellMenus::refresh);
        for (const MenuItem& item : menu.items) {
            if (!item.command) {
                submenu->addSeparator();
            } else if (next != mainActions_.cend()) {
                submenu->addAction(*next++);
            }
        }
    }
    return bar;
}

void ShellMenus::showStatusItem()
{
    if (!statusItem_) {
        statusItem_ = new QSystemTrayIcon(icons::trayIcon(), this);
        statusItem_->setToolTip("Tavren");
        statusItem_->setContextMenu(statusMenu_);
        // Trays that take a left click as the icon's own action would otherwise leave the
        // menu closed, and the menu is the tray icon's only use.
        connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                statusMenu_->popup(QCursor::pos());
            }
        });
    }
    refresh();
    statusItem_->show();
}

void ShellMenus::refresh()
{
    const MenuContext context = context_();
    for (const auto& [action, command] : actions_) {
        action->setEnabled(isMenuCommandEnabled(command, context));
    }
}

void ShellMenus::trigger(MenuCommand command)
{
    // Shortcuts arrive without a menu having opened: decide again.
    if (!isMenuCommandEnabled(command, context_())) {
        QApplication::beep();
        return;
    }
    run_(command);
}

} // namespace tavren
