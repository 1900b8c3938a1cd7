// The weighted draw: its distribution over many seeded draws, the kinds it resolves (bare item
// kinds, frag boxes, gemstone chests) and the tables it must survive.
#include <algorithm>
#include <cmath>
#include <set>

#include "RewardTables.h"

namespace rewardtest {
namespace {

// Shares asks for a count of 0, which leaves the number of rewards to the table, and adds 1/draws
// per reward. The shares therefore sum to 1 only for tables that give one reward per draw, which
// is what MakeTable builds by default.
struct DrawTest : ::testing::Test {
    RewardWorld g;
    std::map<std::string, double> Shares(const Table& t, int draws) {
        std::map<std::string, double> counts;
        for (int i = 0; i < draws; ++i)
            for (const auto& r : g.rewards->GetRandomRewards(t, 0)) counts[r.RewardID] += 1.0 / draws;
        return counts;
    }
};

TEST_F(DrawTest, RowsShareTheRollOfZeroToHundredAndWhatNoRowTakesGoesToAUniformPick) {
    struct Case {
        const char* what;
        Table table;
        std::map<std::string, double> expected;
    };
    // The roll has 101 equal outcomes. With rates 30 and 10, A takes rolls 0..29, B takes 30..39
    // and the other 61 are split evenly, so A gets 30 + 30.5 = 60.5 and B gets 10 + 30.5 = 40.5.
    // In the empty-identifier case that row takes 50 rolls and hands half of them to B, which ends
    // with 50 + 25 + 0.5 = 75.5.
    const std::vector<Case> cases = {
        {"rates adding to 100: the roll 100 alone is uniform", MakeTable({{"A", 60}, {"B", 40}}),
         {{"A", 60.5 / 101}, {"B", 40.5 / 101}}},
        {"rates adding to 40: rolls 40..100 are uniform", MakeTable({{"A", 30}, {"B", 10}}),
         {{"A", 60.5 / 101}, {"B", 40.5 / 101}}},
        {"a zero-rate row comes only from the uniform pick", MakeTable({{"A", 50}, {"B", 30}, {"C", 0}}),
         {{"A", 57.0 / 101}, {"B", 37.0 / 101}, {"C", 7.0 / 101}}},
        {"a taken row with an empty identifier picks any row, itself included", MakeTable({{"", 50}, {"B", 50}}),
         {{"", 25.5 / 101}, {"B", 75.5 / 101}}},
    };
    for (const auto& c : cases) {
        auto shares = Shares(c.table, 20000);
        // The size is checked first because shares[id] below inserts a zero for an id that was
        // never drawn.
        EXPECT_EQ(shares.size(), c.expected.size()) << c.what;
        // With 20000 draws a share near 0.6 has a standard deviation of about 0.0035, so 0.015
        // leaves room for chance but not for a shifted row boundary of two rolls.
        for (const auto& [id, p] : c.expected) EXPECT_NEAR(shares[id], p, 0.015) << c.what << ": " << id;
    }
}

TEST_F(DrawTest, TheNumberOfRewardsAndTheQuantityAreEachDrawnUniformly) {
    // Both lists are sets of choices, not ranges: a draw gives 1 or 3 rewards and never 2, which
    // is why two distinct sizes are expected below.
    Table t = MakeTable({{"Gold", 100}}, {1, 3}, {10, 20});
    std::map<size_t, int> sizes;
    std::map<int, int> quantities;
    for (int i = 0; i < 4000; ++i) {
        auto list = g.rewards->GetRandomRewards(t, 0);
        ++sizes[list.size()];
        for (const auto& r : list) ++quantities[r.Quantity];
    }
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[1] / 4000.0, 0.5, 0.04);
    EXPECT_NEAR(sizes[3] / 4000.0, 0.5, 0.04);
    // Lists of 1 and 3 average 2 rewards, so about 8000 quantities are counted here against 4000
    // sizes, and the margin can be tighter.
    EXPECT_NEAR(double(quantities[10]) / (quantities[10] + quantities[20]), 0.5, 0.03);
    EXPECT_EQ(g.rewards->GetRandomRewards(t, 2).size(), 2u) << "a given count is used as it is";
    // Passing 0 lets the table decide, and a table whose own choice is 0 then gives nothing. A
    // negative count gives nothing either, instead of falling back to the table.
    EXPECT_TRUE(g.rewards->GetRandomRewards(MakeTable({{"Gold", 100}}, {0}), 0).empty());
    EXPECT_TRUE(g.rewards->GetRandomRewards(t, -1).empty());
}

TEST_F(DrawTest, BareItemKindsFragBoxesAndGemstoneChestsAreResolvedWhenDrawn) {
    auto* items = game::economy::ItemDataController::Instance();
    std::set<std::string> items_, buffs;
    // A bare kind resolves to one random member per draw, so the sets must collect the whole
    // catalogue over 600 draws before their sizes can be compared with it.
    for (int i = 0; i < 600; ++i) {
        for (const auto& r : g.rewards->GetRandomRewards(MakeTable({{"Item", 100}}), 0)) items_.insert(r.RewardID);
        for (const auto& r : g.rewards->GetRandomRewards(MakeTable({{"BuffItem", 100}}), 0)) buffs.insert(r.RewardID);
    }
    EXPECT_EQ(items_.size(), items->baseData.listItem.size() - 1) << "every match item but the energy one";
    for (const auto& id : items_) EXPECT_EQ(id.find("Energy"), std::string::npos);
    EXPECT_EQ(buffs.size(), items->baseData.listBuffItem.size());

    struct Case {
        const char* row;
        std::vector<int> quantity;
        RewardData expected;
    };
    // A concrete id keeps the row's quantity, while a frag box replaces it: the second weapon box
    // row asks for 9 and the result is the box's own 4. The empty RewardID in the last case marks
    // a result with a random part, which is matched by pattern below.
    const std::vector<Case> cases = {
        {"Item_Bomb", {2}, {"Item_Bomb", 2}},
        {"BuffItem_Gold", {1}, {"BuffItem_Gold", 1}},
        {"GiftPack_02", {3}, {"GiftPack_02", 3}},
        // Only the first of the box's three frags rewards comes out, with the box's own quantity.
        {"GunFragsBoxID_01", {1}, {"GunFrags_Gun_03", 7}},
        {"SecondWeaponFragsBoxID_01", {9}, {"SecondWeaponFrags_Axe_02", 4}},
        {"GemstoneChest_01", {1}, {"", 1}},
    };
    for (const auto& c : cases) {
        auto list = g.rewards->GetRandomRewards(MakeTable({{c.row, 100}}, {1}, c.quantity), 0);
        // list[0] is read next, so a wrong size has to end the test here.
        ASSERT_EQ(list.size(), 1u) << c.row;
        if (c.expected.RewardID.empty()) {
            // "Gemstone_ExtraBase" + a body stat + the chest's only level + the bag.
            EXPECT_TRUE(list[0].RewardID.rfind("Gemstone_ExtraBase_", 0) == 0) << list[0].RewardID;
            // The length test comes first because size() - 5 is unsigned and would wrap on a
            // shorter id, making substr throw. The 2 is the one entry in the chest's
            // GemstoneLevels.
            EXPECT_TRUE(list[0].RewardID.size() > 5 && list[0].RewardID.substr(list[0].RewardID.size() - 5) == "_2_-1")
                << list[0].RewardID;
        } else {
            EXPECT_EQ(list[0], c.expected) << c.row;
        }
    }
    EXPECT_TRUE(g.W().Log().HasPart("Random GemstoneChest : Gemstone_ExtraBase_"));
}

TEST_F(DrawTest, MalformedTablesGiveFewerRewardsAndAnErrorNeverACrashOrAHang) {
    auto* items = game::economy::ItemDataController::Instance();
    // Leaves just the ids that contain "Energy". A bare Item never resolves to those, so the
    // "Item" case below has no candidate left.
    items->baseData.listItem.erase(
        std::remove_if(items->baseData.listItem.begin(), items->baseData.listItem.end(),
                       [](const auto& e) { return e.ID.find("Energy") == std::string::npos; }),
        items->baseData.listItem.end());
    Table noQuantity = MakeTable({{"Gold", 100}});
    noQuantity.ListRewardDetail[0].Quantity.clear();
    const std::vector<std::pair<const char*, Table>> cases = {
        {"no rows", MakeTable({})},
        {"no numbers of rewards", MakeTable({{"Gold", 100}}, {})},
        {"a row without quantities", noQuantity},
        {"only energy items for a bare Item", MakeTable({{"Item", 100}})},
        {"an unknown frag box", MakeTable({{"GunFragsBoxID_99", 100}})},
        {"an unknown gemstone chest", MakeTable({{"GemstoneChest_99", 100}})},
        {"a chest whose table names itself", MakeTable({{"GemstoneChest_Loop", 100}})},
    };
    // Returning at all is part of the check: the looping chest's single row resolves to the same
    // chest again, so following it without a bound would never end.
    for (const auto& [what, table] : cases) EXPECT_TRUE(g.rewards->GetRandomRewards(table, 0).empty()) << what;
    EXPECT_TRUE(g.rewards->GetGiftPackRewards("GiftPack_99").empty());
    EXPECT_TRUE(g.W().Log().HasPart("no gift pack GiftPack_99"));
}

TEST_F(DrawTest, GiftPacksAreFoundByExactNameAndListChecksCompareTheFirstEntryOnly) {
    // The pack's contents are drawn, so its size is checked over many draws rather than once.
    for (int i = 0; i < 50; ++i) {
        auto list = g.rewards->GetGiftPackRewards("GiftPack_02");
        EXPECT_EQ(list.size(), 3u);
    }
    EXPECT_TRUE(g.rewards->GetGiftPackRewards("giftpack_02").empty());
    RewardList list = {{"Gold", 10}, {"Gold", 20}};
    // The last argument limits the search to the first entry. Gold 20 is second in the list, so it
    // is found with false and missed with true, which also shows that the quantity is compared and
    // not just the id.
    EXPECT_TRUE(g.rewards->CheckRewardInListReward(list, {"Gold", 20}, false));
    EXPECT_FALSE(g.rewards->CheckRewardInListReward(list, {"Gold", 20}, true));
    EXPECT_TRUE(g.rewards->CheckRewardInListReward(list, {"Gold", 10}, true));
    EXPECT_FALSE(g.rewards->CheckRewardInListReward(list, {"Gem", 10}, false));
}

TEST_F(DrawTest, TheShippedTableReadsAndANewPlayerGetsAnEmptyRecord) {
    const auto& b = g.rewards->baseData;
    // RewardWorld publishes no reward table of its own, so these values come from the game's
    // content data.
    EXPECT_EQ(b.rewardInMatch.GoldBonusPerKill.size(), 16u);
    EXPECT_EQ(b.rewardInMatch.PercentBonusEXPFor2st, 10.0f);
    EXPECT_FALSE(b.giftPackRewards.listGiftPack.empty());
    EXPECT_TRUE(g.rewards->GetGiftPackData("GiftPack_01"));
    EXPECT_FALSE(b.trainingRewards.empty());
    // The new player's record is written to the backend, so the world has to step before the
    // record can be read back.
    g.Settle();
    EXPECT_EQ(g.StoredJson("RewardData_2.0"), nlohmann::json::parse(R"({"listGiftPackUnopened":[]})"));
    // A table text without the match records keeps their defaults.
    auto parsed = RewardDataController::BaseFromJson(R"({"rewardInZombieMatch":{"GemWhenWin":3}})");
    // Defaults apply at two levels: a record that is absent keeps all of its values, and a record
    // that is present keeps those it does not name, so GemWhenWin becomes 3 while GemWhenLose
    // stays 5.
    EXPECT_EQ(parsed.rewardInMatch.EXPPerKill, 10);
    EXPECT_EQ(parsed.rewardInZombieMatch.GemWhenWin, 3);
    EXPECT_EQ(parsed.rewardInZombieMatch.GemWhenLose, 5);
    // An object where a list is expected is an error, unlike a missing key, which falls back to
    // defaults.
    EXPECT_THROW(RewardDataController::BaseFromJson(R"({"trainingRewards":{}})"), std::runtime_error);
}

}  // namespace
}  // namespace rewardtest
