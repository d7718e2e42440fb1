#include "ui/editor/toolbar/ProjectDeletion.h"

#include "editor/ProjectFolderFile.h"
#include "platform/Logger.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <system_error>

namespace tavren {
namespace {

constexpr Logger logger("ToolbarLeftView");

} // namespace

ProjectDeletion deleteProjectFolder(const std::filesystem::path& folder, const std::function<bool()>& confirmErase)
{
    if (!isProjectFolder(folder)) {
        logger.info("Failed to delete project: \"" + folder.string() + "\" is not a project folder");
        return ProjectDeletion::refused;
    }
    // The desktop's own trash lives in the user's data folder; made here when the desktop
    // has not made it yet, since the toolkit would otherwise pick a folder beside the
    // working directory.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    QString inTrash;
    if (QFile::moveToTrash(QString::fromStdString(folder.string()), &inTrash)) {
        logger.info("Moved the project to " + inTrash.toStdString());
        return ProjectDeletion::trashed;
    }
    if (!confirmErase || !confirmErase()) {
        return ProjectDeletion::kept;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) {
        logger.info("Failed to delete project: " + error.message());
        return ProjectDeletion::failed;
    }
    return ProjectDeletion::erased;
}

} // namespace tavren
