/*
 * Checks a list that keeps its items in chunks and shares those chunks between copies. Three
 * properties are tested: a write gives the same items as the same write on a std::vector, a write
 * makes only a chunk or two of its own while the rest stay shared, and comparison skips chunks
 * that both sides share. Sharing is observed through the addresses of the chunks' data, skipping
 * through a count of item comparisons. Sizes and positions are mostly derived from the list's own
 * chunk size, so the boundary cases move along if that size changes.
 */
#include "models/SharedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace tavren;

namespace {

// The reading checks below rely on this: they jump to the middle with +, subtract iterators and
// wrap them for walking backwards.
static_assert(std::random_access_iterator<SharedList<int>::const_iterator>);

constexpr std::size_t chunk = SharedList<int>::chunkSize;

std::vector<int> countTo(std::size_t count)
{
    std::vector<int> items(count);
    std::iota(items.begin(), items.end(), 0);
    return items;
}

// Every way of reading the list gives the items of `expected`.
void expectReads(const SharedList<int>& list, const std::vector<int>& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    // The size must match before anything is indexed, as the loop below runs over the expected
    // length. A failed ASSERT returns from this helper only, and the calling test carries on with
    // its next check.
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.empty(), expected.empty());
    EXPECT_EQ(list.toVector(), expected);
    EXPECT_TRUE(list == expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(list[i], expected[i]) << "at " << i;
    }
    // With both ends given for both ranges, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(expected.rbegin(), expected.rend(), std::make_reverse_iterator(list.end()),
                           std::make_reverse_iterator(list.begin())))
        << "walking backwards";
    if (!expected.empty()) {
        EXPECT_EQ(list.front(), expected.front());
        EXPECT_EQ(list.back(), expected.back());
        const std::size_t middle = expected.size() / 2;
        EXPECT_EQ(*(list.begin() + static_cast<std::ptrdiff_t>(middle)), expected[middle]);
        EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(expected.size()));
    }
    // The chunks must cover the list exactly: none empty, none above the chunk size, and their
    // sizes adding up to the item count.
    std::size_t inChunks = 0;
    for (std::size_t c = 0; c < list.chunkCount(); ++c) {
        EXPECT_FALSE(list.chunk(c).empty()) << "chunk " << c;
        EXPECT_LE(list.chunk(c).size(), chunk) << "chunk " << c;
        inChunks += list.chunk(c).size();
    }
    EXPECT_EQ(inChunks, expected.size());
}

// The data of every chunk the lists hold, each once.
std::set<const void*> chunksOf(const std::vector<SharedList<int>>& lists)
{
    // A chunk shared by several lists has one data address and so enters the set once. Addresses
    // identify chunks only while the lists are alive, since freed memory can be handed out again.
    std::set<const void*> chunks;
    for (const SharedList<int>& list : lists) {
        for (std::size_t c = 0; c < list.chunkCount(); ++c) {
            chunks.insert(list.chunk(c).data());
        }
    }
    return chunks;
}

TEST(SharedList, NarrowWritesGiveWhatTheSameWritesGiveOnAVector)
{
    using Write = std::function<void(SharedList<int>&, std::vector<int>&)>;
    // Each helper returns one write that acts on both containers alike, with the vector as the
    // reference for what the list must hold.
    const auto insertAt = [](std::size_t i) {
        return Write([i](SharedList<int>& l, std::vector<int>& v) {
            l.insert(i, -1);
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), -1);
        });
    };
    const auto eraseAt = [](std::size_t first, std::size_t last) {
        return Write([first, last](SharedList<int>& l, std::vector<int>& v) {
            l.erase(first, last);
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(last));
        });
    };
    const auto setAt = [](std::size_t i) {
        return Write([i](SharedList<int>& l, std::vector<int>& v) {
            l.set(i, -1);
            v[i] = -1;
        });
    };
    // Many writes at one place: chunks are cut as they fill and joined as they empty.
    const auto repeated = [](std::size_t times, Write write) {
        return Write([times, write](SharedList<int>& l, std::vector<int>& v) {
            for (std::size_t n = 0; n < times; ++n) {
                write(l, v);
            }
        });
    };
    struct Case {
        const char* name;
        std::size_t size;
        Write write;
    };
    // Positions sit at the first and last item of a chunk and on either side of a boundary, where
    // cutting and joining can go wrong. In "erase across three chunks", with full chunks at the
    // start, the range takes the second half of the first chunk, all of the second and all but
    // three items of the third. "empty the middle" erases 2 * chunk items from 4 * chunk, so its
    // position stays inside the list to the end.
    const Case cases[] = {
        {"insert into the empty list", 0, insertAt(0)},
        {"push_back onto the empty list", 0, [](auto& l, auto& v) { l.push_back(7); v.push_back(7); }},
        {"insert before the only item", 1, insertAt(0)},
        {"insert after the only item", 1, insertAt(1)},
        {"erase the only item", 1, eraseAt(0, 1)},
        {"set the only item", 1, setAt(0)},
        {"insert first into one full chunk", chunk, insertAt(0)},
        {"insert last into one full chunk", chunk, insertAt(chunk)},
        {"insert in the middle of one full chunk", chunk, insertAt(chunk / 2)},
        {"erase first of one full chunk", chunk, eraseAt(0, 1)},
        {"erase last of one full chunk", chunk, eraseAt(chunk - 1, chunk)},
        {"erase a whole chunk", 3 * chunk, eraseAt(chunk, 2 * chunk)},
        {"erase across three chunks", 4 * chunk, eraseAt(chunk / 2, 3 * chunk - 3)},
        {"erase everything", 3 * chunk + 5, eraseAt(0, 3 * chunk + 5)},
        {"erase nothing", 10, eraseAt(4, 4)},
        {"insert at a chunk boundary", 3 * chunk, insertAt(chunk)},
        {"insert just before a chunk boundary", 3 * chunk, insertAt(chunk - 1)},
        {"erase at a chunk boundary", 3 * chunk, eraseAt(chunk, chunk + 1)},
        {"erase just before a chunk boundary", 3 * chunk, eraseAt(chunk - 1, chunk)},
        {"set first and last of many chunks", 5 * chunk + 3,
         [&](auto& l, auto& v) { setAt(0)(l, v); setAt(5 * chunk + 2)(l, v); }},
        {"pop_back of a chunk holding one item", chunk + 1, [](auto& l, auto& v) { l.pop_back(); v.pop_back(); }},
        {"fill one place past several chunk sizes", 2 * chunk, repeated(3 * chunk, insertAt(chunk + 3))},
        {"empty the middle one item at a time", 4 * chunk, repeated(2 * chunk, eraseAt(chunk + 7, chunk + 8))},
        {"append past several chunks", chunk - 1,
         repeated(2 * chunk + 2, Write([](auto& l, auto& v) { l.push_back(9); v.push_back(9); }))},
    };
    for (const Case& c : cases) {
        const std::vector<int> before = countTo(c.size);
        // kept and list start out sharing their chunks. Checking kept again after the write shows
        // that the write copied what it touched instead of changing it in place.
        const SharedList<int> kept(before);
        SharedList<int> list = kept;
        std::vector<int> expected = before;
        c.write(list, expected);
        expectReads(list, expected, c.name);
        expectReads(kept, before, std::string(c.name) + ": the copy taken before the write");
        // Writes after the first go to this list's own chunks.
        SharedList<int> again = list;
        // set needs an existing item, so an emptied list is left out.
        if (!expected.empty()) {
            again.set(0, -2);
            expectReads(list, expected, std::string(c.name) + ": after a write to a copy");
        }
    }
}

TEST(SharedList, EachSingleItemWriteMakesAboutOneChunkOfItsOwn)
{
    struct Case {
        const char* name;
        std::function<void(SharedList<int>&, std::size_t)> write;
        std::size_t newChunksPerWrite; // at most
    };
    const Case cases[] = {
        {"set", [](SharedList<int>& l, std::size_t i) { l.set(i, -1); }, 1},
        // An insertion into a full chunk cuts it in two.
        {"insert", [](SharedList<int>& l, std::size_t i) { l.insert(i, -1); }, 2},
        {"erase", [](SharedList<int>& l, std::size_t i) { l.erase(i); }, 1},
    };
    constexpr std::size_t items = 100'000;
    constexpr std::size_t writes = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every version stays in this vector, so no chunk is freed during the test and an address
        // cannot come back for a different chunk.
        std::vector<SharedList<int>> steps{SharedList<int>(countTo(items))};
        const std::size_t listChunks = steps.front().chunkCount();
        for (std::size_t n = 0; n < writes; ++n) {
            SharedList<int> next = steps.back();
            // The remainder keeps the index below 99,960. Forty erasures shrink the list, but
            // before the last one it still holds 99,961 items, so the index is valid at each step.
            c.write(next, (n * 7919 * chunk + n) % (items - writes)); // spread over the list
            steps.push_back(std::move(next));
        }
        for (std::size_t n = 1; n < steps.size(); ++n) {
            const std::set<const void*> before = chunksOf({steps[n - 1]});
            const std::set<const void*> after = chunksOf({steps[n]});
            std::vector<const void*> added;
            // set_difference needs both ranges sorted, which std::set provides. The result is the
            // chunks the write created.
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
            EXPECT_LE(added.size(), c.newChunksPerWrite) << "step " << n;
            // What remains after taking away the added chunks was carried over, and at most one
            // old chunk may be given up. If an insertion cuts one of 10 chunks, 11 exist
            // afterwards: 2 added and 9 shared, which meets 10 - 1.
            EXPECT_GE(after.size() - added.size(), before.size() - 1) << "step " << n << ": shares all it did not touch";
        }
        // Over all 41 versions together, storage grows with the number of writes, not with
        // versions times list length: 40 more chunks at most for set and erase, 80 for insert.
        EXPECT_LE(chunksOf(steps).size(), listChunks + writes * c.newChunksPerWrite);
    }
}

// Counts the comparisons made between its items.
struct Counted {
    int value = 0;
    static inline std::size_t comparisons = 0;
    friend bool operator==(const Counted& a, const Counted& b)
    {
        ++comparisons;
        return a.value == b.value;
    }
};

TEST(SharedList, ComparingValuesThatShareChunksReadsOnlyTheChunksThatDiffer)
{
    std::vector<Counted> items(50'000);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].value = static_cast<int>(i);
    }
    const SharedList<Counted> list(items);
    SharedList<Counted> edited = list;
    edited.set(20'000, Counted{-1});
    SharedList<Counted> same = list;
    // Writes the value already there. The items stay equal, but the chunk may now be a separate
    // copy, so differing addresses must lead to a look at the items, not to "unequal".
    same.set(30'000, Counted{30'000});
    SharedList<Counted> grown = list;
    // The pair restores the same items but may leave the chunks cut differently, so comparison
    // must not depend on matching boundaries.
    grown.insert(10'000, Counted{-1});
    grown.erase(10'000);

    struct Case {
        const char* name;
        const SharedList<Counted>& other;
        bool equal;
    };
    const Case cases[] = {
        {"one item differs", edited, false},
        {"one chunk copied, its items equal", same, true},
        {"an item put in and taken out again", grown, true},
    };
    for (const Case& c : cases) {
        // The counter is shared by all Counted items and must start from zero for each case.
        Counted::comparisons = 0;
        EXPECT_EQ(list == c.other, c.equal) << c.name;
        EXPECT_EQ(c.other == list, c.equal) << c.name;
        // Allows four chunks of item comparisons for each of the two directions. Going item by
        // item, an equal pair would cost 50,000 each way, so for those cases the bound tells
        // something only while 8 * chunk is below 100,000.
        EXPECT_LE(Counted::comparisons, 2 * 4 * chunk) << c.name << ": compared item by item";
    }
    // Lists made apart share nothing and compare item by item.
    EXPECT_TRUE(list == SharedList<Counted>(items));
    // The difference sits in the very last item, so a comparison that stops early would miss it.
    std::vector<Counted> last = items;
    last.back().value = -1;
    EXPECT_FALSE(list == SharedList<Counted>(last));
}

} // namespace
