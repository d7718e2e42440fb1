/*
 * Finds the user's standard folders, with a fallback for each, and creates scratch folders for
 * replacing an item. Failed system calls in the helpers become FileError with the path and the
 * system's reason.
 */
#include "platform/StandardFolders.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace tavren {

namespace {

dev_t deviceOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw FileError(path.string() + ": " + std::strerror(errno));
    }
    return info.st_dev;
}

std::filesystem::path makeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix)
{
    // mkdtemp writes the unique name over the six X characters, so the string must be modifiable
    // and afterwards holds the created path.
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileError(parent.string() + ": " + std::strerror(errno));
    }
    return pattern;
}

} // namespace

std::filesystem::path documentsFolder()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!location.isEmpty()) {
        return location.toStdString();
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/") / "Documents";
}

std::filesystem::path configurationFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is ignored, as the XDG specification asks of relative paths.
    if (configHome != nullptr && configHome[0] == '/') {
        return configHome;
    }
    const QString home = QDir::homePath();
    return std::filesystem::path(home.toStdString()) / ".config";
}

std::filesystem::path temporaryFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::filesystem::path itemReplacementDirectory(const std::filesystem::path& folder)
{
    const std::filesystem::path temporary = temporaryFolder();
    // A rename works only within one file system, so the temporary folder serves only when it
    // shares the device of the target. Otherwise a hidden folder is made inside the target folder
    // itself, which must exist.
    if (deviceOf(folder) == deviceOf(temporary)) {
        return makeUniqueFolder(temporary, "tavren-replace-");
    }
    return makeUniqueFolder(folder, ".tavren-replace-");
}

} // namespace tavren
