// The leaderboards' rank index against a plain sorted set, across block splits and merges.
#include "platform/backend/RankIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace {

using Index = platform::backend::RankIndex<int, std::greater<int>>;

// The model sorts with std::greater, so the largest key has rank 0. Size and order are checked
// before ranks, because the rank loop dereferences what find_by_order returns. A failed ASSERT
// leaves just this helper, and the calling test goes on.
void ExpectSame(const Index& index, const std::set<int, std::greater<int>>& model) {
    ASSERT_EQ(index.size(), model.size());
    std::vector<int> seen(index.begin(), index.end());
    ASSERT_EQ(seen, std::vector<int>(model.begin(), model.end()));
    size_t rank = 0;
    for (int key : model) {
        ASSERT_EQ(index.order_of_key(key), rank) << key;
        ASSERT_EQ(*index.find_by_order(rank), key) << rank;
        ++rank;
    }
    // The rank one past the last key must give end(), which for an empty model is rank 0.
    EXPECT_TRUE(index.find_by_order(model.size()) == index.end());
}

TEST(RankIndex, AnswersLikeASortedSetThroughGrowthAndShrinking) {
    Index index;
    std::set<int, std::greater<int>> model;
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    // Grow well past several blocks, then shrink to a handful so blocks merge and vanish.
    for (int round = 0; round < 2; ++round) {
        const bool growing = round == 0;
        for (int i = 0; i < 6000; ++i) {
            int key = int(rng() % 8000);
            // Three in four steps insert while growing, one in four while shrinking. Keys stay
            // below 8000, so repeated inserts and erases of absent keys turn up too.
            bool insert = growing ? rng() % 4 != 0 : rng() % 4 == 0;
            if (insert)
                ASSERT_EQ(index.insert(key), model.insert(key).second) << key;
            else
                ASSERT_EQ(index.erase(key), model.erase(key) == 1) << key;
            if (i % 997 == 0) ExpectSame(index, model);
        }
        ExpectSame(index, model);
    }
    // Ranks of keys not held: where they would go.
    for (int probe : {-1, 0, 3999, 8000}) {
        // In descending order 8000 comes before all keys and gets rank 0, while -1 comes after
        // them and gets the size.
        auto at = model.lower_bound(probe);
        EXPECT_EQ(index.order_of_key(probe), size_t(std::distance(model.begin(), at))) << probe;
    }
}

TEST(RankIndex, EmptyIndexAndRepeatedKeys) {
    Index index;
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(index.begin() == index.end());
    EXPECT_TRUE(index.find_by_order(0) == index.end());
    EXPECT_EQ(index.order_of_key(7), 0u);
    EXPECT_FALSE(index.erase(7));

    EXPECT_TRUE(index.insert(7));
    EXPECT_FALSE(index.insert(7));
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.order_of_key(9), 0u);
    EXPECT_EQ(index.order_of_key(5), 1u);
    EXPECT_TRUE(index.erase(7));
    EXPECT_FALSE(index.erase(7));
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(index.begin() == index.end());
}

}  // namespace
