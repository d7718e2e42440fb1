#include "platform/media/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavren::media;

// Every row is worked on exactly once per run, in bands that start on the alignment, on
// as many threads as asked; a run after many others still covers every row (the threads
// must neither miss a run nor take one twice).
TEST(RowBands, EveryRowOnceInAlignedBandsRunAfterRun)
{
    struct Case {
        int bands, rows, alignment;
        int mostBandsRun;
    };
    const Case cases[] = {
        {4, 1080, 2, 4}, {3, 17, 2, 3}, {4, 3, 2, 2}, {2, 1, 2, 1}, {1, 9, 2, 1}, {4, 0, 2, 0}, {3, 100, 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands of " + std::to_string(c.rows) + " rows");
        RowBands bands(c.bands);
        EXPECT_EQ(bands.bands(), c.bands);
        for (int run = 0; run < 200; ++run) {
            const auto counts = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(c.rows) + 1);
            std::atomic<int> bandsRun{0};
            std::atomic<bool> misaligned{false};
            bands.run(c.rows, c.alignment, [&](int first, int end) {
                ++bandsRun;
                if (first % c.alignment != 0 || (end != c.rows && end % c.alignment != 0) || first >= end) {
                    misaligned = true;
                }
                for (int row = first; row < end; ++row) {
                    ++counts[static_cast<std::size_t>(row)];
                }
            });
            ASSERT_FALSE(misaligned) << "run " << run;
            ASSERT_LE(bandsRun, c.mostBandsRun) << "run " << run;
            for (int row = 0; row < c.rows; ++row) {
                ASSERT_EQ(counts[static_cast<std::size_t>(row)], 1) << "row " << row << " of run " << run;
            }
        }
    }
}

// What a band throws reaches the caller once every band has ended, and the next run works.
TEST(RowBands, ABandsExceptionReachesTheCaller)
{
    RowBands bands(3);
    std::atomic<int> rowsDone{0};
    EXPECT_THROW(bands.run(90, 2,
                           [&](int first, int end) {
                               if (first > 0 && first < 60) {
                                   throw std::runtime_error("band failed");
                               }
                               rowsDone += end - first;
                           }),
                 std::runtime_error);
    EXPECT_EQ(rowsDone, 60);
    rowsDone = 0;
    bands.run(90, 2, [&](int first, int end) { rowsDone += end - first; });
    EXPECT_EQ(rowsDone, 90);
}
