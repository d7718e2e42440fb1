#pragma once
// What the playback bar shows and what its speed button does, worked out from the editor's
// view model; the bar only paints these texts and states.

#include "ui/editor/timeline/TimeRuler.h"

#include <optional>
#include <string>

namespace tavren {

class EditorViewModel;

// The speeds the button cycles through, in order.
inline constexpr float playbackSpeeds[] = {1.0F, 2.0F, 4.0F, 8.0F};

// The speed after `rate`: the next of playbackSpeeds (8 wraps to 1); 1 for a rate that is
// none of them.
float nextPlaybackSpeed(float rate);
// The integer part of the rate followed by "x".
std::string playbackSpeedLabel(float rate);

// The times read as the timeline's do, "0:09" in whole seconds: the playhead as the
// timeline's playhead label reads it on `timelineRuler` (the second of the point it is
// drawn on), the total cut to whole seconds as the slices' lengths are.
struct PlaybackBarState {
    std::string currentTime; // the playhead on the output axis
    std::string totalTime;   // the edited result's length
    bool isPlaying = false;
    std::string playTooltip = "Play/Pause (Space)";
    std::string speedLabel;
    bool sliceMode = false;
    std::string sliceTooltip;
    bool zoomEnabled = false; // only for results longer than 2 s
    double zoomLevel = 0;
    std::string zoomTooltip;

    bool operator==(const PlaybackBarState&) const = default;
};

PlaybackBarState playbackBarState(const EditorViewModel& viewModel, const TimeRuler& timelineRuler);

// The speed button's click: the next speed, applied to the players while playing, recorded
// as one undo step and saved.
void cyclePlaybackSpeed(EditorViewModel& viewModel);

} // namespace tavren
