#pragma once
// What a player plays: a media file (its first video and its first audio track) or a
// composition of pieces of files. Assets are shared and never change; the editor tells two
// apart by identity.

#include "platform/media/Composition.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tavren {

class MediaAsset {
public:
    static std::shared_ptr<const MediaAsset> ofFile(std::filesystem::path file);
    static std::shared_ptr<const MediaAsset> ofComposition(Composition composition);

    // Set for a file asset.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // The pieces of a composition asset; empty for a file asset.
    const Composition& composition() const { return composition_; }

private:
    MediaAsset() = default;

    std::optional<std::filesystem::path> file_;
    Composition composition_;
};

// Blocking (reads the file's headers): the asset's tracks as pieces on its own time line.
// A file gives one piece per kind, its first track of that kind over the track's own range;
// a composition gives its pieces. Throws MediaError when the file cannot be read, or holds
// neither video nor audio.
Composition loadAssetTracks(const MediaAsset& asset);

} // namespace tavren
