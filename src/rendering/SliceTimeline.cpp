#include "rendering/SliceTimeline.h"

#include <algorithm>
#include <numeric>

namespace tavren {

SliceTimeline::SliceTimeline(const std::vector<VideoSegment>& slices) : byStart_(slices.size())
{
    std::iota(byStart_.begin(), byStart_.end(), std::size_t{0});
    const auto earlier = [&slices](std::size_t a, std::size_t b) { return slices[a].startTime < slices[b].startTime; };
    if (!std::is_sorted(byStart_.begin(), byStart_.end(), earlier)) {
        std::stable_sort(byStart_.begin(), byStart_.end(), earlier);
    }
    firstInList_.reserve(slices.size());
    firstByStart_.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        firstInList_.try_emplace(slices[i].id, i);
        firstByStart_.try_emplace(slices[byStart_[i]].id, i);
    }
    // As playedSlices and keptSourceRanges do it, over the order found above.
    for (const std::size_t index : byStart_) {
        const VideoSegment& slice = slices[index];
        const double start = played_.empty() ? slice.startTime : std::max(slice.startTime, played_.back().endTime);
        if (slice.endTime > start) {
            played_.push_back(slice);
            played_.back().startTime = start;
        }
    }
    std::vector<TimeRange> kept;
    for (const VideoSegment& slice : played_) {
        if (!kept.empty() && kept.back().end >= slice.startTime) {
            kept.back().end = slice.endTime;
        } else {
            kept.push_back({slice.startTime, slice.endTime});
        }
        playedLength_ += slice.endTime - slice.startTime;
        outputLength_ += (slice.endTime - slice.startTime) / static_cast<double>(speedMultiplier(slice.speed));
    }
    axis_ = KeptAxis(std::move(kept));
}

std::optional<std::size_t> SliceTimeline::indexOf(const Uuid& id) const
{
    const auto found = firstInList_.find(id);
    return found == firstInList_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::size_t> SliceTimeline::previousByStart(const Uuid& id) const
{
    const auto found = firstByStart_.find(id);
    if (found == firstByStart_.end() || found->second == 0) {
        return std::nullopt;
    }
    return byStart_[found->second - 1];
}

std::optional<std::size_t> SliceTimeline::nextByStart(const Uuid& id) const
{
    const auto found = firstByStart_.find(id);
    if (found == firstByStart_.end() || found->second + 1 >= byStart_.size()) {
        return std::nullopt;
    }
    return byStart_[found->second + 1];
}

const VideoSegment* SliceTimeline::playedAt(double contentTime) const
{
    // The played slices follow one another without overlapping.
    const auto after = std::upper_bound(played_.begin(), played_.end(), contentTime,
                                        [](double t, const VideoSegment& slice) { return t < slice.startTime; });
    if (after == played_.begin()) {
        return nullptr;
    }
    const VideoSegment& slice = *std::prev(after);
    return slice.startTime <= contentTime && contentTime < slice.endTime ? &slice : nullptr;
}

} // namespace tavren
