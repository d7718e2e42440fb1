// Opening a project whose microphone recording lasts two hours, written as the recorder
// writes it (AAC, mono, 48 kHz, 128 kbit/s, in fragments of a second), beside a short
// screen recording, through the editor's view model. Counters per run:
//   loaded_ms      wall time from asking to open until the editor is open (isLoaded)
//   waveform_ms    wall time from asking to open until the waveform is drawn
//   peak_MiB       the process's peak resident memory over the run, above what it held before
//   cpu_s          CPU time of the whole process over the run (every thread)
//   values         the waveform's values
// The project is made once and kept in TAVREN_BENCH_MEDIA (default /tmp/tavren-bench-media).
//   build/release/bench/waveform_bench
#include "editor/EditorViewModel.h"
#include "platform/media/AssetWriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

using namespace tavren;

namespace {

constexpr int kMicrophoneSeconds = 2 * 60 * 60;
constexpr int kRate = 48000;

// A voice-like level: phrases of a few seconds that swell and fade, over a 220 Hz tone.
void writeMicrophone(const std::filesystem::path& path)
{
    auto writer = makeAssetWriter(path, MediaFileType::appleM4A);
    writer->setMovieFragmentInterval(MediaTime{1, 1});
    const AssetWriter::Input input = writer->addInput(AudioSettings{kRate, 1, 128000});
    if (!writer->startWriting()) {
        throw std::runtime_error(writer->error());
    }
    writer->startSession(MediaTime::zero());
    constexpr int kBlock = kRate / 10;
    std::vector<float> block(kBlock);
    for (std::int64_t start = 0; start < std::int64_t{kMicrophoneSeconds} * kRate; start += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(start + i) / kRate;
            const double level = 0.1 + 0.8 * std::fabs(std::sin(t / 3)) * (std::fmod(t, 7.0) < 5 ? 1.0 : 0.1);
            block[static_cast<std::size_t>(i)] = static_cast<float>(level * std::sin(2 * M_PI * 220 * t));
        }
        while (!writer->isReadyForMoreMediaData(input)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!writer->appendAudio(input, AudioSamples{block.data(), kBlock, 1, kRate}, MediaTime{start, kRate})) {
            throw std::runtime_error(writer->error());
        }
    }
    writer->markAsFinished(input);
    if (!writer->finishWriting()) {
        throw std::runtime_error(writer->error());
    }
}

// The project folder, made on first use.
std::filesystem::path twoHourProject()
{
    const char* media = std::getenv("TAVREN_BENCH_MEDIA");
    const std::filesystem::path folder =
        std::filesystem::path(media && *media ? media : "/tmp/tavren-bench-media") / "waveform-2h-h264.tavren";
    if (std::filesystem::exists(folder / "microphone.m4a")) {
        return folder;
    }
    std::filesystem::create_directories(folder);
    const std::string screen = (folder / "screen.mov").string();
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=640x360:r=60:d=10 -c:v libx264 "
                                "-preset superfast -g 60 -bf 0 -pix_fmt yuv420p '" +
                                screen + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("ffmpeg could not make the screen recording");
    }
    writeMicrophone(folder / "microphone.part.m4a");
    std::filesystem::rename(folder / "microphone.part.m4a", folder / "microphone.m4a");
    return folder;
}

// A field of /proc/self/status in KiB.
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_OpenTwoHourMicrophone(benchmark::State& state)
{
    const std::filesystem::path project = twoHourProject();
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = statusKiB("VmRSS");
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        double loadedMs = -1;
        double waveformMs = -1;
        std::size_t values = 0;
        {
            EditorViewModel model;
            model.loadProject(project);
            while (waveformMs < 0 && !model.project().loadError) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (loadedMs < 0 && model.project().isLoaded) {
                    loadedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                }
                if (!model.audioWaveformSamples().empty()) {
                    waveformMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    values = model.audioWaveformSamples().size();
                }
            }
            if (model.project().loadError) {
                state.SkipWithError(model.project().loadError->c_str());
                return;
            }
        }
        state.SetIterationTime(waveformMs / 1000);
        state.counters["loaded_ms"] = loadedMs;
        state.counters["waveform_ms"] = waveformMs;
        state.counters["peak_MiB"] = static_cast<double>(statusKiB("VmHWM") - before) / 1024;
        state.counters["cpu_s"] = cpuSeconds() - cpuBefore;
        state.counters["values"] = static_cast<double>(values);
    }
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    state.SetLabel("load " + load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1)) + ", " +
                   std::to_string(std::thread::hardware_concurrency()) + " cores");
}
BENCHMARK(BM_OpenTwoHourMicrophone)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
