#include "ui/kit/Dialogs.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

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
