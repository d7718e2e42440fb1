#pragma once
// What a list of slices makes of the timeline, worked out once for that list: the slices
// in start order and as they play, the kept ranges with their running lengths, the output
// length, and where each slice is in the list. A holder keeps one per state of its slices,
// so that the questions asked on every frame and every edit read it instead of sorting
// the slices anew; a project may hold a hundred thousand slices.
//
// The answers are those of the free functions of TimeAxes.h for the same list.

#include "models/SharedList.h"
#include "models/TimeRange.h"
#include "models/VideoSegment.h"
#include "rendering/TimeAxes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

class SliceTimeline {
public:
    // Linear in the slices when they are in start order already (as the editor keeps
    // them), else a sort.
    explicit SliceTimeline(const SharedList<VideoSegment>& slices);

    // playedSlices and keptSourceRanges of the list.
    const std::vector<VideoSegment>& played() const { return played_; }
    const std::vector<TimeRange>& keptRanges() const { return axis_->ranges(); }
    const KeptAxis& keptAxis() const { return *axis_; }
    // The same, to keep beyond this timeline: a change that leaves the times alone
    // (restyle) keeps it too.
    const std::shared_ptr<const KeptAxis>& sharedKeptAxis() const { return axis_; }
    // keptLength of keptRanges(); the played slices' lengths added up, at normal speed and
    // at their own speeds.
    double keptLength() const { return axis_->length(); }
    double playedLength() const { return playedLength_; }
    double outputLength() const { return outputLength_; }

    // List indices in start order (equal starts in list order), and the slices so.
    const std::vector<std::size_t>& byStart() const { return byStart_; }
    const std::vector<VideoSegment>& sorted() const { return sorted_; }
    // The list index of the first slice with the id.
    std::optional<std::size_t> indexOf(const Uuid& id) const;
    // The slices before and after the first slice with the id, in start order (list indices).
    std::optional<std::size_t> previousByStart(const Uuid& id) const;
    std::optional<std::size_t> nextByStart(const Uuid& id) const;
    // The played slice that holds the content time (start included, end not).
    const VideoSegment* playedAt(double contentTime) const;

    // The slice at list index `index` of `slices` (the list this timeline was made of,
    // with that one slice edited) changed only in what leaves the times alone: its speed,
    // pointer or microphone. Takes the change over without working the rest out again.
    void restyle(const SharedList<VideoSegment>& slices, std::size_t index);

    // sourceTimeForKeptTime and keptTimeForSourceTime over keptRanges(), by halving.
    double contentTimeForKeptTime(double keptTime) const { return axis_->contentTime(keptTime); }
    double keptTimeForContentTime(double contentTime) const { return axis_->keptTime(contentTime); }
    // outputTimeForKeptTime and keptTimeForOutputTime of the list.
    double outputTime(double keptTime) const;
    double keptTimeForOutputTime(double outputTime) const;

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    // The slot of ids_ that holds the id, or the empty one where it would go.
    std::size_t slotOf(const Uuid& id) const;
    std::optional<std::size_t> firstByStart(const Uuid& id) const;
    void sumLengths();

    std::vector<std::size_t> byStart_;
    // Where each id is, by open addressing over a power-of-two table of list indices: one
    // allocation for the whole list, where a node per slice made every edit of a long list
    // wait on the allocator.
    std::vector<Uuid> idOf_;                   // by list index
    std::vector<std::uint32_t> ids_;           // the first list index with an id, or none
    std::vector<std::uint32_t> firstByStart_;  // by that first list index: position in byStart_
    std::vector<std::uint32_t> playedOf_;      // by list index: position in played_, or none
    std::vector<std::uint32_t> sortedOf_;      // by list index: position in byStart_
    std::vector<VideoSegment> sorted_;
    std::vector<VideoSegment> played_;
    std::shared_ptr<const KeptAxis> axis_;
    double playedLength_ = 0;
    double outputLength_ = 0;
};

} // namespace tavren
