/*
 * Works out the texts and switches the playback bar paints from the view model, and carries out
 * the speed button's click. Nothing is kept between calls, so a state describes only the moment it
 * was built and must be asked for again after a change. A click goes through the document, from
 * which the next state reads its speed label.
 */
#include "ui/editor/PlaybackBarModel.h"

#include "editor/EditorViewModel.h"
#include "rendering/TimeAxes.h"
#include "rendering/TimelineAxis.h"

#include <cmath>

namespace tavren {

float nextPlaybackSpeed(float rate)
{
    constexpr std::size_t count = std::size(playbackSpeeds);
    // The speeds are small whole numbers, which a float holds exactly, so == finds them. For 8, i
    // is 3 and (3 + 1) % 4 leads back to index 0.
    for (std::size_t i = 0; i < count; ++i) {
        if (playbackSpeeds[i] == rate) {
            return playbackSpeeds[(i + 1) % count];
        }
    }
    return 1.0F;
}

std::string playbackSpeedLabel(float rate)
{
    // Casting NaN or an infinity to an integer is undefined, so those become 0 first; 1.5 reads
    // "1x".
    const double whole = std::isfinite(rate) ? std::trunc(rate) : 0.0;
    return std::to_string(static_cast<long long>(whole)) + "x";
}

PlaybackBarState playbackBarState(const EditorViewModel& viewModel, const TimeRuler& timelineRuler)
{
    PlaybackBarState state;
    const double duration = viewModel.outputDuration();
    state.currentTime =
        timelineRuler.playheadLabel(viewModel.sliceTimeline().outputTime(viewModel.currentKeptTime()));
    state.totalTime = formatPlayheadTime(duration);
    state.isPlaying = viewModel.isPlaying();
    state.speedLabel = playbackSpeedLabel(viewModel.document().value().playbackRate);
    state.sliceMode = viewModel.selection().isSliceModeEnabled();
    state.sliceTooltip = state.sliceMode ? "Disable slice mode" : "Enable slice mode";
    state.zoomEnabled = duration > 2;
    state.zoomLevel = viewModel.selection().timelineZoomLevel(viewModel.outputDuration());
    std::optional<double> visible = viewModel.selection().timelineVisibleSeconds();
    // A window at least as long as the result hides nothing, so it counts as none: with a 10 s
    // result, 12 is dropped and 4 is kept.
    if (visible && !(*visible < duration)) {
        visible.reset();
    }
    state.zoomTooltip = "Timeline zoom \u2014 " + timelineZoomLabel(visible);
    return state;
}

void cyclePlaybackSpeed(EditorViewModel& viewModel)
{
    ProjectDocument& document = viewModel.document();
    document.set(&EditorStateSnapshot::playbackRate, nextPlaybackSpeed(document.value().playbackRate));
    viewModel.commitEditorChange();
}

} // namespace tavren
