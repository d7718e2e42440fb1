#include "ui/kit/Dialogs.h"

#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace tavren {
namespace {

// Types `typed` into the open panel's name field and confirms it as a person would; a panel
// that is still open afterwards (it went into a folder instead of returning it) is
// cancelled, so the run ends either way.
std::optional<std::filesystem::path> runTyping(const OpenPanelOptions& options, const std::filesystem::path& typed)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        poll.stop();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(typed.string()));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll.start(10);
    Dialogs dialogs;
    return dialogs.run(options);
}

// The open panel's list entry named `name`, once the panel has read its folder.
QModelIndex listEntry(QAbstractItemView& view, const QString& name)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model && row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        if (index.data().toString() == name) {
            return index;
        }
    }
    return {};
}

void mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

enum class Gesture { doubleClick, selectAndOpen, type };

// Chooses `item` in the open panel as a person would: a double-click on its entry, a click
// on it and then on Open, or its path typed into the name field and confirmed. A panel
// still open afterwards (it went into a folder) is cancelled, so the run ends either way.
std::optional<std::filesystem::path> runChoosing(const OpenPanelOptions& options, Gesture gesture,
                                                 const std::filesystem::path& item)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        if (gesture == Gesture::type) {
            poll.stop();
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(item.string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        } else {
            auto* view = dialog->findChild<QAbstractItemView*>("listView");
            const QModelIndex entry = view ? listEntry(*view, QString::fromStdString(item.string())) : QModelIndex();
            if (!entry.isValid()) {
                return; // the folder is still being read
            }
            poll.stop();
            QWidget* viewport = view->viewport();
            const QPoint at = view->visualRect(entry).center();
            mouse(viewport, QEvent::MouseButtonPress, at);
            mouse(viewport, QEvent::MouseButtonRelease, at);
            if (gesture == Gesture::doubleClick) {
                mouse(viewport, QEvent::MouseButtonDblClick, at);
                mouse(viewport, QEvent::MouseButtonRelease, at);
            } else {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
            }
        }
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll.start(10);
    Dialogs dialogs;
    return dialogs.run(options);
}

// The width of the message box `show` brings up, taken once it is on screen; the box is
// then answered with its first button.
int shownBoxWidth(const std::function<void()>& show)
{
    int width = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        poll.stop();
        width = box->width();
        box->buttons().front()->click();
    });
    poll.start(10);
    show();
    return width;
}

// The window manager writes a box's title beside its own buttons and shortens what does not
// fit: a box is wide enough for its title, however short its message.
TEST(Dialogs, AMessageBoxHasRoomForItsWholeTitle)
{
    struct Case {
        QString title;
        QString message;
        QStringList buttons; // none: a notice
    };
    const Case cases[] = {
        {"Updates Come with Your System", "New versions arrive with the system's other updates.", {}},
        {"No Settings Application", "Connect a camera.", {}},
        {"Delete This Project and Everything Recorded in It?", "It cannot be undone.", {"Delete", "Cancel"}},
        {"Stop?", "Stops.", {"Stop", "Cancel"}},
    };
    Dialogs dialogs;
    for (const Case& c : cases) {
        const int width = shownBoxWidth([&] {
            if (c.buttons.isEmpty()) {
                dialogs.inform(c.title, c.message);
            } else {
                dialogs.ask(c.title, c.message, c.buttons);
            }
        });
        QMessageBox measure;
        const int needed = measure.fontMetrics().horizontalAdvance(c.title) + messageBoxTitleBarRoom;
        EXPECT_GE(width, needed) << c.title.toStdString();
    }
}

// The editor's open panel takes a project folder whole, by a double-click as by Open, and
// a file chosen inside one opens the project; other folders are still gone into.
TEST(Dialogs, TheOpenPanelChoosesDocumentFoldersWholeHoweverTheyAreChosen)
{
    const test::TempDir home;
    const std::filesystem::path project = home / "Demo.tavren";
    std::filesystem::create_directories(project / "cache");
    std::ofstream(project / "screen.mov") << "movie";
    std::filesystem::create_directories(home / "Plain");
    const struct {
        const char* name;
        Gesture gesture;
        std::filesystem::path item;
        std::optional<std::filesystem::path> chosen;
    } cases[] = {
        {"double-click on the project", Gesture::doubleClick, "Demo.tavren", project},
        {"the project selected, then Open", Gesture::selectAndOpen, "Demo.tavren", project},
        {"the project's path typed", Gesture::type, project, project},
        {"a file inside typed", Gesture::type, project / "screen.mov", project},
        {"a folder inside typed", Gesture::type, project / "cache", project},
        {"double-click on another folder goes into it", Gesture::doubleClick, "Plain", std::nullopt},
    };
    for (const auto& c : cases) {
        OpenPanelOptions options;
        options.canChooseDirectories = true;
        options.directory = home.path();
        options.packageExtension = ".tavren";
        const auto chosen = runChoosing(options, c.gesture, c.item);
        EXPECT_EQ(chosen.has_value(), c.chosen.has_value()) << c.name;
        if (chosen && c.chosen) {
            EXPECT_EQ(std::filesystem::weakly_canonical(*chosen), std::filesystem::weakly_canonical(*c.chosen)) << c.name;
        }
    }
}

TEST(Dialogs, TheOpenPanelReturnsAChosenFolderWhereFoldersMayBeChosen)
{
    const test::TempDir home;
    const std::filesystem::path project = home / "Demo.tavren";
    std::filesystem::create_directories(project);
    const struct {
        bool files;
        bool folders;
        std::optional<std::filesystem::path> chosen;
    } cases[] = {
        {true, true, project},   // the editor's open panel: a project is a folder
        {false, true, project},
        {true, false, std::nullopt},   // a file panel goes into the folder
    };
    for (const auto& c : cases) {
        OpenPanelOptions options;
        options.canChooseFiles = c.files;
        options.canChooseDirectories = c.folders;
        options.directory = home.path();
        const auto chosen = runTyping(options, project);
        EXPECT_EQ(chosen.has_value(), c.chosen.has_value()) << c.files << c.folders;
        if (chosen && c.chosen) {
            EXPECT_EQ(std::filesystem::weakly_canonical(*chosen), std::filesystem::weakly_canonical(*c.chosen));
        }
    }
}

} // namespace
} // namespace tavren
