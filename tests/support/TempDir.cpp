/*
 * Creates a uniquely named folder for a test and deletes it with its contents at the end.
 */
#include "support/TempDir.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace tavren::test {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so it needs this writable copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavren-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code error;
    // Tests make folders read-only to provoke write failures; give the rights back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The iterator enters a folder only on the next increment, after its rights are back.
        if (it->is_directory(error)) {
            ::chmod(it->path().c_str(), 0755);
        }
    }
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, error);
}

} // namespace tavren::test
