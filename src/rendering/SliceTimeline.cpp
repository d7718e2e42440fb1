/*
 * Works out a slice list's start order, played slices, kept ranges and lengths in the constructor,
 * so that later queries read tables. Slices are referred to by list index, by position in start
 * order or by position among the played ones, and the tables translate between these. Id queries
 * go through a hash table to the first list index with that id, and from there to its place in
 * start order. Time queries use the kept axis or the played slices. An edit that leaves the times
 * alone is patched in; any other change to the list needs a new timeline.
 */
#include "rendering/SliceTimeline.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace tavren {

namespace {

// At least half of the slots stay empty, which lets slotOf's probing end, and a power of two lets
// it wrap with a mask. 10 slices get 32 slots, none get 16.
std::size_t tableSizeFor(std::size_t count)
{
    std::size_t size = 16;
    while (size < 2 * count) {
        size *= 2;
    }
    return size;
}

// The rotation keeps ids with two equal halves from cancelling to zero in the XOR. The
// multiplication carries differences upwards, so the shift brings higher bits down to where
// slotOf's mask reads.
std::size_t hashOf(const Uuid& id)
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.bytes.data(), sizeof low);
    std::memcpy(&high, id.bytes.data() + sizeof low, sizeof high);
    return static_cast<std::size_t>(((low ^ std::rotl(high, 29)) * 0x9E3779B97F4A7C15ULL) >> 17);
}

} // namespace

SliceTimeline::SliceTimeline(const SharedList<VideoSegment>& slices) : byStart_(slices.size())
{
    std::iota(byStart_.begin(), byStart_.end(), std::size_t{0});
    // One walk through the chunks for what the sort and the id table read many times.
    idOf_.reserve(slices.size());
    std::vector<double> starts;
    starts.reserve(slices.size());
    for (const VideoSegment& slice : slices) {
        idOf_.push_back(slice.id);
        starts.push_back(slice.startTime);
    }
    const auto earlier = [&starts](std::size_t a, std::size_t b) { return starts[a] < starts[b]; };
    // The check spares lists already in order the sort; the stable sort keeps equal starts in list
    // order.
    if (!std::is_sorted(byStart_.begin(), byStart_.end(), earlier)) {
        std::stable_sort(byStart_.begin(), byStart_.end(), earlier);
    }
    ids_.assign(tableSizeFor(slices.size()), none);
    firstByStart_.assign(slices.size(), none);
    for (std::size_t i = 0; i < idOf_.size(); ++i) {
        // slotOf compares through idOf_, so that must be filled first. A repeated id finds its
        // slot taken and leaves the lower list index there.
        std::uint32_t& slot = ids_[slotOf(idOf_[i])];
        if (slot == none) {
            slot = static_cast<std::uint32_t>(i);
        }
    }
    for (std::size_t position = 0; position < byStart_.size(); ++position) {
        // Slices sharing an id share one entry, and the walk in start order lets the earliest
        // claim it. If list items 0 and 1 have the same id and start at 5 and 2, entry 0 gets
        // position 0, which is item 1.
        std::uint32_t& first = firstByStart_[ids_[slotOf(idOf_[byStart_[position]])]];
        if (first == none) {
            first = static_cast<std::uint32_t>(position);
        }
    }
    sorted_.reserve(slices.size());
    sortedOf_.assign(slices.size(), none);
    for (const std::size_t index : byStart_) {
        sortedOf_[index] = static_cast<std::uint32_t>(sorted_.size());
        sorted_.push_back(slices[index]);
    }
    // As playedSlices and keptSourceRanges do it, over the order found above.
    playedOf_.assign(slices.size(), none);
    for (std::size_t position = 0; position < sorted_.size(); ++position) {
        const std::size_t index = byStart_[position];
        const VideoSegment& slice = sorted_[position];
        // Played ends only grow, so the last one bounds what is already covered. Of slices 0–5,
        // 1–4 and 3–8, the second is dropped and the third plays 5–8.
        const double start = played_.empty() ? slice.startTime : std::max(slice.startTime, played_.back().endTime);
        if (slice.endTime > start) {
            playedOf_[index] = static_cast<std::uint32_t>(played_.size());
            played_.push_back(slice);
            played_.back().startTime = start;
        }
    }
    std::vector<TimeRange> kept;
    for (const VideoSegment& slice : played_) {
        // Touching counts as joined: 0–5 and 5–8 become 0–8, which KeptAxis requires of its
        // ranges.
        if (!kept.empty() && kept.back().end >= slice.startTime) {
            kept.back().end = slice.endTime;
        } else {
            kept.push_back({slice.startTime, slice.endTime});
        }
    }
    axis_ = std::make_shared<const KeptAxis>(std::move(kept));
    sumLengths();
}

void SliceTimeline::sumLengths()
{
    playedLength_ = 0;
    outputLength_ = 0;
    for (const VideoSegment& slice : played_) {
        playedLength_ += slice.endTime - slice.startTime;
        // A 10 s slice with a multiplier of 2 adds 10 to the played length and 5 to the output
        // length.
        outputLength_ += (slice.endTime - slice.startTime) / static_cast<double>(speedMultiplier(slice.speed));
    }
}

void SliceTimeline::restyle(const SharedList<VideoSegment>& slices, std::size_t index)
{
    sorted_[sortedOf_[index]] = slices[index];
    const std::uint32_t position = playedOf_[index];
    if (position == none) {
        return; // it plays nothing: nothing of it shows here
    }
    VideoSegment& played = played_[position];
    // The played start may have been moved past an overlap, and the assignment below would put the
    // list's own start back.
    const double start = played.startTime;
    played = slices[index];
    played.startTime = start;
    // A new speed changes the output length; the axis depends on times alone and stays as it is.
    sumLengths();
}

double SliceTimeline::outputTime(double keptTime) const
{
    // Tests the list rather than played_: slices that all play nothing must give 0, not the
    // unchanged input.
    return idOf_.empty() ? keptTime : outputTimeOfPlayed(played_, keptTime);
}

double SliceTimeline::keptTimeForOutputTime(double outputTime) const
{
    return idOf_.empty() ? std::max(outputTime, 0.0) : keptTimeOfPlayed(played_, outputTime);
}

// Probes linearly from the hashed slot, wrapping at the table's end. Entries are never removed, so
// an empty slot proves the id absent.
std::size_t SliceTimeline::slotOf(const Uuid& id) const
{
    const std::size_t mask = ids_.size() - 1;
    std::size_t slot = hashOf(id) & mask;
    while (ids_[slot] != none && idOf_[ids_[slot]] != id) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

std::optional<std::size_t> SliceTimeline::indexOf(const Uuid& id) const
{
    const std::uint32_t first = ids_[slotOf(id)];
    return first == none ? std::nullopt : std::optional<std::size_t>(first);
}

std::optional<std::size_t> SliceTimeline::firstByStart(const Uuid& id) const
{
    const std::optional<std::size_t> first = indexOf(id);
    // The entry is always set here, since each list index occurs in byStart_.
    return first ? std::optional<std::size_t>(firstByStart_[*first]) : std::nullopt;
}

std::optional<std::size_t> SliceTimeline::previousByStart(const Uuid& id) const
{
    const std::optional<std::size_t> position = firstByStart(id);
    if (!position || *position == 0) {
        return std::nullopt;
    }
    return byStart_[*position - 1];
}

std::optional<std::size_t> SliceTimeline::nextByStart(const Uuid& id) const
{
    const std::optional<std::size_t> position = firstByStart(id);
    if (!position || *position + 1 >= byStart_.size()) {
        return std::nullopt;
    }
    return byStart_[*position + 1];
}

const VideoSegment* SliceTimeline::playedAt(double contentTime) const
{
    // The played slices follow one another without overlapping.
    const auto after = std::upper_bound(played_.begin(), played_.end(), contentTime,
                                        [](double t, const VideoSegment& slice) { return t < slice.startTime; });
    if (after == played_.begin()) {
        return nullptr;
    }
    // Only the last slice starting at or before the time can hold it; the end test below rejects
    // times in a cut or past the end. The pointer refers into played_, so it must not outlive this
    // timeline.
    const VideoSegment& slice = *std::prev(after);
    return slice.startTime <= contentTime && contentTime < slice.endTime ? &slice : nullptr;
}

} // namespace tavren
