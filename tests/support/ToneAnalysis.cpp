/*
 * Measures tones and loudness in a mono sound, for checks on what was recorded or exported. Each
 * measurement turns its start and length in seconds into a clipped sample range through window.
 * toneSpans and burstStarts step through the whole sound with toneLevel and rmsLevel and join the
 * steps into spans or starts.
 */
#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavren::test {

namespace {

// The window's sample range, clipped to the sound.
std::pair<std::size_t, std::size_t> window(const MonoSound& sound, double start, double length)
{
    // Clamped while still a double, since converting a negative value to size_t would be
    // undefined.
    const auto clip = [&](double seconds) {
        const double index = std::floor(seconds * sound.sampleRate);
        return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(sound.samples.size())));
    };
    return {clip(start), clip(start + length)};
}

} // namespace

double toneLevel(const MonoSound& sound, double hz, double start, double length)
{
    const auto [first, end] = window(sound, start, length);
    if (end <= first) {
        return 0;
    }
    // The Goertzel algorithm: a two-term recurrence that gives the strength of one frequency
    // without a full transform.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / sound.sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (std::size_t i = first; i < end; ++i) {
        const double current = sound.samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // Scaled to amplitude: a sine of height 0.5 over whole cycles reads about 0.5. Rounding can
    // push the power just below 0, hence the max.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(end - first);
}

double toneFrequency(const MonoSound& sound, double start, double length)
{
    const auto [first, end] = window(sound, start, length);
    double firstCrossing = -1;
    double lastCrossing = -1;
    int cycles = 0;
    for (std::size_t i = first + 1; i < end; ++i) {
        const double before = sound.samples[i - 1];
        const double after = sound.samples[i];
        if (before < 0 && after >= 0) {
            // Places the crossing between the samples by a straight line: -0.25 then 0.75 crosses
            // a quarter of the way along.
            lastCrossing = static_cast<double>(i - 1) + before / (before - after);
            if (firstCrossing < 0) {
                firstCrossing = lastCrossing;
            } else {
                ++cycles;
            }
        }
    }
    // Ten cycles over 480 samples at 48000 Hz give 1000 Hz. Fewer than two rising crossings give
    // 0.
    return cycles > 0 ? cycles * sound.sampleRate / (lastCrossing - firstCrossing) : 0;
}

double rmsLevel(const MonoSound& sound, double start, double length)
{
    const auto [first, end] = window(sound, start, length);
    if (end <= first) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = first; i < end; ++i) {
        sum += static_cast<double>(sound.samples[i]) * sound.samples[i];
    }
    return std::sqrt(sum / static_cast<double>(end - first));
}

std::vector<Span> toneSpans(const MonoSound& sound, double hz, double threshold)
{
    constexpr double step = 0.01;
    const double duration = static_cast<double>(sound.samples.size()) / sound.sampleRate;
    std::vector<Span> spans;
    for (double t = 0; t + step <= duration; t += step) {
        if (toneLevel(sound, hz, t, step) < threshold) {
            continue;
        }
        // The slack of half a step absorbs rounding in t and also bridges a single weak step; two
        // in a row start a new span.
        if (!spans.empty() && t - spans.back().end < step * 1.5) {
            spans.back().end = t + step;
        } else {
            spans.push_back({t, t + step});
        }
    }
    return spans;
}

std::vector<double> burstStarts(const MonoSound& sound, double threshold, double quiet)
{
    constexpr double step = 0.001;
    const double duration = static_cast<double>(sound.samples.size()) / sound.sampleRate;
    std::vector<double> starts;
    // Counts as silence before the start, so a sound that is loud from time 0 is reported too.
    double quietSince = -quiet;
    bool loud = false;
    for (double t = 0; t + step <= duration; t += step) {
        const bool now = rmsLevel(sound, t, step) >= threshold;
        // With quiet at 0.05, sound that returns after a 30 ms gap is no new start.
        if (now && !loud && t - quietSince >= quiet) {
            starts.push_back(t);
        }
        if (!now && loud) {
            quietSince = t;
        }
        loud = now;
    }
    return starts;
}

} // namespace tavren::test
