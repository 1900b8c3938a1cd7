/*
 * Tests the two tables behind the zombie mode: the levels, read from a text in the "JSON" bundle,
 * and the zombie kinds, read from title data. A test first puts a table in place, then loads it
 * through LoadLevels or LoadKinds, which record the callback that ran, and then checks defaults,
 * lookups or scaling on the controller. The controllers are singletons that keep their last good
 * table, so a failed load is judged by what is still in force afterwards. The scaling and group
 * size functions are static and can also be called without a table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/bundles/Bundle.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/Extension.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "support/GameFixture.h"

using namespace game;
using namespace game::zombie;
using Mode = ZombieMatchDataController::DifficultMode;

namespace {

// Puts a bundle "JSON" holding `text` as its level table (none: a bundle without it) in place.
void HoldJsonBundle(std::optional<std::string> text) {
    nlohmann::ordered_json payload;
    payload["texts"] = nlohmann::ordered_json::object();
    if (text) payload["texts"]["ZombieMatchBaseData"] = *text;
    // Encoded and parsed again, so the controller gets a bundle that has been through the real
    // format.
    auto file = engine::bundles::Bundle::Encode("JSON", 1, "Asset", payload);
    auto bundle = engine::bundles::Bundle::Parse(file);
    // A fatal assertion leaves only this helper, not the calling test, and it compiles here only
    // because the function returns void.
    ASSERT_TRUE(bundle);
    // Replaces any bundle held under this key, so one test can swap tables as often as it likes.
    AssetBundleManager::Instance()->listLoadedAssetBundle["JSON"] =
        std::make_shared<const engine::bundles::Bundle>(std::move(*bundle));
}

// Outcome of one load. With ok false and failed empty, neither callback has reported anything.
struct Load {
    bool ok = false;
    std::string failed;
};

// The callbacks write into a local, so they have to run before this returns. The bundle is already
// held, so no world step is made.
Load LoadLevels() {
    Load l;
    ZombieMatchDataController::Instance()->GetAndSetData([&] { l.ok = true; },
                                                         [&](const std::string& why) { l.failed = why; });
    return l;
}

Load LoadKinds(vtest::SignedInGame& s) {
    Load l;
    ZombieDataController::Instance()->GetAndSetData([&] { l.ok = true; },
                                                    [&](const std::string& why) { l.failed = why; });
    // The kinds need one step for their answer to arrive. It has to happen here, while the local
    // that the callbacks write to still exists.
    s.W().Step();
    return l;
}

}  // namespace

TEST(ZombieMatchDataController, AnEmptyLevelListKeepsTheSharedDefaultsAndRecordsKeepTheirs) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // City has one empty difficulty, so each of its values is a default. Bare has no difficulty
    // list at all, and the fields shared by all levels are left out.
    HoldJsonBundle(R"({"ListLevelData":[{"LevelID":"Zombie_Level_City","ListDetailData":[{}]},
                                        {"LevelID":"Zombie_Level_Bare"}]})");
    ASSERT_TRUE(LoadLevels().ok);
    auto* c = ZombieMatchDataController::Instance();
    ASSERT_TRUE(c->baseData);
    EXPECT_EQ(c->baseData->PlayerRespawnTime, 10);
    EXPECT_EQ(c->baseData->ItemSpawnTimes, (std::vector<int>{5, 10}));
    EXPECT_EQ(c->baseData->MaxPlayersInTeam, 5);
    ASSERT_EQ(c->baseData->ListLevelData.size(), 2u);

    const auto& city = c->baseData->ListLevelData[0];
    EXPECT_EQ(city.LevelName, "The Demon Forest");
    EXPECT_EQ(city.MapID, "");
    const auto& d = city.ListDetailData.at(0);
    EXPECT_EQ(d.UnlockAtLevel, 1);
    EXPECT_EQ(d.LimitTime, 300);
    EXPECT_EQ(d.EnergyRequireForSOLO, 10);
    EXPECT_EQ(d.EnergyRequireForTeam, 15);
    EXPECT_TRUE(d.ListZombieWave.empty());
    // Compared as serialized text, which covers the whole nested structure in one check.
    EXPECT_EQ(Extension::SerializeObject(d.bonusRewardsWhenComplete),
              Extension::SerializeObject(rewards::RewardDataController::BonusRewardsInMatchOver{}));
    // A level without difficulties has none, and asking for one is no crash.
    EXPECT_TRUE(c->baseData->ListLevelData[1].ListDetailData.empty());
    EXPECT_EQ(c->baseData->ListLevelData[1].Detail(Mode::Easy), nullptr);
    EXPECT_TRUE(c->GetZombieIDAtLevel("Zombie_Level_Bare", Mode::Hard).empty());

    // Compares addresses: the lookup gives the row inside the table, not a copy. IDs must match in
    // letter case too.
    EXPECT_EQ(c->GetLevelDataByLevelID("Zombie_Level_City"), &c->baseData->ListLevelData[0]);
    EXPECT_EQ(c->GetLevelDataByLevelID("zombie_level_city"), nullptr);
    EXPECT_EQ(c->GetLevelDataByLevelID("Zombie_Level_Nowhere"), nullptr);
}

TEST(ZombieMatchDataController, KindsOfALevelAreListedOnceInOrderOfFirstUse) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // Easy uses 03, 03, then 08, "" and 03 again, which gives 03, 08 and "": repeats are dropped
    // across waves as well as within one, and an empty ID counts as a kind. Zombie_09 belongs to
    // Normal and must not show up in Easy.
    HoldJsonBundle(R"({"ListLevelData":[{"LevelID":"L","ListDetailData":[
        {"ListZombieWave":[{"ListSequence":[{"ZombieID":"Zombie_03"},{"ZombieID":"Zombie_03"}]},
                           {"ListSequence":[{"ZombieID":"Zombie_08"},{"ZombieID":""},{"ZombieID":"Zombie_03"}]}]},
        {"ListZombieWave":[{"ListSequence":[{"ZombieID":"Zombie_09"}]}]}]}]})");
    ASSERT_TRUE(LoadLevels().ok);
    auto* c = ZombieMatchDataController::Instance();
    EXPECT_EQ(c->GetZombieIDAtLevel("L", Mode::Easy), (std::vector<std::string>{"Zombie_03", "Zombie_08", ""}));
    EXPECT_EQ(c->GetZombieIDAtLevel("L", Mode::Normal), (std::vector<std::string>{"Zombie_09"}));
    EXPECT_TRUE(c->GetZombieIDAtLevel("L", Mode::Hard).empty());
}

// A login that waited for a table that never loads would hang: every bad case reports.
TEST(ZombieMatchDataController, AMissingOrBadTableFailsWithItsReasonAndKeepsTheTableInForce) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // Four differs from the default of 5, so a failed load that reset the table to its defaults
    // would be noticed.
    HoldJsonBundle(R"({"MaxPlayersInTeam":4})");
    ASSERT_TRUE(LoadLevels().ok);
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool bundle;
        const char* reasonPart;
    };
    // The last two are valid JSON with the right types and fail on their content: drop times need
    // a lower and an upper bound, in that order. The reason then names the field.
    const Case cases[] = {
        {"no bundle", std::nullopt, false, "cannot be read"},
        {"no text", std::nullopt, true, "cannot be read"},
        {"not json", std::string("{\"ListLevelData\":["), true, "malformed"},
        {"wrong type", std::string(R"({"ListLevelData":[{"ListDetailData":[{"LimitTime":"soon"}]}]})"), true,
         "malformed"},
        {"reversed drop bounds", std::string(R"({"ItemSpawnTimes":[10,5]})"), true, "ItemSpawnTimes"},
        {"one drop bound", std::string(R"({"ItemSpawnTimes":[5]})"), true, "ItemSpawnTimes"},
    };
    for (const Case& c : cases) {
        if (c.bundle) HoldJsonBundle(c.text);
        else AssetBundleManager::Instance()->listLoadedAssetBundle.erase("JSON");
        // Removing the whole bundle is a different case from a bundle without the text, though
        // both report that the table cannot be read.
        Load l = LoadLevels();
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_NE(l.failed.find(c.reasonPart), std::string::npos) << c.name << ": " << l.failed;
        ASSERT_TRUE(ZombieMatchDataController::Instance()->baseData) << c.name;
        EXPECT_EQ(ZombieMatchDataController::Instance()->baseData->MaxPlayersInTeam, 4) << c.name;
    }
}

TEST(ZombieDataController, ShippedKindsLoadAndTheDefaultRowAtLevelFiveScalesExactly) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    ASSERT_TRUE(LoadKinds(s).ok);
    auto* c = ZombieDataController::Instance();
    ASSERT_FALSE(c->baseData.ListZombieData.empty());
    // Each row must be found by its own ID.
    for (const auto& row : c->baseData.ListZombieData) EXPECT_TRUE(c->GetZombieDataByID(row.ID)) << row.ID;

    const ZombieDataController::ZombieData row;  // the default row
    const ZombieDataController::IncreaseValueEachLevelData growth;
    // Level 5 is four steps above level 1, and each step adds 1% of the base value, so values grow
    // by 1.04. Compound growth would give about 1.0406. The floats are compared exactly, so even a
    // changed order of rounding shows up.
    const auto l5 = ZombieDataController::ScaleToLevel(row, growth, 5);
    EXPECT_EQ(l5.MaxHealth, 104.0f);
    EXPECT_EQ(l5.CurrentHealth, 104.0f);
    EXPECT_EQ(l5.Damage, 10.4f);
    EXPECT_EQ(l5.AttackSpeed, 72.8f);
    EXPECT_EQ(l5.MoveSpeed, 7.28f);
    EXPECT_EQ(l5.Armor, 104.0f);
    EXPECT_EQ(l5.Dodge, 2.08f);
    EXPECT_EQ(l5.EXP, 1.04f);
    EXPECT_EQ(l5.MaxAttackRange, 3.0f);
    EXPECT_EQ(l5.GoldDrop, (std::vector<int>{0, 5}));
}

TEST(ZombieDataController, LevelsBelowTwoAreUnscaledAndGoldIsCutTowardZero) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // Has to be set before the load. Hurt starts with less health than its maximum, so a scaling
    // step that refills it can be told from one that leaves the row alone.
    vtest::GameWorld::SetTitleData("ZombieBaseData", R"({"IncreaseValueEachLevel":{"Gold":50},
        "ListZombieData":[{"ID":"Hurt","MaxHealth":150,"CurrentHealth":120,"GoldDrop":[0,3]},
                          {"ID":"Poor","GoldDrop":[2]}]})");
    ASSERT_TRUE(LoadKinds(s).ok);
    auto* c = ZombieDataController::Instance();
    for (int level : {-3, 0, 1}) {
        auto copy = c->GetZombieDataWithLevel("Hurt", level);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->CurrentHealth, 120.0f) << level;
        EXPECT_EQ(copy->MaxHealth, 150.0f) << level;
    }
    auto l2 = c->GetZombieDataWithLevel("Hurt", 2);
    // From level 2 on the copy starts at full health: 150 plus 1% is 151.5, and the row's own 120
    // is dropped.
    EXPECT_EQ(l2->CurrentHealth, l2->MaxHealth);
    EXPECT_EQ(l2->MaxHealth, 151.5f);
    // Two steps of 50% double the upper bound from 3 to 6; zero stays zero.
    EXPECT_EQ(c->GetZombieDataWithLevel("Hurt", 3)->GoldDrop, (std::vector<int>{0, 6}));

    // The loaded table grows gold by 50, so the 30 is passed in directly. 2 * 1.3 is 2.6, which is
    // cut to 2 where rounding would give 3. A list with a single entry is scaled as well.
    ZombieDataController::IncreaseValueEachLevelData gold30;
    gold30.Gold = 30;
    EXPECT_EQ(ZombieDataController::ScaleToLevel(*c->GetZombieDataByID("Poor"), gold30, 2).GoldDrop,
              (std::vector<int>{2}));

    // Copies are independent of each other and of the table.
    auto a = c->GetZombieDataWithLevel("Hurt", 4);
    auto b = c->GetZombieDataWithLevel("Hurt", 4);
    a->CurrentHealth = 1;
    a->GoldDrop.push_back(9);
    EXPECT_NE(b->CurrentHealth, 1.0f);
    EXPECT_EQ(c->GetZombieDataByID("Hurt")->CurrentHealth, 120.0f);
    EXPECT_EQ(c->GetZombieDataByID("Hurt")->GoldDrop.size(), 2u);

    // An unknown ID, an empty one and one in the wrong letter case all give null, and the scaled
    // lookup gives an empty result too.
    EXPECT_EQ(c->GetZombieDataByID(""), nullptr);
    EXPECT_EQ(c->GetZombieDataByID("hurt"), nullptr);
    EXPECT_FALSE(c->GetZombieDataWithLevel("Nobody", 3));
}

TEST(ZombieDataController, GroupSizesGrowWithTheFightersFromTwoZombiesUp) {
    struct Case {
        int amount, players, expected;
    };
    // Each fighter after the first adds 50%: 4 zombies for 5 fighters become 4 * 3 = 12, and 3 for
    // 2 become 4.5, cut to 4. A single zombie stays single however many fight it, where the
    // formula would give 3.
    const Case cases[] = {{4, 5, 12}, {3, 5, 9}, {3, 2, 4}, {1, 5, 1}, {0, 5, 0}, {4, 1, 4}, {2, 2, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ZombieDataController::AdjustAmount(c.amount, 50, c.players), c.expected)
            << c.amount << " zombies, " << c.players << " fighters";
}

TEST(ZombieDataController, AMissingOrMalformedTableFailsAndKeepsTheKindsInForce) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    ASSERT_TRUE(LoadKinds(s).ok);
    // Counted after a good load, as the mark for the failures below.
    const size_t kinds = ZombieDataController::Instance()->baseData.ListZombieData.size();
    // No table at all, JSON that breaks off, and a text where a number belongs.
    for (std::optional<std::string> text : {std::optional<std::string>{}, std::optional<std::string>{"[1,"},
                                            std::optional<std::string>{R"({"ListZombieData":[{"MaxHealth":"x"}]})"}}) {
        vtest::GameWorld::SetTitleData("ZombieBaseData", text);
        Load l = LoadKinds(s);
        EXPECT_FALSE(l.ok);
        EXPECT_FALSE(l.failed.empty());
        EXPECT_EQ(ZombieDataController::Instance()->baseData.ListZombieData.size(), kinds);
    }
}
