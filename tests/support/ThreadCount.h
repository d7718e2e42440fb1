#pragma once
// The threads the process runs at this moment, as the kernel lists them: for tests that
// check no thread is made per job.

#include <filesystem>

namespace tavren::test {

inline int processThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

} // namespace tavren::test
