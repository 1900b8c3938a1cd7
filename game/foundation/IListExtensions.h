#pragma once
// Shuffles any list in place (the lucky wheel's rewards).
#include <utility>
#include <vector>

#include "engine/Random.h"

namespace game {

struct IListExtensions {
    // For each place but the last, swaps in an item drawn uniformly from that place to the end.
    template <class T>
    static void Shuffle(std::vector<T>& list, engine::Random& random) {
        int count = int(list.size());
        for (int i = 0; i < count - 1; ++i) {
            int j = random.Range(i, count);  // i .. count - 1
            using std::swap;
            swap(list[size_t(i)], list[size_t(j)]);
        }
    }
};

}  // namespace game
