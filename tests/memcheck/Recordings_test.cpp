// The recordings the memory-checked tests share, written once before they run and outside
// the memory checker, under which encoding them would take minutes.
#include "export/ExportMatrixFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavren::testing {
namespace {

TEST(MemcheckRecordings, WrittenOnceForTheRun)
{
    const char* folder = std::getenv("TAVREN_TEST_RECORDINGS");
    ASSERT_NE(folder, nullptr) << "TAVREN_TEST_RECORDINGS names the folder";
    // Made anew for every run, so that no run reads what an older build wrote.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const MatrixRecording& recording : {kDisplayRecording, kAreaRecording}) {
        EXPECT_TRUE(std::filesystem::exists(matrixRecording(folder, recording)));
    }
}

} // namespace
} // namespace tavren::testing
