/*
 * Decides by name and file status, without opening a file, whether a folder is a project and where
 * its files are. isProjectFolder leans on checkedProjectFile and turns its exceptions into false.
 */
#include "editor/ProjectFolderFile.h"

#include "platform/FileIO.h"

#include <string>
#include <system_error>

namespace tavren {

bool isPresentInProject(const std::filesystem::path& folder, std::string_view name)
{
    // The link itself is examined, not its target. A status that fails for another reason than
    // absence also counts as present.
    std::error_code error;
    return std::filesystem::symlink_status(folder / name, error).type() != std::filesystem::file_type::not_found;
}

std::filesystem::path checkedProjectFile(const std::filesystem::path& folder, std::string_view name)
{
    const std::string shown(name);
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(folder / name, error);
    if (error) {
        throw FileError(shown + ": " + error.message());
    }
    // The folder is resolved too, since a link in its own path would otherwise make every
    // comparison below fail.
    const std::filesystem::path home = std::filesystem::canonical(folder, error);
    if (error) {
        throw FileError(folder.string() + ": " + error.message());
    }
    // Comparing the direct parent also refuses a file in a subfolder.
    if (file.parent_path() != home) {
        throw FileError(shown + " leads outside the project folder");
    }
    if (!std::filesystem::is_regular_file(file, error)) {
        throw FileError(shown + " is not a regular file");
    }
    return file;
}

bool isProjectFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    // "name.tavren/" as a shell completes it names the same folder.
    const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();
    if (named.extension() != ".tavren" || !std::filesystem::is_directory(named, error)) {
        return false;
    }
    try {
        checkedProjectFile(named, "screen.mov");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tavren
