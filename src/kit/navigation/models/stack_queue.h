#pragma once

#include <algorithm>
#include <list>
#include <optional>

namespace crayon {

// A double-ended wait list: Push and Pop work at the front, Enqueue at the back, Dequeue takes
// from the back. Enumerates from front to back.
template <class T>
class StackQueue {
public:
    StackQueue() = default;
    template <class Range>
    explicit StackQueue(const Range& items) : _items(items.begin(), items.end()) {}

    void Push(T item) { _items.push_front(std::move(item)); }
    void Enqueue(T item) { _items.push_back(std::move(item)); }
    // The front, removed; empty when there is none.
    std::optional<T> Pop() {
        if (_items.empty()) return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }
    // The back, removed; empty when there is none.
    std::optional<T> Dequeue() {
        if (_items.empty()) return std::nullopt;
        T item = std::move(_items.back());
        _items.pop_back();
        return item;
    }
    const T* PeekStack() const { return _items.empty() ? nullptr : &_items.front(); }
    const T* PeekQueue() const { return _items.empty() ? nullptr : &_items.back(); }

    size_t Count() const { return _items.size(); }
    void Clear() { _items.clear(); }
    bool CheckIfExists(const T& item) const { return std::find(_items.begin(), _items.end(), item) != _items.end(); }

    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::list<T> _items;
};

}  // namespace crayon
