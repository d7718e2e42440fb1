/*
 * Puts the editor's player interface on top of MediaPlayer and loads an asset's tracks off the
 * main thread. Transport, sound and picture calls pass through to the player, with times converted
 * between plain seconds and MediaTime on the way. The player's end and picture signals are fanned
 * out to observers held here by token. Track loading works in the background and posts its tracks
 * or its error text back to the main thread.
 */
#include "editor/FFmpegEditorMedia.h"

#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaPlayer.h"

#include <QObject>

#include <map>

namespace tavren {

namespace {

class EditorMediaPlayer final : public EditorPlayer {
public:
    explicit EditorMediaPlayer(const MediaAsset& asset)
        : player_(asset.file() ? std::make_shared<PlayerItem>(*asset.file()) : std::make_shared<PlayerItem>(asset.composition()))
    {
        QObject::connect(&player_, &MediaPlayer::playedToEnd, [this] {
            // An observer may remove itself (or others) while the end is told.
            const std::map<int, std::function<void()>> observers = endObservers_;
            for (const auto& [token, observer] : observers) {
                observer();
            }
        });
        QObject::connect(&player_, &MediaPlayer::pictureShown, [this] {
            // Copied for the same reason as the end observers: erasing from the map inside a
            // callback could invalidate the loop's iterator. An observer removed during a round is
            // still called in that round.
            const std::map<int, std::function<void()>> observers = pictureObservers_;
            for (const auto& [token, observer] : observers) {
                observer();
            }
        });
    }

    void pause() override { player_.pause(); }
    float rate() const override { return player_.rate(); }
    void setRate(float rate) override { player_.setRate(rate); }
    void seek(double time) override { player_.seek(MediaTime::fromSeconds(time, 1'000'000'000)); }
    double currentTime() const override { return player_.currentTime().seconds(); }
    // None until the item is ready, so a caller can tell a length not yet known from a length of
    // zero.
    std::optional<double> readyDuration() const override
    {
        const PlayerItem* item = player_.currentItem();
        if (!item || item->status() != PlayerItem::Status::readyToPlay) {
            return std::nullopt;
        }
        return item->duration().seconds();
    }
    void setVolume(float volume) override { player_.setVolume(volume); }
    void setMuted(bool muted) override { player_.setMuted(muted); }

    ItemStatus itemStatus() const override
    {
        switch (player_.currentItem()->status()) {
        case PlayerItem::Status::readyToPlay:
            return ItemStatus::readyToPlay;
        case PlayerItem::Status::failed:
            return ItemStatus::failed;
        case PlayerItem::Status::unknown:
            break;
        }
        return ItemStatus::unknown;
    }
    std::string itemError() const override { return player_.currentItem()->error(); }
    void observeItemStatus(std::function<void()> onChange) override
    {
        // Follows the item that is current at the time of this call. The connection ends when
        // either that item or player_ is destroyed.
        QObject::connect(player_.currentItem(), &PlayerItem::statusChanged, &player_, std::move(onChange));
    }

    int addPeriodicTimeObserver(double intervalSeconds, std::function<void(double)> observer) override
    {
        // The wrapper owns the observer and hands it seconds, so MediaTime stays out of the
        // editor's interface.
        return player_.addPeriodicTimeObserver(MediaTime::fromSeconds(intervalSeconds, 1'000'000'000),
                                               [observer = std::move(observer)](MediaTime time) { observer(time.seconds()); });
    }
    void removeTimeObserver(int token) override { player_.removeTimeObserver(token); }
    int addEndObserver(std::function<void()> observer) override
    {
        // Stored under the present counter value, which is then returned and advanced, so the
        // token handed out is the key that removeEndObserver erases.
        endObservers_.emplace(nextToken_, std::move(observer));
        return nextToken_++;
    }
    void removeEndObserver(int token) override { endObservers_.erase(token); }

    Picture currentPicture() const override
    {
        MediaPlayer::VideoFrame frame = player_.currentVideoFrame();
        return {std::move(frame.image), frame.time, frame.area};
    }
    int addPictureObserver(std::function<void()> observer) override
    {
        pictureObservers_.emplace(nextToken_, std::move(observer));
        return nextToken_++;
    }
    void removePictureObserver(int token) override { pictureObservers_.erase(token); }
    void setPictureSize(QSize size, QRect area) override { player_.setPictureSize(size, area); }

private:
    MediaPlayer player_;
    std::map<int, std::function<void()>> endObservers_;
    std::map<int, std::function<void()>> pictureObservers_;
    // One counter serves both maps, so an end observer and a picture observer of the same player
    // never share a token. Time observers get theirs from MediaPlayer, and each token must go back
    // to the remove method of its own kind.
    int nextToken_ = 1;
};

} // namespace

// The asset must not be null, as it is dereferenced at once.
std::shared_ptr<EditorPlayer> FFmpegEditorMedia::makePlayer(const std::shared_ptr<const MediaAsset>& asset)
{
    return std::make_shared<EditorMediaPlayer>(*asset);
}

void FFmpegEditorMedia::loadTracks(const std::shared_ptr<const MediaAsset>& asset, TracksLoaded done)
{
    // The task holds its own reference to the asset, so the asset outlives the caller's until
    // loading is over.
    runInBackground([asset, done = std::move(done)] {
        std::optional<Composition> tracks;
        std::string error;
        try {
            // On a MediaError tracks stays empty and error carries the text; on success error
            // stays empty.
            tracks = loadAssetTracks(*asset);
        } catch (const MediaError& failure) {
            error = failure.what();
        }
        postToMain([done, tracks = std::move(tracks), error = std::move(error)] { done(tracks, error); });
    });
}

} // namespace tavren
