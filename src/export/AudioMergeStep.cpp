/*
 * Finishes an export without adding sound: the video itself is moved to the output path, so it no
 * longer remains at its old one. The cancel check comes first, so a cancelled call leaves both
 * paths untouched.
 */
#include "export/AudioMergeStep.h"

#include "export/ExportError.h"
#include "export/ExportStaging.h"

namespace tavren {

std::filesystem::path VideoOnlyMergeStep::mergeAudio(const std::filesystem::path& video,
                                                     const std::filesystem::path&,
                                                     const std::optional<std::filesystem::path>&,
                                                     const std::optional<ClickSound>&, const ExportTimelineCalculator&,
                                                     const std::filesystem::path& output)
{
    if (isCancelled()) {
        throw ExportError::cancelled();
    }
    moveIntoPlace(video, output);
    return output;
}

} // namespace tavren
