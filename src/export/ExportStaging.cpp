#include "export/ExportStaging.h"

#include "platform/FileIO.h"
#include "platform/StandardFolders.h"
#include "platform/Uuid.h"

namespace tavren {

std::filesystem::path stagingDirectory(const std::filesystem::path& destination)
{
    try {
        return itemReplacementDirectory(destination.parent_path());
    } catch (const FileError&) {
        return temporaryFolder() / Uuid::random().toString();
    }
}

} // namespace tavren
