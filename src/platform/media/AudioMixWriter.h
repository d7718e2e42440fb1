#pragma once
// Renders an audio mix (AudioMix.h) into one sound file, the way an exporter of an
// audio-only composition would.

#include "platform/media/AudioMix.h"

#include <filesystem>
#include <stop_token>

namespace tavren {

// Sample rate and channels of the mixed file.
inline constexpr int kAudioMixSampleRate = 48000;
inline constexpr int kAudioMixChannels = 2;

// Writes an M4A file at `output` with one AAC track (kAudioMixSampleRate, stereo) that runs
// from time zero to the end of the mix's last piece: every piece decoded from its file,
// retimed at its recorded pitch when its target duration differs from its source duration,
// scaled by its track's volume of the moment, and the tracks summed; silence where no piece
// plays. The work streams: it keeps a fraction of a second of sound per track, never a
// whole file. Returns false, with the partial file removed, when a stop of `cancellation`
// is requested before the file is complete. Throws MediaError, with the partial file removed, when a
// piece's file cannot be read or the output cannot be written.
bool writeAudioMix(const AudioMix& mix, const std::filesystem::path& output, std::stop_token cancellation);

} // namespace tavren
