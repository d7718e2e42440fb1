// The streaming GIF writer at the GIF export's 854x480 and 15 fps.
//   BM_GifFromFrames      encodes the raw BGRA frames of TAVREN_BENCH_GIF_FRAMES (854x480
//                         each), the input that compare-gif.sh also hands to ffmpeg; the
//                         "bytes" counter is the GIF's size.
//   BM_GifStreamed/<s>    writes s seconds of generated frames; run each length in a process
//                         of its own (compare-gif.sh does) and read its peak memory there.
// TAVREN_BENCH_OUTPUT names the folder for the GIFs (the temporary folder by default).
#include "export/StreamingGIFGenerator.h"
#include "platform/FileIO.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdlib>
#include <filesystem>

using namespace tavren;

namespace {

constexpr int kWidth = 854;
constexpr int kHeight = 480;
constexpr int kFrameRate = 15;

std::filesystem::path outputFolder()
{
    const char* folder = std::getenv("TAVREN_BENCH_OUTPUT");
    return folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path();
}

// A screen-like frame: a gradient backdrop, two window panes and a pointer-sized block
// that moves, so that every frame needs a palette of its own.
QImage movingFrame(int index)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, kWidth, kHeight);
    backdrop.setColorAt(0, QColor(40 + index % 60, 90, 160));
    backdrop.setColorAt(1, QColor(230, 120, 60 + index % 80));
    painter.fillRect(image.rect(), backdrop);
    painter.fillRect(60 + index % 200, 50, 420, 300, QColor(245, 245, 245));
    painter.fillRect(60 + index % 200, 50, 420, 28, QColor(200, 200, 205));
    for (int line = 0; line < 12; ++line) {
        painter.fillRect(80 + index % 200, 100 + line * 20, 120 + (line * 37 + index) % 260, 8, QColor(60, 60, 70));
    }
    painter.fillRect(500, 200 - index % 100, 300, 220, QColor(30, 34, 40));
    painter.fillRect((index * 7) % kWidth, (index * 3) % kHeight, 16, 24, Qt::white);
    return image;
}

void BM_GifFromFrames(benchmark::State& state)
{
    const char* source = std::getenv("TAVREN_BENCH_GIF_FRAMES");
    const std::string raw = source ? readFile(source, std::uint64_t{4} << 30) : std::string();
    const std::size_t frameBytes = std::size_t{kWidth} * kHeight * 4;
    if (raw.size() < frameBytes) {
        state.SkipWithError("TAVREN_BENCH_GIF_FRAMES not set");
        return;
    }
    const auto count = static_cast<std::int64_t>(raw.size() / frameBytes);
    const auto path = outputFolder() / "ours.gif";
    for (auto _ : state) {
        StreamingGIFGenerator generator(path, GIFSettings{true}, kFrameRate, count);
        generator.begin();
        for (std::int64_t i = 0; i < count; ++i) {
            const auto* pixels = reinterpret_cast<const uchar*>(raw.data()) + i * frameBytes;
            // Raw BGRA from ffmpeg is opaque, so it is already "premultiplied".
            generator.addFrame(QImage(pixels, kWidth, kHeight, kWidth * 4, QImage::Format_ARGB32_Premultiplied));
        }
        generator.finish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_GifStreamed(benchmark::State& state)
{
    const std::int64_t frames = state.range(0) * kFrameRate;
    const auto path = outputFolder() / ("streamed-" + std::to_string(state.range(0)) + ".gif");
    for (auto _ : state) {
        StreamingGIFGenerator generator(path, GIFSettings{true}, kFrameRate, frames);
        generator.begin();
        for (std::int64_t i = 0; i < frames; ++i) {
            generator.addFrame(movingFrame(static_cast<int>(i)));
        }
        generator.finish();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_GifFromFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GifStreamed)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
