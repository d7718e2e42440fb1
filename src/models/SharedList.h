#pragma once
// A list that copies share until one of them is written, kept in chunks of a few hundred
// items: copying is a reference, and a write copies only the chunk it touches (and the
// small index of chunks) for the writer alone. The undo history keeps every step as a
// whole value of the edits; with this, a step after the edit of one slice holds one chunk
// of its own and shares the rest of the list with its neighbours.
//
// Reads go through the index: size and the ends are at once, an item by position halves
// the index, and iterating walks the chunks in order. Copies may be read and dropped on
// any thread; a list is written only through its own copy.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavren {

template <typename T>
class SharedList {
    using Chunk = std::vector<T>;
    struct Index {
        std::vector<std::shared_ptr<Chunk>> chunks; // none empty
        std::vector<std::size_t> ends;              // items up to the end of each chunk
    };

public:
    using value_type = T;
    using size_type = std::size_t;

    // A chunk is cut in two when an insertion takes it past this many items, and one left
    // with under a quarter of it after an erasure joins a neighbour that has room.
    static constexpr std::size_t chunkSize = 256;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return (*index_->chunks[chunk_])[position_ - startOf(chunk_)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++()
        {
            if (++position_ == index_->ends[chunk_]) {
                ++chunk_;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--()
        {
            if (position_ == startOf(chunk_)) {
                --chunk_;
            }
            --position_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            position_ = static_cast<std::size_t>(static_cast<difference_type>(position_) + n);
            if (index_ && (chunk_ >= index_->chunks.size() || position_ < startOf(chunk_) ||
                           position_ >= index_->ends[chunk_])) {
                chunk_ = chunkHolding(*index_, position_);
            }
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator at, difference_type n) { return at += n; }
        friend const_iterator operator+(difference_type n, const_iterator at) { return at += n; }
        friend const_iterator operator-(const_iterator at, difference_type n) { return at -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.position_) - static_cast<difference_type>(b.position_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.position_ == b.position_; }
        friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.position_ <=> b.position_;
        }

    private:
        friend class SharedList;
        const_iterator(const Index* index, std::size_t chunk, std::size_t position)
            : index_(index), chunk_(chunk), position_(position)
        {
        }
        std::size_t startOf(std::size_t chunk) const { return chunk == 0 ? 0 : index_->ends[chunk - 1]; }

        const Index* index_ = nullptr;
        std::size_t chunk_ = 0;    // the chunk that holds position_; the chunk count at the end
        std::size_t position_ = 0;
    };

    SharedList() = default;
    SharedList(std::vector<T> items) { assign(std::move(items)); } // NOLINT: a vector reads as the list it holds
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    // ---- Reads ----------------------------------------------------------------------------
    std::size_t size() const { return index_ ? index_->ends.back() : 0; }
    bool empty() const { return !index_; }
    const T& operator[](std::size_t i) const
    {
        const std::size_t chunk = chunkHolding(*index_, i);
        return (*index_->chunks[chunk])[i - startOf(chunk)];
    }
    const T& at(std::size_t i) const
    {
        if (i >= size()) {
            throw std::out_of_range("SharedList::at");
        }
        return (*this)[i];
    }
    const T& front() const { return index_->chunks.front()->front(); }
    const T& back() const { return index_->chunks.back()->back(); }
    const_iterator begin() const { return {index_.get(), 0, 0}; }
    const_iterator end() const { return {index_.get(), chunkCount(), size()}; }

    // The chunks in order: a reader that walks the whole list may take them one by one, and
    // two lists hold the same chunk when they share its items.
    std::size_t chunkCount() const { return index_ ? index_->chunks.size() : 0; }
    std::span<const T> chunk(std::size_t c) const { return *index_->chunks[c]; }

    // A plain copy of the items, for a reader that needs one vector.
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // ---- Writes: the touched chunks are this copy's alone afterwards ----------------------
    void set(std::size_t i, T item)
    {
        Index& index = ownIndex();
        const std::size_t c = chunkHolding(index, i);
        ownChunk(index, c)[i - startOf(c)] = std::move(item);
    }
    void insert(std::size_t i, T item)
    {
        if (!index_) {
            assign({std::move(item)});
            return;
        }
        Index& index = ownIndex();
        // At the end of a chunk rather than the start of the next: appending stays in the last.
        const std::size_t c = i == 0 ? 0 : chunkHolding(index, i - 1);
        Chunk& chunk = ownChunk(index, c);
        chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(i - startOf(index, c)), std::move(item));
        for (std::size_t k = c; k < index.ends.size(); ++k) {
            ++index.ends[k];
        }
        if (chunk.size() > chunkSize) {
            split(index, c);
        }
    }
    void push_back(T item) { insert(size(), std::move(item)); }
    // Removes the items at positions [first, last).
    void erase(std::size_t first, std::size_t last)
    {
        while (first < last) {
            Index& index = ownIndex();
            const std::size_t c = chunkHolding(index, first);
            const std::size_t start = startOf(index, c);
            const std::size_t upTo = std::min(last, index.ends[c]);
            const std::size_t count = upTo - first;
            if (first == start && upTo == index.ends[c]) {
                dropChunk(index, c); // the whole chunk goes: nothing of it is copied
            } else {
                Chunk& chunk = ownChunk(index, c);
                chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(first - start),
                            chunk.begin() + static_cast<std::ptrdiff_t>(upTo - start));
                for (std::size_t k = c; k < index.ends.size(); ++k) {
                    index.ends[k] -= count;
                }
                joinIfSmall(index, c);
            }
            last -= count;
            if (index.chunks.empty()) {
                index_.reset();
            }
        }
    }
    void erase(std::size_t i) { erase(i, i + 1); }
    // Removes every item that `matches`, copying only the chunks that held one; gives how many.
    template <typename Predicate>
    std::size_t eraseIf(Predicate matches)
    {
        std::vector<std::size_t> found;
        for (auto at = begin(); at != end(); ++at) {
            if (matches(*at)) {
                found.push_back(static_cast<std::size_t>(at - begin()));
            }
        }
        for (auto i = found.rbegin(); i != found.rend(); ++i) {
            erase(*i);
        }
        return found.size();
    }
    void pop_back() { erase(size() - 1); }
    // The whole list anew, for the rare rewrite of every item.
    void assign(std::vector<T> items)
    {
        if (items.empty()) {
            index_.reset();
            return;
        }
        auto index = std::make_shared<Index>();
        for (std::size_t start = 0; start < items.size(); start += chunkSize) {
            const std::size_t end = std::min(items.size(), start + chunkSize);
            index->chunks.push_back(
                std::make_shared<Chunk>(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(start)),
                                        std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(end))));
            index->ends.push_back(end);
        }
        index_ = std::move(index);
    }

    // Both read the same items without copying any.
    bool shares(const SharedList& other) const { return index_ == other.index_; }

    // The positions whose items differ from those of `other`, read only in the chunks the
    // two lists do not share; none when the lists are not cut into chunks alike (after an
    // insertion or an erasure), where positions would not say which items changed.
    std::optional<std::vector<std::size_t>> differencesFrom(const SharedList& other) const
    {
        if (shares(other)) {
            return std::vector<std::size_t>{};
        }
        if (chunkCount() != other.chunkCount() || !(index_->ends == other.index_->ends)) {
            return std::nullopt;
        }
        std::vector<std::size_t> positions;
        for (std::size_t c = 0; c < chunkCount(); ++c) {
            const Chunk& mine = *index_->chunks[c];
            const Chunk& theirs = *other.index_->chunks[c];
            for (std::size_t i = 0; &mine != &theirs && i < mine.size(); ++i) {
                if (!(mine[i] == theirs[i])) {
                    positions.push_back(startOf(c) + i);
                }
            }
        }
        return positions;
    }

    // Item by item, except that chunks both lists hold at the same place are passed over
    // at once: two values of the document that share most chunks compare in the time of
    // the chunks that differ.
    friend bool operator==(const SharedList& a, const SharedList& b)
    {
        if (a.shares(b)) {
            return true;
        }
        if (a.size() != b.size()) {
            return false;
        }
        // Where each list stands: a chunk and the place in it. Equal sizes end together.
        std::size_t ca = 0;
        std::size_t oa = 0;
        std::size_t cb = 0;
        std::size_t ob = 0;
        while (ca < a.chunkCount()) {
            const Chunk& x = *a.index_->chunks[ca];
            const Chunk& y = *b.index_->chunks[cb];
            if (oa == 0 && ob == 0 && &x == &y) {
                ++ca;
                ++cb;
                continue;
            }
            if (!(x[oa] == y[ob])) {
                return false;
            }
            if (++oa == x.size()) {
                ++ca;
                oa = 0;
            }
            if (++ob == y.size()) {
                ++cb;
                ob = 0;
            }
        }
        return true;
    }
    friend bool operator==(const SharedList& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
    }

private:
    static std::size_t chunkHolding(const Index& index, std::size_t i)
    {
        return static_cast<std::size_t>(std::upper_bound(index.ends.begin(), index.ends.end(), i) - index.ends.begin());
    }
    static std::size_t startOf(const Index& index, std::size_t c) { return c == 0 ? 0 : index.ends[c - 1]; }
    std::size_t startOf(std::size_t c) const { return startOf(*index_, c); }

    // The index, copied first when another list shares it; its chunks stay shared.
    Index& ownIndex()
    {
        if (index_.use_count() > 1) {
            index_ = std::make_shared<Index>(*index_);
        }
        return *index_;
    }
    // Chunk c of an index this list owns, copied first when another index holds it too.
    static Chunk& ownChunk(Index& index, std::size_t c)
    {
        std::shared_ptr<Chunk>& chunk = index.chunks[c];
        if (chunk.use_count() > 1) {
            chunk = std::make_shared<Chunk>(*chunk);
        }
        return *chunk;
    }
    static void split(Index& index, std::size_t c)
    {
        Chunk& full = *index.chunks[c];
        const std::size_t half = full.size() / 2;
        auto second = std::make_shared<Chunk>(std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(half)),
                                              std::make_move_iterator(full.end()));
        full.resize(half);
        index.chunks.insert(index.chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(second));
        index.ends.insert(index.ends.begin() + static_cast<std::ptrdiff_t>(c), startOf(index, c) + half);
    }
    static void dropChunk(Index& index, std::size_t c)
    {
        const std::size_t count = index.chunks[c]->size();
        index.chunks.erase(index.chunks.begin() + static_cast<std::ptrdiff_t>(c));
        index.ends.erase(index.ends.begin() + static_cast<std::ptrdiff_t>(c));
        for (std::size_t k = c; k < index.ends.size(); ++k) {
            index.ends[k] -= count;
        }
    }
    // Keeps erasures from leaving many tiny chunks: chunk c, once small, moves its items
    // into a neighbour with room for them.
    static void joinIfSmall(Index& index, std::size_t c)
    {
        const std::size_t count = index.chunks[c]->size();
        if (count >= chunkSize / 4) {
            return;
        }
        const auto fits = [&](std::size_t n) { return index.chunks[n]->size() + count <= chunkSize; };
        if (c > 0 && fits(c - 1)) {
            Chunk& into = ownChunk(index, c - 1);
            into.insert(into.end(), index.chunks[c]->begin(), index.chunks[c]->end());
            index.chunks.erase(index.chunks.begin() + static_cast<std::ptrdiff_t>(c));
            index.ends.erase(index.ends.begin() + static_cast<std::ptrdiff_t>(c) - 1);
        } else if (c + 1 < index.chunks.size() && fits(c + 1)) {
            Chunk& into = ownChunk(index, c + 1);
            into.insert(into.begin(), index.chunks[c]->begin(), index.chunks[c]->end());
            index.chunks.erase(index.chunks.begin() + static_cast<std::ptrdiff_t>(c));
            index.ends.erase(index.ends.begin() + static_cast<std::ptrdiff_t>(c));
        }
    }

    // None for the empty list. Written only while this list alone holds it (use count 1),
    // and so with each chunk.
    std::shared_ptr<Index> index_;
};

} // namespace tavren
