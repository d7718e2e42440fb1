// Encode and decode throughput of the media layer at 1920x1080, on the inputs that
// compare-media.sh also hands to the ffmpeg command line (see there for the ratios).
//   TAVREN_BENCH_FRAMES  raw BGRA frames, 1920x1080 each
//   TAVREN_BENCH_MOVIE   a recording-like H.264 movie at 1920x1080
#include "platform/FileIO.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MovieFrameReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tavren;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// A file of 30 frames makes 90 appended frames in each iteration.
constexpr int kLoops = 3; // the frames are encoded three times over, as ffmpeg's -stream_loop 2

const std::string& frames()
{
    // Read once, on the first call, which encode() makes before its timed loop; both encoding
    // benchmarks then share the same bytes. An unset variable gives an empty string, which
    // encode() turns into a skip.
    static const std::string bytes = [] {
        const char* path = std::getenv("TAVREN_BENCH_FRAMES");
        return path ? readFile(path, std::uint64_t{4} << 30) : std::string();
    }();
    return bytes;
}

void encode(benchmark::State& state, MediaFileType type, bool liveSource)
{
    const std::string& raw = frames();
    // 1920 * 1080 * 4 = 8,294,400 bytes, with no padding between rows.
    const std::size_t frameBytes = std::size_t{kWidth} * kHeight * 4;
    if (raw.size() < frameBytes) {
        state.SkipWithError("TAVREN_BENCH_FRAMES not set");
        return;
    }
    // At least 1 after the check above, so the i % count below never divides by zero. The division
    // drops an incomplete last frame.
    const int count = static_cast<int>(raw.size() / frameBytes);
    const auto path = std::filesystem::temp_directory_path() / (type == MediaFileType::mpeg4 ? "bench.mp4" : "bench.mov");
    for (auto _ : state) {
        auto writer = makeAssetWriter(path, type);
        VideoSettings settings;
        settings.codec = VideoCodec::h264;
        settings.liveSource = liveSource;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.expectedFrameRate = 30;
        settings.averageBitRate = 8'000'000;
        if (type == MediaFileType::quickTimeMovie) {
            writer->setMovieFragmentInterval(MediaTime{10, 1});
        }
        const auto input = writer->addInput(settings);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        for (int i = 0; i < count * kLoops; ++i) {
            // The wait is part of the measured time: when the writer takes frames more slowly than
            // this loop offers them, its pace sets the result.
            while (!writer->isReadyForMoreMediaData(input)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // The picture index wraps at count while the timestamp keeps rising: with 30 frames, i
            // = 45 sends picture 15 at 45/30 = 1.5 s. The pointer goes straight into the shared
            // bytes, which outlive the writer.
            const auto* pixels = reinterpret_cast<const std::uint8_t*>(raw.data()) + (i % count) * frameBytes;
            writer->appendVideoFrame(input, BgraFrame{pixels, kWidth, kHeight, kWidth * 4}, MediaTime{i, 30});
        }
        // Finishing is inside the timed loop, so work the writer still has to do after the last
        // append counts too.
        if (!writer->finishWriting()) {
            state.SkipWithError(writer->error().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * count * kLoops);
}

// The export's encoding, and the recorder's (a live source into a QuickTime movie).
void BM_EncodeH264(benchmark::State& state) { encode(state, MediaFileType::mpeg4, false); }
void BM_EncodeRecording(benchmark::State& state) { encode(state, MediaFileType::quickTimeMovie, true); }

void BM_DecodeRecording(benchmark::State& state)
{
    const char* path = std::getenv("TAVREN_BENCH_MOVIE");
    if (!path) {
        state.SkipWithError("TAVREN_BENCH_MOVIE not set");
        return;
    }
    // Runs on across iterations, so the total below is not multiplied by state.iterations().
    std::int64_t decoded = 0;
    for (auto _ : state) {
        // A new reader for each iteration starts again at time zero; opening the movie is
        // therefore timed with the decoding.
        MovieFrameReader reader(path, MediaTime::zero(), std::nullopt);
        while (auto frame = reader.nextFrame()) {
            benchmark::DoNotOptimize(frame->image.constBits());
            ++decoded;
        }
    }
    state.SetItemsProcessed(decoded);
}

} // namespace

// Wall-clock time, because CPU time would leave out the sleeps in encode().
BENCHMARK(BM_EncodeH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EncodeRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DecodeRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
