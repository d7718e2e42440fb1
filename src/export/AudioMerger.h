#pragma once
// Gives an exported movie its sound. The video writer leaves a silent movie; the merger
// lays the system audio, the microphone and the click sounds out on the output time line
// (cutting, moving and retiming each recorded piece as the export's source ranges say),
// mixes them with their volumes into one AAC file, and copies that sound and the video,
// unchanged, into the output movie. Without any sound the silent movie becomes the output.
//
// mergeAudio blocks for as long as the work takes, so the export service runs it off the
// main thread. A stop of its cancellation token only asks: the merge reads it before each
// stage and all through the running stage, and every read of a sound file ends at its next
// step; a stage stopped that way ends as an unfinished stage (encodingFailed), which the
// service reports as cancelled.

#include "export/AudioMergeStep.h"
#include "export/ExportSourceRange.h"
#include "platform/media/AudioMix.h"
#include "platform/media/MediaTime.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tavren {

class AudioMerger final : public AudioMergeStep {
public:
    // Track identifiers of the mix.
    static constexpr int systemAudioTrackID = 1;
    static constexpr int microphoneTrackID = 2;
    static constexpr int clickSoundTrackID = 3;

    // Writes `output` (replacing a file there) from the silent movie `video` and returns
    // `output`. `microphone` and `clickSound` are left out when absent. Throws ExportError
    // (encodingFailed with the stage's reason, or cancelled when the stop came before a
    // stage), MediaError when `video` cannot be read, FileError when `output` cannot be
    // replaced or `video` moved there. The temporary sound file never outlives the call;
    // `video` is left to the caller unless it became the output.
    std::filesystem::path mergeAudio(const std::filesystem::path& video, const std::filesystem::path& systemAudio,
                                     const std::optional<std::filesystem::path>& microphone,
                                     const std::optional<ClickSound>& clickSound,
                                     const ExportTimelineCalculator& timeline,
                                     const std::filesystem::path& output, std::stop_token cancellation) override;

    // The track of `source` laid along `ranges`: each range's piece of the recording, as
    // far as the file holds it, at its output time and retimed by its speed (pitch kept).
    // None when the file has no audio, holds none of the ranges, or cannot be read (that
    // is logged and is not a failure).
    static std::optional<AudioMixTrack> addAudioTrack(const std::filesystem::path& source, int trackID,
                                                      const std::vector<ExportSourceRange>& ranges);

    // The click sound at every click that the ranges keep, each cut short where the next
    // click starts, at the click volume; clicks at or after `videoDuration` are dropped.
    // None when no click sounds. Throws MediaError when the sound file cannot be read.
    static std::optional<AudioMixTrack> addClickSoundTrack(const ClickSound& clickSound,
                                                           const std::vector<ExportSourceRange>& ranges,
                                                           MediaTime videoDuration);
};

} // namespace tavren
