// Every capture service ends the same way: the sources stop, what they already queued is
// written while the writer is still open, and only then is a writer still writing
// cancelled; one that finished or failed is left as it is.
#include "capture/CaptureTeardown.h"

#include "CaptureFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavren {
namespace {

using test::FakeWriter;
using test::WriterRecord;

TEST(CaptureTeardown, SourcesStopThenTheQueueDrainsThenAWriterStillWritingIsCancelled)
{
    struct Case {
        const char* name;
        std::optional<WriterStatus> writer; // none: the service had no writer
        WriterStatus after;
    };
    const Case cases[] = {
        {"recording", WriterStatus::writing, WriterStatus::cancelled},
        {"stopped, file finished", WriterStatus::completed, WriterStatus::completed},
        {"writing failed", WriterStatus::failed, WriterStatus::failed},
        {"no writer", std::nullopt, WriterStatus::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<WriterRecord>();
        std::unique_ptr<FakeWriter> writer;
        if (c.writer) {
            record->status = *c.writer;
            writer = std::make_unique<FakeWriter>(record);
        }
        SerialQueue queue("teardown.test");
        std::mutex mutex;
        std::vector<const char*> steps;              // guarded by mutex
        std::optional<WriterStatus> seenByLastBlock; // guarded by mutex
        const auto step = [&](const char* name) {
            std::lock_guard lock(mutex);
            steps.push_back(name);
        };

        tearDownCapture(
            [&] {
                step("sources stop");
                // The source's last block, queued as it stops.
                queue.post([&] {
                    step("last block");
                    const WriterStatus status = record->currentStatus();
                    std::lock_guard lock(mutex);
                    seenByLastBlock = status;
                });
            },
            queue, writer.get());
        step("torn down");

        EXPECT_EQ(steps, (std::vector<const char*>{"sources stop", "last block", "torn down"}));
        EXPECT_EQ(seenByLastBlock, c.writer.value_or(WriterStatus::unknown));
        EXPECT_EQ(record->currentStatus(), c.after);
    }
}

} // namespace
} // namespace tavren
