#include "ui/editor/toolbar/ProjectDeletion.h"

#include "editor/ProjectFolderFile.h"
#include "platform/Logger.h"

#include <QFile>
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
    if (QFile::moveToTrash(QString::fromStdString(folder.string()))) {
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
