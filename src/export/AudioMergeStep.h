#pragma once
// The sound step of an MP4 export, as the export service sees it: from the silent movie the
// video writer left, the recording's sound files and the output timeline, write the output
// movie. The service creates one step per export through a factory, so tests can put a
// step of their own in the merger's place.
//
// mergeAudio blocks for as long as the work takes; the service calls it on the export's
// road thread with the export's cancellation token. A stop requested on it (from any
// thread) only asks: the running merge reads it, and its reads of the recordings end at
// the next one; the merge then ends with ExportError::cancelled or its own failure.

#include "export/ExportTimelineCalculator.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tavren {

class AudioMergeStep {
public:
    struct ClickSound {
        std::filesystem::path url;
        std::vector<double> sourceTimes; // recording seconds of the clicks
        float volume = 1;                // 1 plays the file at its own level

        bool operator==(const ClickSound&) const = default;
    };

    virtual ~AudioMergeStep() = default;

    // Writes `output` (replacing a file there) and returns it. `video` is left to the caller
    // unless it became the output.
    virtual std::filesystem::path mergeAudio(const std::filesystem::path& video,
                                             const std::filesystem::path& systemAudio,
                                             const std::optional<std::filesystem::path>& microphone,
                                             const std::optional<ClickSound>& clickSound,
                                             const ExportTimelineCalculator& timeline,
                                             const std::filesystem::path& output,
                                             std::stop_token cancellation) = 0;
};

using AudioMergeStepFactory = std::function<std::unique_ptr<AudioMergeStep>()>;

} // namespace tavren
