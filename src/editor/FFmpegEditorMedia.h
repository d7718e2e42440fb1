#pragma once
// The editor's players on our own media player (FFmpeg decoding, PulseAudio output).

#include "editor/EditorPlayer.h"

namespace tavren {

class FFmpegEditorMedia final : public EditorMedia {
public:
    std::shared_ptr<EditorPlayer> makePlayer(const std::shared_ptr<const MediaAsset>& asset) override;
    void loadTracks(const std::shared_ptr<const MediaAsset>& asset, TracksLoaded done) override;
};

} // namespace tavren
