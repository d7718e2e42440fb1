#include "export/VideoWriter.h"

#include "export/ExportError.h"
#include "platform/media/MovieFrameReader.h"
#include "platform/media/MovieProbe.h"
#include "platform/FileIO.h"
#include "support/MediaFixtures.h"
#include "support/SpinUntil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace tavren;
using namespace tavren::test;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 30;

VideoCodecSettings codec()
{
    return {VideoCodec::h264, std::string(VideoCodecSettings::h264HighAutoLevel), 2'000'000, kRate};
}

std::unique_ptr<VideoWriter> startedWriter(const std::filesystem::path& path, VideoWriter::Limits limits = {},
                                           std::stop_token cancellation = {})
{
    auto writer = std::make_unique<VideoWriter>(path, QSize(kWidth, kHeight), kRate, MediaFileType::mpeg4, codec(),
                                                limits, std::move(cancellation));
    writer->setup();
    writer->start();
    return writer;
}

// Indexed frames up to `lastFrame` (exclusive), then nothing.
VideoWriter::FrameProvider framesUpTo(std::int64_t lastFrame)
{
    return [lastFrame](std::int64_t index) -> std::optional<VideoWriter::Frame> {
        if (index >= lastFrame) {
            return std::nullopt;
        }
        return VideoWriter::Frame{indexedFrame(kWidth, kHeight, static_cast<int>(index)), MediaTime{index, kRate}};
    };
}

std::string errorText(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

struct WriteCase {
    const char* name;
    std::int64_t totalFrames;
    std::int64_t providedFrames; // the provider gives nothing from here on
    std::int64_t expectedFrames;
};

class VideoWriterFrames : public ::testing::TestWithParam<WriteCase> {};

// Frames come out as the H.264 High MP4 the settings ask for, index at the front, each frame
// the one the provider gave for its index, and progress reaches the main thread in order.
TEST_P(VideoWriterFrames, WritesWhatTheProviderGives)
{
    const WriteCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "out.mp4";
    auto writer = startedWriter(path);
    std::vector<std::int64_t> progress;
    bool onMainThread = true;
    std::atomic<std::int64_t> calls{0};
    std::mutex threadsMutex;
    std::set<std::thread::id> providerThreads;
    auto provider = [&, inner = framesUpTo(c.providedFrames)](std::int64_t index) {
        ++calls;
        {
            std::lock_guard lock(threadsMutex);
            providerThreads.insert(std::this_thread::get_id());
        }
        return inner(index);
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    writer->writeAllFrames(c.totalFrames, provider, [&](std::int64_t written) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        progress.push_back(written);
    });
    EXPECT_EQ(writer->finish(), path);
    ASSERT_TRUE(spinUntil([&] { return static_cast<std::int64_t>(progress.size()) >= c.expectedFrames; }));

    std::vector<std::int64_t> expectedProgress;
    for (std::int64_t n = 1; n <= c.expectedFrames; ++n) {
        expectedProgress.push_back(n);
    }
    EXPECT_EQ(progress, expectedProgress);
    EXPECT_TRUE(onMainThread);
    // The frame after the last written one is still asked for: that is how the end shows.
    EXPECT_EQ(calls, std::min(c.totalFrames, c.expectedFrames + 1));
    // One frame thread for the whole loop, not one per frame.
    EXPECT_EQ(providerThreads.size(), 1u);

    if (c.expectedFrames == 0) {
        return; // an empty video track is left out of the file
    }
    const MovieInfo info = probeMovie(path);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    EXPECT_TRUE(info.audioTracks.empty());
    EXPECT_EQ(info.videoTracks[0].codec, "h264");
    EXPECT_EQ(info.videoTracks[0].profile, "High");
    EXPECT_EQ(info.videoTracks[0].width, kWidth);
    EXPECT_EQ(info.videoTracks[0].height, kHeight);
    EXPECT_EQ(info.videoTracks[0].frameCount, c.expectedFrames);
    EXPECT_NEAR(info.duration.seconds(), static_cast<double>(c.expectedFrames) / kRate, 0.001);

    const std::string bytes = readFile(path, 64 << 20);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "index not at the front";

    MovieFrameReader reader(path, MediaTime::zero(), std::nullopt);
    for (std::int64_t n = 0; n < c.expectedFrames; ++n) {
        const auto frame = reader.nextFrame();
        ASSERT_TRUE(frame) << n;
        EXPECT_EQ(frameIndexOf(frame->image), n);
        EXPECT_EQ(frame->time, (MediaTime{n, kRate}));
    }
}

INSTANTIATE_TEST_SUITE_P(, VideoWriterFrames,
                         ::testing::Values(WriteCase{"all", 12, 12, 12}, WriteCase{"nothingAtFive", 12, 5, 5},
                                           WriteCase{"nothingAtFirst", 12, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The encoding thread carries a name Linux keeps whole; the provider runs off the caller's
// thread while the encoding thread waits for it.
TEST(VideoWriter, EncodesOnItsOwnNamedThread)
{
    EXPECT_LE(std::string(VideoWriter::encodingThreadName).size(), 15u);
    TempDir dir;
    std::atomic<bool> release{false};
    std::atomic<bool> seen{false};
    std::thread::id providerThread;
    auto writer = startedWriter(dir / "out.mp4");
    std::thread watcher([&] {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!seen && std::chrono::steady_clock::now() < end) {
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
                const std::string name = readFile(entry.path() / "comm", 64);
                if (name == std::string(VideoWriter::encodingThreadName) + "\n") {
                    seen = true;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        release = true;
    });
    writer->writeAllFrames(1, [&](std::int64_t index) {
        providerThread = std::this_thread::get_id();
        while (!release) {
            std::this_thread::sleep_for(1ms);
        }
        return framesUpTo(1)(index);
    }, {});
    watcher.join();
    EXPECT_TRUE(seen);
    EXPECT_NE(providerThread, std::this_thread::get_id());
}

// The guards of the calling order and of the waits, with short time limits.
TEST(VideoWriter, GuardsOrderAndWaits)
{
    TempDir dir;
    VideoWriter unstarted(dir / "a.mp4", QSize(kWidth, kHeight), kRate, MediaFileType::mpeg4, codec());
    std::atomic<int> calls{0};
    auto counting = [&](std::int64_t) -> std::optional<VideoWriter::Frame> {
        ++calls;
        return std::nullopt;
    };
    EXPECT_EQ(errorText([&] { unstarted.writeAllFrames(3, counting, {}); }), "Encoding failed: Writer not started");
    EXPECT_EQ(errorText([&] { unstarted.finish(); }), "Encoding failed: Writer not started");
    EXPECT_EQ(errorText([&] { unstarted.start(); }), "Failed to create asset writer: Asset writer not initialized");
    EXPECT_EQ(calls, 0);

    // A total of 0 frames asks for none and ends normally.
    auto empty = startedWriter(dir / "b.mp4");
    empty->writeAllFrames(0, counting, {});
    EXPECT_EQ(calls, 0);

    // The provider's own failure comes out unchanged.
    auto failing = startedWriter(dir / "c.mp4");
    EXPECT_EQ(errorText([&] {
                  failing->writeAllFrames(3, [](std::int64_t) -> std::optional<VideoWriter::Frame> {
                      throw ExportError::failedToCompositeFrame(7);
                  }, {});
              }),
              "Failed to composite frame 7");
}

// A provider silent past the time-out fails the loop at once; the frame task it left
// behind keeps running on its own references and the writer waits for it when it goes.
TEST(VideoWriter, FrameTimeoutLeavesNoTaskBehind)
{
    TempDir dir;
    auto writer = startedWriter(dir / "out.mp4", VideoWriter::Limits{200ms, 10ms, 3000});
    std::atomic<bool> release{false};
    std::atomic<bool> taskEnded{false};
    auto state = std::make_shared<int>(42);
    const auto started = std::chrono::steady_clock::now();
    const std::string error = errorText([&] {
        writer->writeAllFrames(3, [&, state](std::int64_t) -> std::optional<VideoWriter::Frame> {
            while (!release) {
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_EQ(*state, 42);
            taskEnded = true;
            return std::nullopt;
        }, {});
    });
    EXPECT_EQ(error, "Encoding failed: Frame generation timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(taskEnded);
    state.reset();

    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        release = true;
    });
    writer.reset();
    EXPECT_TRUE(taskEnded) << "the writer went before its frame task";
    releaser.join();
}

// A stop of the export's token, requested from another thread while a frame is being made,
// ends the loop without waiting for the time-out, and the owner's step removes the partial
// file.
TEST(VideoWriter, CancelDuringTheLoopAbandonsTheFile)
{
    TempDir dir;
    const auto path = dir / "out.mp4";
    std::stop_source cancellation;
    auto writer = startedWriter(path, VideoWriter::Limits{20s, 10ms, 3000}, cancellation.get_token());
    std::atomic<bool> release{false};
    const auto started = std::chrono::steady_clock::now();
    const std::string error = errorText([&] {
        writer->writeAllFrames(100, [&](std::int64_t index) -> std::optional<VideoWriter::Frame> {
            if (index == 3) {
                cancellation.request_stop();
                while (!release) {
                    std::this_thread::sleep_for(1ms);
                }
            }
            return framesUpTo(100)(index);
        }, {});
    });
    EXPECT_EQ(error, "Export was cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_FALSE(writer->isStarted());
    EXPECT_FALSE(std::filesystem::exists(path));
    release = true;
    writer.reset();

    // Cancelled before it started: start refuses and nothing is written.
    std::stop_source earlyCancellation;
    VideoWriter early(dir / "early.mp4", QSize(kWidth, kHeight), kRate, MediaFileType::mpeg4, codec(), {},
                      earlyCancellation.get_token());
    early.setup();
    earlyCancellation.request_stop();
    EXPECT_EQ(errorText([&] { early.start(); }), "Export was cancelled");
    EXPECT_FALSE(std::filesystem::exists(dir / "early.mp4"));
}

// An old file at the output path is replaced, not appended to or kept.
TEST(VideoWriter, SetupRemovesAnOldFile)
{
    TempDir dir;
    const auto path = dir / "out.mp4";
    writeFile(path, "old contents");
    auto writer = startedWriter(path);
    writer->writeAllFrames(2, framesUpTo(2), {});
    writer->finish();
    EXPECT_EQ(probeMovie(path).videoTracks.at(0).frameCount, 2);
}
