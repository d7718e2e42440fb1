// The player on a 2560x1600 60 frames-per-second recording made the way the recorder makes
// them, with a sound track and without one, at rate 1 and rate 2, shown at its own size in a
// 1280x800 window. A picture counts as shown when the window paints it, and as late when the clock
// had already reached the next picture's time by then. Counters per run:
//   shown_percent  the recording's pictures painted on time
//   late_percent   pictures painted after their successor was due
//   dropped        pictures the player decoded but skipped because the clock had passed them
//   speed_percent  media time played over the wall time it took, over the rate, from the
//                  moment the clock moves
//   start_ms       wall time from asking to play until the clock moves
// Run under scripts/test-env.sh, so that the window goes to a display and sound to a server.
#include "FineSoundClock.h"
#include "RecorderMovie.h"
#include "platform/media/MediaPlayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <set>

using namespace tavren;

namespace {

// Paints the player's latest picture at its own size, so the window shows its top left
// quarter, as a preview zoomed in twice does.
class Screen final : public QWidget {
public:
    explicit Screen(MediaPlayer& player) : player_(player)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1280, 800);
        connect(&player_, &MediaPlayer::pictureShown, this, qOverload<>(&QWidget::update));
    }

    std::size_t onTime() const { return painted_.size() - late_; }
    std::size_t late() const { return late_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MediaPlayer::VideoFrame frame = player_.currentVideoFrame();
        QPainter painter(this);
        if (frame.image.isNull()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        // Copied, not blended, as the editor's preview draws its frame: the picture is opaque.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), frame.image);
        if (!painted_.insert(frame.time).second) {
            return;
        }
        // Time on the clock is what a viewer hears and sees the rest by.
        if (player_.currentTime().seconds() >= frame.time + 1.0 / kRecorderMovieFrameRate) {
            ++late_;
        }
    }

private:
    MediaPlayer& player_;
    std::set<double> painted_;
    std::size_t late_ = 0;
};

void play(benchmark::State& state, bool withSound, float rate)
{
    const std::filesystem::path file = recorderMovie(withSound);
    if (file.empty()) {
        state.SkipWithError("the recording could not be made");
        return;
    }
    constexpr double kPictures = kRecorderMovieSeconds * kRecorderMovieFrameRate;
    double onTime = 0;
    double late = 0;
    double dropped = 0;
    double speed = 0;
    double startup = 0;
    for (auto _ : state) {
        MediaPlayer player(std::make_shared<PlayerItem>(file));
        Screen screen(player);
        screen.show();
        while (player.currentItem()->status() == PlayerItem::Status::unknown) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the player posts its notices
        }
        if (player.currentItem()->status() != PlayerItem::Status::readyToPlay) {
            state.SkipWithError(player.currentItem()->error().c_str());
            return;
        }
        bool ended = false;
        QObject::connect(&player, &MediaPlayer::playedToEnd, [&] { ended = true; });
        QElapsedTimer wall;
        wall.start();
        player.setRate(rate);
        double movingAt = -1; // wall seconds when the clock was first seen moving, and its time then
        double movingFrom = 0;
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (movingAt < 0 && player.currentTime().seconds() > 0) {
                movingAt = static_cast<double>(wall.nsecsElapsed()) / 1e9;
                movingFrom = player.currentTime().seconds();
            }
        }
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9 - movingAt;
        onTime += static_cast<double>(screen.onTime());
        late += static_cast<double>(screen.late());
        dropped += static_cast<double>(player.statistics().framesSkipped);
        speed += (kRecorderMovieSeconds - movingFrom) / rate / seconds;
        startup += movingAt;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["shown_percent"] = onTime / runs / kPictures * 100;
    state.counters["late_percent"] = late / runs / kPictures * 100;
    state.counters["dropped"] = dropped / runs;
    state.counters["speed_percent"] = speed / runs * 100;
    state.counters["start_ms"] = startup / runs * 1000;
}

} // namespace

BENCHMARK_CAPTURE(play, sound_rate1, true, 1.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(play, sound_rate2, true, 2.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(play, silent_rate1, false, 1.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(play, silent_rate2, false, 2.0F)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    return runPlaybackBenchmarks(argc, argv);
}
