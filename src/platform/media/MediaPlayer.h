#pragma once
// Plays one item (a file or a composition): pictures decoded on a thread of their own,
// converted on another and handed to the preview as images, sound decoded on a third and
// played through the sound server, all following one playback clock (driven by the sound
// when the item has any). Stands in for a media player. Every member is called on the main
// thread, and every callback and signal arrives there.

#include "platform/media/MediaTime.h"
#include "platform/media/PlayerItem.h"

#include <QImage>
#include <QRect>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QTimer;

namespace tavren {

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(std::shared_ptr<PlayerItem> item);
    // Returns at once: the player's threads are told to end and are joined elsewhere.
    ~MediaPlayer() override;

    PlayerItem* currentItem() const { return item_.get(); }

    // Playing at rate 1, and pausing (rate 0).
    void play() { setRate(1); }
    void pause() { setRate(0); }
    // Above 0 plays at that speed (held within 1/64 to 256), with the sound's pitch kept;
    // 0 (or below) pauses. The rate drops to 0 when the item plays to its end.
    void setRate(float rate);
    float rate() const { return rate_; }

    void setVolume(float volume);
    float volume() const { return volume_; }
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }

    using SeekCompletion = std::function<void(bool finished)>;
    // Moves to `time` (clamped to the item) and lands exactly there: the picture shown is
    // the frame on screen at that instant. The completion runs once that picture is shown,
    // with false when a later seek overtook this one. Seeks merge: while one is still
    // finding its picture, a new one waits in its place, and a newer one replaces it, so a
    // burst of seeks (scrubbing) decodes the pictures of at most two of them.
    void seek(MediaTime time, SeekCompletion completion = {});
    MediaTime currentTime() const;

    using TimeObserver = std::function<void(MediaTime)>;
    // Calls `observer` every `interval` while playing, and once after every seek, start
    // and stop. Returns the token for removeTimeObserver.
    int addPeriodicTimeObserver(MediaTime interval, TimeObserver observer);
    void removeTimeObserver(int token);

    struct VideoFrame {
        QImage image;     // Format_ARGB32_Premultiplied, upright; null before the first frame
        double time = -1; // the frame's time on the item's time line
        QRect area;       // the part of the video it shows (pixels of the upright video); empty: all
    };
    VideoFrame currentVideoFrame() const;

    // Pictures are converted to cover `size` (pixels, upright) and no larger than the video,
    // so a small view does not pay for converting full-size frames; an empty size keeps the
    // video's own size. With `area` (pixels of the upright video) only that part of the
    // video is converted, as a zoomed view shows it: to exactly `size` when the part lies
    // within the video and `size` is no larger than it (all of the video is such a part),
    // else to cover `size`. Paused, a larger size or another area shows the current
    // picture again as asked.
    void setPictureSize(QSize size, QRect area = {});

    struct Statistics {
        std::uint64_t framesPresented = 0;
        std::uint64_t framesSkipped = 0; // decoded but dropped because the clock had passed them
        std::uint64_t framesDecoded = 0; // pictures taken from the item, shown or not
    };
    Statistics statistics() const;

signals:
    // The item played to its end; the rate has dropped to 0.
    void playedToEnd();
    // currentVideoFrame changed. Pictures shown faster than the main thread takes them are
    // told once.
    void pictureShown();

private:
    struct Engine;
    struct Observer {
        MediaTime interval;
        TimeObserver callback;
        QTimer* timer = nullptr;
        double nextDue = 0;
    };

    void loaded(std::shared_ptr<Engine> engine);
    void loadFailed(const std::string& error);
    void restartSound(double time, bool running);
    // Hands the picture thread a new run from `start`.
    void startVideoRun(MediaTime start);
    // Whether the current run's first picture is on screen (always, without video).
    bool pictureReady() const;
    void startClock();
    void stopClock();
    void runPresented(std::uint64_t run);
    void failedWhilePlaying(const std::string& error);
    void startTimers();
    void stopTimers();
    void scheduleObserver(Observer& observer);
    void notifyObservers();
    void checkEnd();

    std::shared_ptr<PlayerItem> item_;
    std::shared_ptr<Engine> engine_; // set once loaded
    std::stop_source loading_; // stops a load whose player is gone at its next step
    float rate_ = 0;
    float runRate_ = 1;
    QSize pictureSize_;
    QRect pictureArea_;
    float volume_ = 1;
    bool muted_ = false;
    double pendingTime_ = 0;
    std::uint64_t videoRun_ = 0;
    std::uint64_t shownRun_ = 0; // the latest run whose first picture was shown
    // A seek made while the current run had not shown its first picture yet: it starts
    // once that picture is shown, with the completions keyed videoRun_ + 1.
    std::optional<MediaTime> waitingSeek_;
    std::vector<std::pair<std::uint64_t, SeekCompletion>> seekCompletions_;
    int nextObserverToken_ = 1;
    std::map<int, Observer> observers_;
    QTimer* endTimer_ = nullptr;
};

} // namespace tavren
