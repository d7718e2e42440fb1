/*
 * Turns a recording's peak outline into the values of a waveform. The kept pieces become sample
 * ranges, their total sets one run length shared by all pieces, and each run yields one peak. The
 * peaks are finally divided by the loudest, so their scale depends on what is kept.
 */
#include "editor/MicrophoneWaveform.h"

#include <algorithm>
#include <cstdint>

namespace tavren {
namespace {

struct SampleRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

std::vector<SampleRange> sampleRanges(const std::vector<TimeRange>& keptRanges, double rate, double length)
{
    std::vector<SampleRange> ranges;
    for (const TimeRange& kept : keptRanges) {
        const double from = std::max(kept.start, 0.0) * rate;
        const double to = std::min(kept.end, length) * rate;
        if (!(from < to)) { // also a piece past the end, or one that is not a number
            continue;
        }
        // Cut towards zero.
        const auto start = static_cast<std::int64_t>(from);
        const auto end = static_cast<std::int64_t>(to);
        // A piece within one sample vanishes: at a rate of 100, 0.101 to 0.109 cuts to 10 at both
        // ends.
        if (start < end) {
            ranges.push_back({start, end});
        }
    }
    return ranges;
}

// Samples per value: twenty values per second of kept audio, within 500...12000.
std::int64_t runLength(std::int64_t kept, double rate)
{
    constexpr std::int64_t fewest = 500;
    constexpr std::int64_t most = 12000;
    // At 48000 samples a second, 100 seconds wish for 2000 values and get runs of 2400. Ten
    // seconds wish for only 200, so the floor of 500 applies and runs are 960.
    const auto wished = static_cast<std::int64_t>(static_cast<double>(kept) / rate * 20);
    if (wished < fewest) {
        return kept >= fewest ? kept / fewest : 1;
    }
    if (wished >= most) {
        return kept >= most ? kept / most : 1;
    }
    // At least 1, because waveformPeaks advances by this length and would not get on with 0.
    return std::max<std::int64_t>(kept / wished, 1);
}

} // namespace

std::vector<float> waveformPeaks(const AudioPeakEnvelope& envelope, const std::vector<TimeRange>& keptRanges)
{
    if (envelope.sampleRate <= 0 || envelope.sampleCount <= 0) {
        return {};
    }
    const double rate = envelope.sampleRate;
    const double length = static_cast<double>(envelope.sampleCount) / rate;
    const std::vector<SampleRange> ranges = sampleRanges(keptRanges, rate, length);
    std::int64_t kept = 0;
    for (const SampleRange& range : ranges) {
        kept += range.end - range.start;
    }
    if (kept < 1) {
        return {};
    }
    const std::int64_t run = runLength(kept, rate);
    std::vector<float> peaks;
    for (const SampleRange& range : ranges) {
        for (std::int64_t first = range.start; first < range.end; first += run) {
            // The last run of a piece is cut at the piece's end.
            peaks.push_back(envelope.peakOver(first, std::min(first + run, range.end)));
        }
    }
    // At least one sample is kept here, so peaks is not empty and the iterator can be
    // dereferenced.
    const float loudest = *std::max_element(peaks.begin(), peaks.end());
    // Silence stays at zero instead of being divided by zero.
    if (loudest > 0) {
        for (float& peak : peaks) {
            peak /= loudest;
        }
    }
    return peaks;
}

} // namespace tavren
