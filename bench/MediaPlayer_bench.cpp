// Preview playback of a large screen recording: the player should show every picture of a
// 60 frames-per-second 2560x1600 HEVC recording at rate 1, and at rate 2 (120 pictures a
// second of wall time) at least 60 a second. Counters per run: pictures shown, and pictures
// dropped because they were decoded after their successor was due.
//   TAVREN_BENCH_PLAYER_MOVIE  an existing recording to play; otherwise one is generated
// Run under scripts/test-env.sh so that sound goes to a sound server.
#include "platform/media/MediaPlayer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

using namespace tavren;

namespace {

constexpr int kSeconds = 10;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "MediaPlayer_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

std::filesystem::path movie()
{
    if (const char* given = std::getenv("TAVREN_BENCH_PLAYER_MOVIE")) {
        return given;
    }
    static const std::filesystem::path made = [] {
        const auto path = std::filesystem::temp_directory_path() / "tavren-bench-player-2560x1600.mov";
        if (!std::filesystem::exists(path)) {
            const std::string command =
                "ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=2560x1600:r=60:d=" + std::to_string(kSeconds) +
                " -f lavfi -i sine=f=440:d=" + std::to_string(kSeconds) +
                " -c:v libx265 -preset ultrafast -tag:v hvc1 -pix_fmt yuv420p -c:a aac '" + path.string() + "'";
            if (std::system(command.c_str()) != 0) {
                return std::filesystem::path();
            }
        }
        return path;
    }();
    return made;
}

void play(benchmark::State& state, float rate)
{
    QCoreApplication& app = application();
    const std::filesystem::path file = movie();
    if (file.empty()) {
        state.SkipWithError("the recording could not be made");
        return;
    }
    MediaPlayer::Statistics total;
    for (auto _ : state) {
        MediaPlayer player(std::make_shared<PlayerItem>(file));
        while (player.currentItem()->status() == PlayerItem::Status::unknown) {
            app.processEvents(QEventLoop::WaitForMoreEvents); // the player posts its notices: block until one comes
        }
        if (player.currentItem()->status() != PlayerItem::Status::readyToPlay) {
            state.SkipWithError(player.currentItem()->error().c_str());
            return;
        }
        bool ended = false;
        QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { ended = true; });
        player.setRate(rate);
        while (!ended) {
            app.processEvents(QEventLoop::WaitForMoreEvents); // the player posts its notices: block until one comes
        }
        const MediaPlayer::Statistics run = player.statistics();
        total.framesPresented += run.framesPresented;
        total.framesSkipped += run.framesSkipped;
    }
    state.counters["shown"] = benchmark::Counter(static_cast<double>(total.framesPresented), benchmark::Counter::kAvgIterations);
    state.counters["dropped"] = benchmark::Counter(static_cast<double>(total.framesSkipped), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK_CAPTURE(play, rate1, 1.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(play, rate2, 2.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
