#pragma once
// What a list of slices makes of the timeline, worked out once for that list: the slices
// in start order and as they play, the kept ranges with their running lengths, the output
// length, and where each slice is in the list. A holder keeps one per state of its slices,
// so that the questions asked on every frame and every edit read it instead of sorting
// the slices anew; a project may hold a hundred thousand slices.
//
// The answers are those of the free functions of TimeAxes.h for the same list.

#include "models/TimeRange.h"
#include "models/VideoSegment.h"
#include "rendering/TimeAxes.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavren {

class SliceTimeline {
public:
    // Linear in the slices when they are in start order already (as the editor keeps
    // them), else a sort.
    explicit SliceTimeline(const std::vector<VideoSegment>& slices);

    // playedSlices and keptSourceRanges of the list.
    const std::vector<VideoSegment>& played() const { return played_; }
    const std::vector<TimeRange>& keptRanges() const { return axis_.ranges(); }
    const KeptAxis& keptAxis() const { return axis_; }
    // keptLength of keptRanges(); the played slices' lengths added up, at normal speed and
    // at their own speeds.
    double keptLength() const { return axis_.length(); }
    double playedLength() const { return playedLength_; }
    double outputLength() const { return outputLength_; }

    // List indices in start order (equal starts in list order).
    const std::vector<std::size_t>& byStart() const { return byStart_; }
    // The list index of the first slice with the id.
    std::optional<std::size_t> indexOf(const Uuid& id) const;
    // The slices before and after the first slice with the id, in start order (list indices).
    std::optional<std::size_t> previousByStart(const Uuid& id) const;
    std::optional<std::size_t> nextByStart(const Uuid& id) const;
    // The played slice that holds the content time (start included, end not).
    const VideoSegment* playedAt(double contentTime) const;

    // sourceTimeForKeptTime and keptTimeForSourceTime over keptRanges(), by halving.
    double contentTimeForKeptTime(double keptTime) const { return axis_.contentTime(keptTime); }
    double keptTimeForContentTime(double contentTime) const { return axis_.keptTime(contentTime); }

private:
    std::vector<std::size_t> byStart_;
    std::unordered_map<Uuid, std::size_t> firstInList_;
    std::unordered_map<Uuid, std::size_t> firstByStart_; // position in byStart_
    std::vector<VideoSegment> played_;
    KeptAxis axis_;
    double playedLength_ = 0;
    double outputLength_ = 0;
};

} // namespace tavren
