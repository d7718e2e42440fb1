/*
 * Builds immutable assets from a file or a composition and turns either into a list of pieces.
 * Only loadAssetTracks touches the disk, so a bad file goes unnoticed until then.
 */
#include "platform/media/MediaAsset.h"

#include "platform/media/MediaError.h"
#include "platform/media/MovieProbe.h"

namespace tavren {

std::shared_ptr<const MediaAsset> MediaAsset::ofFile(std::filesystem::path file)
{
    // The constructor is private, which rules out std::make_shared.
    auto asset = std::shared_ptr<MediaAsset>(new MediaAsset());
    asset->file_ = std::move(file);
    return asset;
}

std::shared_ptr<const MediaAsset> MediaAsset::ofComposition(Composition composition)
{
    auto asset = std::shared_ptr<MediaAsset>(new MediaAsset());
    asset->composition_ = std::move(composition);
    return asset;
}

Composition loadAssetTracks(const MediaAsset& asset)
{
    if (!asset.file()) {
        return asset.composition();
    }
    const std::filesystem::path& file = *asset.file();
    const MovieInfo info = probeMovie(file);
    if (info.videoTracks.empty() && info.audioTracks.empty()) {
        throw MediaError("\"" + file.string() + "\" holds neither video nor audio");
    }
    Composition tracks;
    const auto add = [&](MediaKind kind, const TrackRange& range) {
        // The track's start serves both as the place in the file and on the time line, so sound
        // beginning 0.5 s after the picture keeps that offset.
        tracks.pieces.push_back({file, kind, range.start, range.duration, range.start});
    };
    if (!info.videoTracks.empty()) {
        add(MediaKind::video, info.videoTracks.front().range);
    }
    if (!info.audioTracks.empty()) {
        add(MediaKind::audio, info.audioTracks.front().range);
    }
    return tracks;
}

} // namespace tavren
