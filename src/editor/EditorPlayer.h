#pragma once
// What the editor asks of one media player (screen, camera or microphone) and of the media
// layer that makes players and reads assets. A player plays whenever its rate is not zero:
// the editor starts playback by setting rates, never with a separate play command. Each
// player has one item, made with it. Every time crossing this interface is in seconds of
// player time. Main thread only: every callback arrives there.

#include "platform/media/Composition.h"
#include "platform/media/MediaAsset.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavren {

class EditorPlayer {
public:
    enum class ItemStatus { unknown, readyToPlay, failed };
    struct Picture {
        QImage image;     // upright, premultiplied ARGB; null before the first picture
        double time = -1; // of the picture on the player's time line
        QRect area;       // the part of the video it shows (pixels); empty: all of it
    };

    virtual ~EditorPlayer() = default;

    virtual void pause() = 0;
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;
    // Lands exactly on `time` and returns at once. A burst of seeks (scrubbing) ends on the
    // last one without decoding each of those before it.
    virtual void seek(double time) = 0;
    virtual double currentTime() const = 0;
    // Of the current item once it is ready to play; none before, or without an item.
    virtual std::optional<double> readyDuration() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMuted(bool muted) = 0;

    virtual ItemStatus itemStatus() const = 0;
    // The failure's description once the item failed; empty when it gave none.
    virtual std::string itemError() const = 0;
    // `onChange` runs on every change of the item's status.
    virtual void observeItemStatus(std::function<void()> onChange) = 0;

    // Calls `observer` with the player's time about every `intervalSeconds` while playing,
    // and after jumps. Returns the token that removes it.
    virtual int addPeriodicTimeObserver(double intervalSeconds, std::function<void(double)> observer) = 0;
    virtual void removeTimeObserver(int token) = 0;
    // `observer` runs each time the item plays to its end. Returns the token that removes it.
    virtual int addEndObserver(std::function<void()> observer) = 0;
    virtual void removeEndObserver(int token) = 0;

    // The picture on screen now, and `observer` each time it changes. The token removes it.
    virtual Picture currentPicture() const = 0;
    virtual int addPictureObserver(std::function<void()> observer) = 0;
    virtual void removePictureObserver(int token) = 0;
    // Pictures need to cover `size` (pixels) only: a small view takes smaller pictures,
    // cheaper to make. Empty for the video's own size. With `area` (pixels of the video),
    // pictures show that part only, covering `size`: a zoomed view converts no more than it
    // shows.
    virtual void setPictureSize(QSize size, QRect area) = 0;
};

// Makes players and loads what assets hold.
class EditorMedia {
public:
    virtual ~EditorMedia() = default;

    // A new player with a new item for the asset.
    virtual std::shared_ptr<EditorPlayer> makePlayer(const std::shared_ptr<const MediaAsset>& asset) = 0;

    // The asset's tracks (loadAssetTracks), or the description of why they cannot be read.
    using TracksLoaded = std::function<void(std::optional<Composition> tracks, std::string error)>;
    // Loads off the main thread; `done` runs later on the main thread.
    virtual void loadTracks(const std::shared_ptr<const MediaAsset>& asset, TracksLoaded done) = 0;
};

} // namespace tavren
