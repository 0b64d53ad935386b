/*
 * Stores key and stat pairs in one vector, in the order they were added; key lookups scan it from
 * the front, while index access and iteration follow that same order.
 */
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/game/gameplay/models/base_stat.h"

namespace crayon {

// Insertion-ordered map from stat key to stat object.
class StatTable {
public:
    using Entry = std::pair<std::string, std::shared_ptr<BaseStat>>;

    void Add(std::string key, std::shared_ptr<BaseStat> stat) {
        assert(!Find(key) && "StatTable: key added twice");
        _entries.emplace_back(std::move(key), std::move(stat));
    }
    // The returned pointer is borrowed, since the table's shared_ptr owns the stat. A key stored
    // with a null stat gives the same result as an absent one.
    BaseStat* Find(std::string_view key) const {
        for (const Entry& e : _entries)
            if (e.first == key) return e.second.get();
        return nullptr;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The stat under a key that must be present.
    BaseStat& operator[](std::string_view key) const {
        BaseStat* stat = Find(key);
        assert(stat && "StatTable: no stat under this key");
        return *stat;
    }

    size_t Count() const { return _entries.size(); }
    const Entry& At(size_t index) const { return _entries[index]; }
    // Swaps the stat but keeps its key and position; index must be below Count().
    void Replace(size_t index, std::shared_ptr<BaseStat> stat) { _entries[index].second = std::move(stat); }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

}  // namespace crayon
