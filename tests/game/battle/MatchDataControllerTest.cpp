/*
 * Checks how the match configuration is read from the title data "MatchBaseData_2.0", what it
 * falls back on and what it refuses. Most tests replace that text through SetTitleData or keep the
 * shipped one, run LoadTable, and then look at baseData on the MatchDataController instance. A
 * replacement has to be set before LoadTable, because the load is what reads it. The range test
 * calls Parse directly and needs no game, while the last test replaces a shared hook that
 * overrides the table's respawn time.
 */
#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "engine/Engine.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"

using namespace game;

namespace {

// Two flags instead of one, so that a load which answers neither way, or both ways, can be told
// from a plain failure.
struct Load {
    bool ok = false;
    bool failed = false;
};

Load LoadTable(vtest::SignedInGame& s) {
    Load l;
    auto use = s.W().Use();
    MatchDataController::Instance()->GetAndSetData([&] { l.ok = true; }, [&](const std::string&) { l.failed = true; });
    // One step has to bring the answer: both callbacks write to the local `l` by reference, so
    // they must have run before this function returns.
    s.W().Step();
    return l;
}

}  // namespace

TEST(MatchDataController, ShippedTableOffersRandomThenTheCityMapAndBothModes) {
    vtest::SignedInGame s;
    ASSERT_TRUE(LoadTable(s).ok);
    auto use = s.W().Use();
    const auto& d = MatchDataController::Instance()->baseData;
    ASSERT_GE(d.listMap.size(), 2u);
    EXPECT_EQ(d.listMap[0].ID, "Random");
    EXPECT_EQ(d.listMap[1].ID, "Map_City");
    ASSERT_EQ(d.listGameMode.size(), 3u);
    EXPECT_EQ(d.listGameMode[0].ID, "Random");
    EXPECT_EQ(d.listGameMode[1].ID, "FreeKilling");
    EXPECT_EQ(d.listGameMode[2].ID, "TeamDeathmatch");
    EXPECT_EQ(d.MaxPlayers, 10);
    EXPECT_EQ(d.EnergyRequire, 5);
}

TEST(MatchDataController, MissingKeysKeepTheirDefaults) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // A single key is given, so each other value checked below has to come from the defaults.
    vtest::GameWorld::SetTitleData("MatchBaseData_2.0", R"({"MaxTime":120})");
    ASSERT_TRUE(LoadTable(s).ok);
    const auto& d = MatchDataController::Instance()->baseData;
    EXPECT_EQ(d.MaxTime, 120);
    EXPECT_EQ(d.MaxPlayers, 10);
    EXPECT_EQ(d.InitAIAmount, (std::vector<int>{2, 5}));
    EXPECT_TRUE(d.AllowInitAIDruringMatch);
    EXPECT_EQ(d.PlayerRespawnTime, 5);
    EXPECT_EQ(d.ItemSpawnTime, (std::vector<int>{10, 20}));
    EXPECT_EQ(d.EnergyRequire, 5);
    EXPECT_TRUE(d.listMap.empty());
}

// A missing or broken table fails the load and leaves the configuration that was in force.
TEST(MatchDataController, MissingOrMalformedTableFailsAndKeepsTheLastGoodOne) {
    vtest::SignedInGame s;
    ASSERT_TRUE(LoadTable(s).ok);
    // In turn: no table at all, JSON cut off in the middle, and valid JSON with a string where the
    // list of maps belongs.
    for (std::optional<std::string> text : {std::optional<std::string>{}, std::optional<std::string>{"{\"MaxTime\":"},
                                            std::optional<std::string>{R"({"listMap":"Map_City"})"}}) {
        auto use = s.W().Use();
        vtest::GameWorld::SetTitleData("MatchBaseData_2.0", text);
        Load l = LoadTable(s);
        EXPECT_TRUE(l.failed);
        EXPECT_FALSE(l.ok);
        // Two is the size of the shipped list loaded first, so a failed load has neither emptied
        // nor partly replaced it.
        EXPECT_EQ(MatchDataController::Instance()->baseData.listMap.size(), 2u);
    }
    EXPECT_TRUE(s.W().Log().HasPart("MatchDataController: title data \"MatchBaseData_2.0\" is malformed"));
}

TEST(MatchDataController, LookupsFindTheFirstEntryAndCopiesStandApart) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    // The mode ID appears twice, so the name tells which of the two entries a lookup returns.
    vtest::GameWorld::SetTitleData(
        "MatchBaseData_2.0",
        R"({"listGameMode":[{"ID":"Random","Name":"R"},{"ID":"TeamDeathmatch","Name":"First"},{"ID":"TeamDeathmatch","Name":"Second"}]})");
    ASSERT_TRUE(LoadTable(s).ok);
    auto* c = MatchDataController::Instance();
    auto* entry = c->GetGameModeBaseDataByID("TeamDeathmatch");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, "First");
    // The plain lookup gives a pointer into the table itself, so a write through it would change
    // the configuration for every reader. The form with `true` gives an optional that holds its
    // own copy.
    EXPECT_EQ(entry, &c->baseData.listGameMode[1]);
    auto copy = c->GetGameModeBaseDataByID("TeamDeathmatch", true);
    ASSERT_TRUE(copy.has_value());
    copy->Name = "Changed";
    EXPECT_EQ(c->baseData.listGameMode[1].Name, "First");
    // IDs are matched with their case. A miss is null from the pointer form and an empty optional
    // from the copying one.
    EXPECT_EQ(c->GetGameModeBaseDataByID("teamdeathmatch"), nullptr);
    EXPECT_EQ(c->GetMapBaseDataByID("Map_City"), nullptr);
    EXPECT_FALSE(c->GetMapBaseDataByID("Map_City", true).has_value());
}

TEST(MatchDataController, TheBonusCardTableReadsWithItsOwnDefaults) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    vtest::GameWorld::SetTitleData(
        "MatchBaseData_2.0",
        R"({"bonusRewardsInMatchOver":{"MaxRewardCanPick":2,"RandomPickRewards":{"NumberOfRewards":[1,1],
            "ListRewardDetail":[{"RewardID":"Gold","RatePick":50.0,"Quantity":[10,20]}]}}})");
    ASSERT_TRUE(LoadTable(s).ok);
    const auto& b = MatchDataController::Instance()->baseData.bonusRewardsInMatchOver;
    // TotalRewards is not in the text and takes its default of 5, while the given pick count of 2
    // is kept.
    EXPECT_EQ(b.TotalRewards, 5);
    EXPECT_EQ(b.MaxRewardCanPick, 2);
    ASSERT_EQ(b.RandomPickRewards.ListRewardDetail.size(), 1u);
    EXPECT_EQ(b.RandomPickRewards.ListRewardDetail[0].RewardID, "Gold");
    EXPECT_EQ(b.RandomPickRewards.ListRewardDetail[0].Quantity, (std::vector<int>{10, 20}));
    EXPECT_TRUE(b.RandomRemainingRewards.ListRewardDetail.empty());
}

// A bot count or drop wait without two ordered bounds would be drawn from nothing in the match.
TEST(MatchDataController, RangesNeedTwoOrderedBounds) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Equal bounds such as [3,3] are accepted. One bound, three bounds, a falling pair or a
    // negative wait is refused, and so is a match for 0 players.
    const Case cases[] = {
        {R"({"InitAIAmount":[0,1]})", true},   {R"({"InitAIAmount":[3,3]})", true},
        {R"({"ItemSpawnTime":[15,15]})", true}, {R"({"InitAIAmount":[3]})", false},
        {R"({"ItemSpawnTime":[20,10]})", false}, {R"({"ItemSpawnTime":[-1,10]})", false},
        {R"({"InitAIAmount":[1,2,3]})", false},  {R"({"MaxPlayers":0})", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(MatchDataController::Parse(c.text, &error).has_value(), c.ok) << c.text << " " << error;
        // A refusal must also say why, since the caller gets no table to look at.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Every map the shipped table offers is a scene, and every mode names a sub-mode.
TEST(MatchDataController, ShippedTableListsOnlyMapsAndModesThatExist) {
    vtest::SignedInGame s;
    ASSERT_TRUE(LoadTable(s).ok);
    auto use = s.W().Use();
    const auto& d = MatchDataController::Instance()->baseData;
    // Starts at 1 because the first entry is "Random", which stands for a choice and is not a
    // scene. The modes are checked from 0, as ParseGameMode has to accept "Random" as well.
    for (size_t i = 1; i < d.listMap.size(); ++i) EXPECT_TRUE(s.tw->Scenes().Has(d.listMap[i].ID)) << d.listMap[i].ID;
    for (const auto& m : d.listGameMode) EXPECT_TRUE(MatchController::ParseGameMode(m.ID).has_value()) << m.ID;
}

TEST(MatchDataController, AVipRespawnTimeHoldsOverTheTables) {
    vtest::SignedInGame s;
    ASSERT_TRUE(LoadTable(s).ok);
    auto use = s.W().Use();
    auto* c = MatchDataController::Instance();
    // A reference to the shared hook, so assigning to it changes what the controller calls; the
    // copy taken next is what puts the shop's function back at the end.
    auto& seam = MatchDataController::S().vipRespawnTime;
    const auto shop = seam;
    ASSERT_TRUE(shop) << "the shop installs the VIP respawn time";
    // The hook is installed but gives no time to a player without VIP, so the table's 5 stands.
    EXPECT_EQ(c->PlayerRespawnTime(), 5) << "no VIP level";
    seam = [] { return std::optional<int>(2); };
    c->baseData.PlayerRespawnTime = 9;  // a later load of the table keeps the VIP time in force
    // The hook's 2 wins over the 9 just written into the table.
    EXPECT_EQ(c->PlayerRespawnTime(), 2);
    seam = shop;
}
