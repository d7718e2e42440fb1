#pragma once
// An audio-only composition with its mix: tracks of pieces of sound files laid on one
// output time line, each piece possibly retimed, and each track's volume as steps over
// that time line. writeAudioMix (AudioMixWriter.h) renders it into one sound file.

#include "platform/media/MediaTime.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace tavren {

struct AudioMixPiece {
    std::filesystem::path file; // its first audio track
    MediaTime sourceStart;      // on the file's own time line
    MediaTime sourceDuration;
    MediaTime targetStart;      // on the mix's time line
    // Differs from sourceDuration when the piece is retimed: it then plays faster or
    // slower at its recorded pitch.
    MediaTime targetDuration;

    MediaTime targetEnd() const { return targetStart + targetDuration; }
    bool operator==(const AudioMixPiece&) const = default;
};

// The track plays at `volume` from `time` until the next step; 1 before the first step.
struct AudioVolumeStep {
    MediaTime time;
    float volume = 1;
    bool operator==(const AudioVolumeStep&) const = default;
};

struct AudioMixTrack {
    int trackID = 0;
    std::vector<AudioMixPiece> pieces; // in target order, not overlapping
    std::vector<AudioVolumeStep> volumeSteps; // in time order

    bool operator==(const AudioMixTrack&) const = default;
};

struct AudioMix {
    std::vector<AudioMixTrack> tracks;

    // Where the last piece of any track ends; zero without pieces.
    MediaTime duration() const
    {
        MediaTime end = MediaTime::zero();
        for (const AudioMixTrack& track : tracks) {
            for (const AudioMixPiece& piece : track.pieces) {
                end = std::max(end, piece.targetEnd());
            }
        }
        return end;
    }
    bool operator==(const AudioMix&) const = default;
};

} // namespace tavren
