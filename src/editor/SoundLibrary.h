#pragma once
// What the editor needs of the media layer to play a click sound: find the application's
// resource file and open a short sound on it. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace tavren {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void setVolume(float volume) = 0;
    // Seconds from the sound's start.
    virtual void setCurrentTime(double time) = 0;
    // Plays from the current time; a sound that is playing goes on from there.
    virtual void play() = 0;
};

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;
    // The file of an application resource; none when the application has no such resource.
    virtual std::optional<std::filesystem::path> resource(std::string_view name, std::string_view type) const = 0;
    // A player prepared on `file`; throws std::runtime_error describing why it cannot.
    virtual std::shared_ptr<SoundPlayer> open(const std::filesystem::path& file) const = 0;
};

} // namespace tavren
