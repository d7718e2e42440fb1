#pragma once
// A list that copies share until one of them is written: copying is a reference, and the
// first write to a shared list copies it for the writer alone. The undo history keeps
// every step as a whole snapshot of the edits; with this, the steps that left a list
// alone share it instead of each holding a copy of every slice.
//
// Reads see a plain vector. Copies may be read and dropped on any thread; a list is
// written only through its own copy.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tavren {

template <typename T>
class SharedList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedList() = default;
    SharedList(std::vector<T> items) // NOLINT: a vector reads as the list it holds
        : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items)))
    {
    }
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return items_ ? *items_ : none(); }
    operator const std::vector<T>&() const { return items(); } // NOLINT: reads as a vector
    // The items, moved out when no other copy shares them.
    std::vector<T> release() &&
    {
        if (items_ && items_.use_count() == 1) {
            return std::move(*std::exchange(items_, nullptr));
        }
        return items();
    }

    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const T& operator[](std::size_t i) const { return items()[i]; }
    const T& at(std::size_t i) const { return items().at(i); }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

    // Writes: the list is this copy's alone afterwards.
    std::vector<T>& edit()
    {
        if (!items_ || items_.use_count() > 1) {
            items_ = std::make_shared<std::vector<T>>(items());
        }
        return *items_;
    }
    T& operator[](std::size_t i) { return edit()[i]; }
    void push_back(T item) { edit().push_back(std::move(item)); }
    void pop_back() { edit().pop_back(); }
    void resize(std::size_t count) { edit().resize(count); }

    // Both read the same items without copying them.
    bool shares(const SharedList& other) const { return items_ == other.items_; }

    // Element by element; a list always equals a copy that shares it.
    friend bool operator==(const SharedList& a, const SharedList& b) { return a.shares(b) || a.items() == b.items(); }
    friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.items() == b; }

private:
    static const std::vector<T>& none()
    {
        static const std::vector<T> empty;
        return empty;
    }

    std::shared_ptr<std::vector<T>> items_;
};

} // namespace tavren
