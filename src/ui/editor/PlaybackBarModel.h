#pragma once
// What the playback bar shows and what its speed button does, worked out from the editor's
// view model; the bar only paints these texts and states.

#include <optional>
#include <string>

namespace tavren {

class EditorViewModel;

// Hours, minutes and seconds ("%02d:%02d:%02d", hours not limited to two digits), the
// seconds cut to whole ones; "00:00:00" for a value that is not finite.
std::string formatPlaybackTime(double seconds);

// The speeds the button cycles through, in order.
inline constexpr float playbackSpeeds[] = {1.0F, 2.0F, 4.0F, 8.0F};

// The speed after `rate`: the next of playbackSpeeds (8 wraps to 1); 1 for a rate that is
// none of them.
float nextPlaybackSpeed(float rate);
// The integer part of the rate followed by "x".
std::string playbackSpeedLabel(float rate);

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

PlaybackBarState playbackBarState(const EditorViewModel& viewModel);

// The speed button's click: the next speed, applied to the players while playing, recorded
// as one undo step and saved.
void cyclePlaybackSpeed(EditorViewModel& viewModel);

} // namespace tavren
