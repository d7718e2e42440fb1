#pragma once
// Sound out through PulseAudio: interleaved float samples written to one playback stream
// at a time. Each new run of samples (after a seek or a change of speed) gets a fresh
// stream, named by a generation number, so that what the server has played of the
// current run can be read as a clock that starts at zero.
//
// Thread use: one writer thread calls write() and drain(); any thread may call reset(),
// setCorked(), playedSeconds() and interrupt().

#include "platform/audio/PulseConnection.h"

#include <cstdint>
#include <span>
#include <string>

struct pa_stream;

namespace tavren {

class PulseAudioOutput {
public:
    // Throws AudioError when the sound server cannot be reached.
    PulseAudioOutput(int sampleRate, int channels);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    // Drops the current stream with what it has not played and starts a new generation;
    // a write or drain blocked on the old one returns false.
    std::uint64_t reset();
    // Writes interleaved samples, opening the generation's stream first; blocks while the
    // server's buffer is full. False when the generation is no longer current, after
    // interrupt(), or when the stream failed (see failure()).
    bool write(std::uint64_t generation, std::span<const float> samples);
    // Waits until everything written has been played. False as write().
    bool drain(std::uint64_t generation);
    // A corked stream holds its place and plays nothing; streams opened later start corked.
    void setCorked(bool corked);
    // Seconds of the generation's stream that have reached the speaker, carried on by the
    // clock from the server's last report; 0 for another generation or before anything played.
    double playedSeconds(std::uint64_t generation);
    // Makes every blocked and later write or drain return false.
    void interrupt();
    // Empty while the server works; otherwise what failed.
    std::string failure();

private:
    bool openStream();
    void closeStream();
    bool usable(std::uint64_t generation) const;

    PulseConnection connection_;
    int sampleRate_;
    int channels_;
    pa_stream* stream_ = nullptr;
    std::uint64_t generation_ = 0;
    bool corked_ = false;
    std::uint64_t written_ = 0;  // bytes written to the current stream
    double lastPlayed_ = 0;      // the last position read, kept while the reports are out of date
    bool interrupted_ = false;
    std::string failure_;
};

} // namespace tavren
