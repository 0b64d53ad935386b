#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/random.h"

namespace crayon {

// Two list operations of the game.
struct ListExtensions {
    // First index that holds that very object, -1 when none. A list of pointers compares the
    // pointers; a list of values compares addresses, so `item` must be an element of the list.
    template <class T>
    static int IndexOf(const std::vector<T>& list, const T& item) {
        for (size_t i = 0; i < list.size(); ++i) {
            if constexpr (std::is_pointer_v<T>) {
                if (list[i] == item) return static_cast<int>(i);
            } else {
                if (&list[i] == &item) return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Draws uniformly random elements up to 100 times and returns the first that satisfies the
    // predicate; after that, one uniformly random element. Null only for an empty list.
    template <class T, class Predicate>
    static T* GetRandomElement(std::vector<T>& list, Predicate&& predicate) {
        if (list.empty()) return nullptr;
        int count = static_cast<int>(list.size());
        for (int attempt = 0; attempt < 100; ++attempt) {
            T& candidate = list[static_cast<size_t>(engine::Random::Range(0, count))];
            if (predicate(candidate)) return &candidate;
        }
        return &list[static_cast<size_t>(engine::Random::Range(0, count))];
    }
    template <class T>
    static T* GetRandomElement(std::vector<T>& list) {
        if (list.empty()) return nullptr;
        return &list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }
};

}  // namespace crayon
