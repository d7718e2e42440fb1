/*
 * Builds real folders, files and a link in a temporary directory, then checks the answer of
 * isProjectFolder for each path against a table.
 */
#include "editor/ProjectFolderFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavren {
namespace {

TEST(ProjectFolder, OnlyATavrenFolderHoldingAScreenRecordingIsAProject)
{
    const test::TempDir dir;
    // The recording is only a few bytes of text, yet the first case expects true: the answer can't
    // depend on playable content.
    const auto make = [&](const std::string& folder, bool withScreen) {
        std::filesystem::create_directories(dir / folder);
        if (withScreen) {
            std::ofstream(dir / folder / "screen.mov") << "movie";
        }
        return dir / folder;
    };
    const auto project = make("recording-1.tavren", true);
    const auto empty = make("recording-2.tavren", false);
    const auto usersFolder = make("Holiday", true);   // holds a screen.mov, but is the user's
    const auto screenIsFolder = make("recording-3.tavren", false);
    // A directory takes the recording's name, so a check that the name merely exists would accept
    // this folder.
    std::filesystem::create_directories(screenIsFolder / "screen.mov");
    std::ofstream(dir / "file.tavren") << "not a folder";
    const auto linkedOut = make("recording-4.tavren", false);
    // The link resolves to an existing regular file, so only where it leads can rule this folder
    // out.
    std::filesystem::create_symlink(usersFolder / "screen.mov", linkedOut / "screen.mov");

    const struct {
        std::filesystem::path folder;
        bool isProject;
    } cases[] = {
        {project, true},
        {project / "", true},                 // with the trailing slash of a completed path
        {empty, false},
        {usersFolder, false},
        {screenIsFolder, false},
        {dir / "file.tavren", false},
        {dir / "missing.tavren", false},
        {linkedOut, false},                   // its screen.mov leads out of the folder
    };
    for (const auto& c : cases) {
        // EXPECT lets the remaining cases run after a mismatch, and the printed path tells which
        // one failed.
        EXPECT_EQ(isProjectFolder(c.folder), c.isProject) << c.folder;
    }
}

} // namespace
} // namespace tavren
