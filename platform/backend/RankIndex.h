#pragma once
// A sorted set of unique keys that answers "the key at rank n" and "the rank of a key" quickly,
// in standard C++ only. Keys live in sorted blocks of at most kMaxBlock: a block is found by a
// binary search over the blocks' last keys and a rank is the sizes of the blocks before plus a
// binary search inside one, so a board of a hundred thousand players is a few hundred blocks.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace platform::backend {

template <class Key, class Less>
class RankIndex {
public:
    static constexpr size_t kMaxBlock = 512;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Key;
        using difference_type = std::ptrdiff_t;
        using pointer = const Key*;
        using reference = const Key&;

        const_iterator() = default;
        reference operator*() const { return (*blocks)[block][index]; }
        pointer operator->() const { return &(*blocks)[block][index]; }
        const_iterator& operator++() {
            if (++index == (*blocks)[block].size()) {
                ++block;
                index = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return block == o.block && index == o.index; }

    private:
        friend class RankIndex;
        const_iterator(const std::vector<std::vector<Key>>* b, size_t blk, size_t i) : blocks(b), block(blk), index(i) {}
        const std::vector<std::vector<Key>>* blocks = nullptr;
        size_t block = 0;
        size_t index = 0;
    };

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const_iterator begin() const { return const_iterator(&blocks, 0, 0); }
    const_iterator end() const { return const_iterator(&blocks, blocks.size(), 0); }

    // False when an equal key is already held.
    bool insert(const Key& key) {
        if (blocks.empty()) {
            blocks.push_back({key});
            count = 1;
            return true;
        }
        size_t b = std::min(BlockOf(key), blocks.size() - 1);
        auto& blk = blocks[b];
        auto at = std::lower_bound(blk.begin(), blk.end(), key, less);
        if (at != blk.end() && !less(key, *at)) return false;
        blk.insert(at, key);
        ++count;
        if (blk.size() > kMaxBlock) {
            const auto half = blk.begin() + std::ptrdiff_t(blk.size() / 2);
            std::vector<Key> upper(half, blk.end());
            blk.erase(half, blk.end());
            blocks.insert(blocks.begin() + std::ptrdiff_t(b + 1), std::move(upper));
        }
        return true;
    }

    // False when no equal key is held.
    bool erase(const Key& key) {
        size_t b = BlockOf(key);
        if (b == blocks.size()) return false;
        auto& blk = blocks[b];
        auto at = std::lower_bound(blk.begin(), blk.end(), key, less);
        if (at == blk.end() || less(key, *at)) return false;
        blk.erase(at);
        --count;
        if (blk.empty()) {
            blocks.erase(blocks.begin() + std::ptrdiff_t(b));
        } else if (blk.size() < kMaxBlock / 4 && b + 1 < blocks.size() &&
                   blk.size() + blocks[b + 1].size() <= kMaxBlock) {
            // Keeps the block count bounded when a board shrinks.
            auto& next = blocks[b + 1];
            blk.insert(blk.end(), next.begin(), next.end());
            blocks.erase(blocks.begin() + std::ptrdiff_t(b + 1));
        }
        return true;
    }

    // How many held keys order before `key`.
    size_t order_of_key(const Key& key) const {
        size_t b = BlockOf(key);
        size_t rank = 0;
        for (size_t i = 0; i < b; ++i) rank += blocks[i].size();
        if (b < blocks.size()) {
            const auto& blk = blocks[b];
            rank += size_t(std::lower_bound(blk.begin(), blk.end(), key, less) - blk.begin());
        }
        return rank;
    }

    // The key at `rank` (0 first); end() past the last.
    const_iterator find_by_order(size_t rank) const {
        if (rank >= count) return end();
        size_t b = 0;
        while (rank >= blocks[b].size()) rank -= blocks[b++].size();
        return const_iterator(&blocks, b, rank);
    }

private:
    // The first block whose last key does not order before `key`; blocks.size() when none.
    size_t BlockOf(const Key& key) const {
        auto it = std::partition_point(blocks.begin(), blocks.end(),
                                       [&](const std::vector<Key>& blk) { return less(blk.back(), key); });
        return size_t(it - blocks.begin());
    }

    std::vector<std::vector<Key>> blocks;
    size_t count = 0;
    [[no_unique_address]] Less less;
};

}  // namespace platform::backend
