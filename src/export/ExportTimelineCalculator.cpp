/*
 * Lays the played slices end to end on the output axis and finds the recording moment each output
 * frame shows. The constructor fills the placements for frames and the source ranges for sound in
 * one pass from the same running start, which keeps picture and sound aligned. sourceTime then
 * only searches the placements, while clickIntervals works on its arguments alone.
 */
#include "export/ExportTimelineCalculator.h"

#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tavren {

namespace {

// The single-precision multiplier widened, so 1.2 divides as 1.2000000476837158: the
// preview and the audio merger use the same value, and frame counts must agree with them.
double speedFactor(const VideoSegment& slice) { return static_cast<double>(speedMultiplier(slice.speed)); }

std::int64_t roundedFrame(double value) { return static_cast<std::int64_t>(std::llround(value)); }

} // namespace

ExportTimelineCalculator::ExportTimelineCalculator(const std::vector<VideoSegment>& slices, PauseTimeline pauses,
                                                   int frameRate)
    : pauses(std::move(pauses)), frameRate(frameRate)
{
    double outputStart = 0;
    double displayStart = 0;
    // Overlapping slices play each moment once, as in the editor's preview and timeline.
    for (const VideoSegment& slice : playedSlices(slices)) {
        const double length = slice.endTime - slice.startTime;
        const double factor = speedFactor(slice);
        const double outputEnd = length / factor + outputStart;
        // Rounding absolute times makes one slice's end frame the next one's first, with no gap or
        // drift. At 30 fps, two slices of 1.01 seconds at normal speed cover frames 0 to 29 and 30
        // to 60.
        placements.push_back({slice, displayStart, outputStart, roundedFrame(outputStart * frameRate),
                              roundedFrame(outputEnd * frameRate)});

        const float volume = slice.microphoneMuted ? 0.0F : slice.microphoneVolume;
        double pieceStart = outputStart;
        // `this->` matters: the parameter of the same name has been moved from. Pieces between
        // pauses follow each other directly: at double speed, 4 recorded seconds placed at 10 put
        // the next piece at 12.
        for (const TimeRange& piece : this->pauses.recordingRanges(slice.startTime, slice.endTime).ranges) {
            sourceRanges.push_back({piece.start, piece.end, pieceStart, speedMultiplier(slice.speed), volume});
            pieceStart += (piece.end - piece.start) / factor;
        }
        displayStart += length;
        outputStart = outputEnd;
    }
    if (!placements.empty() && placements.back().endFrame >= 2) {
        totalFrames = placements.back().endFrame;
    }
}

std::optional<ExportTimelineCalculator::SourceTime> ExportTimelineCalculator::sourceTime(std::int64_t frame) const
{
    // The end is exclusive, so a slice rounded to no frames is never found.
    const auto placement = std::find_if(placements.begin(), placements.end(), [frame](const Placement& p) {
        return p.firstFrame <= frame && frame < p.endFrame;
    });
    if (placement == placements.end()) {
        return std::nullopt;
    }
    const VideoSegment& slice = placement->segment;
    const double outputTime = static_cast<double>(frame) / static_cast<double>(frameRate);
    double offset = outputTime - placement->outputStart;
    // Rounding can place a frame just before its slice: frame 30 at 30 fps is 1.0 seconds, while
    // its slice may start at 1.01.
    if (!(offset > 0)) {
        offset = 0; // also catches a NaN
    }
    const double keptOffset = std::min(slice.endTime - slice.startTime, offset * speedFactor(slice));
    const double recordingTime = pauses.recordingTime(slice.startTime + keptOffset);
    return SourceTime{MediaTime::fromSeconds(recordingTime, 600), recordingTime,
                      keptOffset + placement->displayStart, slice.hideCursor};
}

std::vector<ExportTimelineCalculator::ClickInterval>
ExportTimelineCalculator::clickIntervals(std::vector<double> times, double longestLength, double endTime)
{
    // The negated test also drops a NaN, which would break the sort's ordering.
    std::erase_if(times, [endTime](double t) { return !(t < endTime); });
    std::sort(times.begin(), times.end());
    std::vector<ClickInterval> result;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Each click lasts until the next, up to the longest length. With 0.5 as the longest,
        // clicks at 1, 1 and 1.3 give 0.3 seconds from 1 and 0.5 from 1.3; the duplicate has no
        // length and is left out.
        const double next = i + 1 < times.size() ? times[i + 1] : std::numeric_limits<double>::infinity();
        const double length = std::min(next - times[i], longestLength);
        if (length > 0) {
            result.push_back({times[i], length});
        }
    }
    return result;
}

} // namespace tavren
