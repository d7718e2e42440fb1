#pragma once
// What a player plays: one media file (its first video and first audio track) or a
// composition. The item learns its duration and whether it can be played when a player
// loads it; until then its status is unknown. Lives on the main thread.

#include "platform/media/Composition.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>

namespace tavren {

class PlayerItem : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, readyToPlay, failed };

    explicit PlayerItem(std::filesystem::path file);
    explicit PlayerItem(Composition composition);

    // The file of a file item; none for a composition.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // The composition a composition item plays; for a file item, once loaded, the pieces
    // of the file's tracks.
    const Composition& composition() const { return composition_; }

    Status status() const { return status_; }
    // The failure's text when the status is failed.
    const std::string& error() const { return error_; }
    // Known once ready to play; zero before.
    MediaTime duration() const { return duration_; }

    // Called by the player that loads the item.
    void markReady(Composition composition);
    void markFailed(std::string error);

signals:
    void statusChanged();

private:
    std::optional<std::filesystem::path> file_;
    Composition composition_;
    Status status_ = Status::unknown;
    std::string error_;
    MediaTime duration_;
};

} // namespace tavren
