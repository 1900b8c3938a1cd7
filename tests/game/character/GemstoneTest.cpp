// Gemstones: values at level, the bag, slots and merging with the record the backend stores, the
// totals and the stat rebuilds they reach, chest draws, paid and free openings with the free-open
// countdown, and the shipped catalogue.
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/backend/ServerTime.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/weapons/WeaponRows.h"
#include "platform/backend/BackendClient.h"
#include "support/GameFixture.h"

namespace {

using game::StatsDataController;
using game::character::CharacterDataController;
using game::character::GemstoneDataController;
using Gem = GemstoneDataController;

// The ID joins type and stat behind a fixed prefix, so Row("Main", "Damage") gives
// "Gemstone_Main_Damage", the base ID that the owned entries in these tests extend. The default
// numbers give 1.5 at level 1: a value of 1 raised by 50 percent.
Gem::BaseData::Gemstone Row(const std::string& type, const std::string& stat, float value = 1.0f,
                            float increase = 50.0f, bool percent = true) {
    Gem::BaseData::Gemstone r;
    r.ID = "Gemstone_" + type + "_" + stat;
    r.Type = type;
    r.Name = stat;
    r.Value = value;
    r.IncreaseValue = increase;
    r.IsPercentIncreaseValue = percent;
    return r;
}

// Level and slot go into the ID as well as into their own fields, so the two agree: level 1 in the
// bag ends in "_1_-1", the same level in slot 0 in "_1_0". Entries built here are put straight
// into the owned list, so the test must call SetData() afterwards to have the totals and lists
// rebuilt.
Gem::DataOnServer::Gemstone Entry(const std::string& baseID, int level, int slot, int quantity = 1) {
    Gem::DataOnServer::Gemstone e;
    e.ID = baseID + "_" + std::to_string(level) + "_" + std::to_string(slot);
    e.BaseID = baseID;
    e.Level = level;
    e.Slot = slot;
    e.Quantity = quantity;
    return e;
}

// The members initialise in the order they stand: the world scope is built from the signed-in
// game, and the controller is asked for once that scope is in place. Moving `gems` above `use`
// would ask for the instance before this test's world is in use.
class GemstoneTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};
    Gem* gems = Gem::Instance();

    // The normal load runs first and the gemstone rows are replaced after it, since loading later
    // would bring the shipped rows back. SetData() then rebuilds what is derived from them. Three
    // rows grow by percent and Dodge grows by a flat 50, so both growth rules are at hand.
    void SetUp() override {
        s.Load([&](auto ok, auto fail) { gems->GetAndSetData(ok, fail); });
        gems->baseData.ListGemstone = {Row("Main", "Damage"), Row("Main", "Health"), Row("ExtraAttack", "Damage"),
                                       Row("ExtraBase", "Dodge", 1.0f, 50.0f, false)};
        gems->SetData();
    }
    // The owned entries as "ID xQuantity", in list order.
    std::vector<std::string> Bag() const {
        // Bagged and slotted gemstones share this one list, so slotted entries show up here too,
        // told apart by the end of their ID.
        std::vector<std::string> out;
        for (const auto& e : gems->dataOnServer.ListGemstone) out.push_back(e.ID + " x" + std::to_string(e.Quantity));
        return out;
    }
    // Gives the stored record in the same form as Bag(), so comparing the two shows whether a save
    // arrived. Saves are answered later, so let the game settle before calling this.
    std::vector<std::string> StoredBag() {
        std::vector<std::string> out;
        // The JSON is kept in a named value because the loop below walks a part of it; looping
        // over a subscript of a temporary could leave the loop reading a destroyed object.
        const auto stored = s.StoredJson("GemstoneData");
        for (const auto& e : stored["ListGemstone"])
            out.push_back(e["ID"].get<std::string>() + " x" + std::to_string(e["Quantity"].get<int>()));
        return out;
    }
    // The chest countdowns are worked out from the server time, so it has to be read before they
    // are built. A failed assertion in here returns from this helper and marks the test failed,
    // but the caller carries on.
    void ReadServerTime(vtest::GameWorld& w) {
        bool done = false;
        StatsDataController::Instance()->GetDateTimeOnServer([&](game::ServerDateTime) { done = true; });
        ASSERT_TRUE(w.W().RunUntil([&] { return done; }, 60));
    }
};

TEST(GemstoneValueTest, PercentGrowthCompoundsFromLevelOneAndLinearGrowthStartsThere) {
    struct Case {
        bool percent;
        int level;
        float value;
    };
    // Percent growth compounds on the unrounded value and is then shown to one decimal: 1 x 1.5 =
    // 1.5, then 2.25 gives 2.2, then 3.375 gives 3.4. Rounding at each level would have given 3.3
    // at level 3. Linear growth leaves level 1 at the base value and adds 50 per level: 1, 51,
    // 101.
    for (const Case c : {Case{true, 1, 1.5f}, Case{true, 2, 2.2f}, Case{true, 3, 3.4f}, Case{false, 1, 1.0f},
                         Case{false, 2, 51.0f}, Case{false, 3, 101.0f}})
        EXPECT_FLOAT_EQ(Gem::ValueAtLevel(Row("Main", "Damage", 1.0f, 50.0f, c.percent), c.level), c.value)
            << (c.percent ? "percent" : "linear") << " level " << c.level;
}

TEST(GemstoneValueTest, TheSlotLayoutHasFourMainTwoAttackAndTwoBodySlots) {
    using T = Gem::GemstoneType;
    // The list is shifted by one so that the bag's slot, -1, sits at index 0. The empty values at
    // both ends stand for the bag and for slot 8, the first number past the layout.
    const std::vector<std::optional<T>> expected = {std::nullopt,  T::Main,        T::Main,        T::Main,
                                                    T::Main,       T::ExtraAttack, T::ExtraAttack, T::ExtraBase,
                                                    T::ExtraBase,  std::nullopt};
    for (int slot = -1; slot <= 8; ++slot) EXPECT_EQ(Gem::TypeOfSlot(slot), expected[size_t(slot + 1)]) << slot;
}

TEST_F(GemstoneTest, AddingRaisesAHeldStackAndPutsNewGemstonesInTheBag) {
    ASSERT_TRUE(gems->AddGemstone("Gemstone_Main_Damage_1_-1", 2));
    ASSERT_TRUE(gems->AddGemstone("Gemstone_Main_Damage_1_-1", 3));
    // A slot part other than the bag's still lands in the bag, under the bag's ID.
    ASSERT_TRUE(gems->AddGemstone("Gemstone_Main_Health_2_3", 1));
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_-1 x5", "Gemstone_Main_Health_2_-1 x1"}));
    EXPECT_EQ(gems->dataOnServer.ListGemstone[1].Slot, -1);
    EXPECT_EQ(gems->dataOnServer.ListGemstone[1].Level, 2);
    // The bag changes at once but the save is answered later, so the stored record is compared
    // after the game has settled.
    s.Settle();
    EXPECT_EQ(StoredBag(), Bag());

    // In turn: no level or slot part, a level that is not a number, a type that does not exist,
    // and an ID that is no gemstone at all. Each is refused without leaving an entry behind.
    for (const char* bad : {"Gemstone_Main_Damage", "Gemstone_Main_Damage_x_-1", "Gemstone_Wrong_Damage_1_-1", "Gun_01"})
        EXPECT_FALSE(gems->AddGemstone(bad, 1)) << bad;
    EXPECT_EQ(Bag().size(), 2u);
}

TEST_F(GemstoneTest, ChestAndLevelRangeIdentifiersAreDrawnBeforeTheyReachTheBag) {
    // One level and one reward row leave just the stat to chance, so the checks below can name the
    // type and level exactly and test the rest of the ID by its prefix.
    Gem::BaseData::GemstoneChest chest;
    chest.ID = "GemstoneChest_07";
    chest.GemstoneLevels = {4};
    chest.RandomGemstoneData.NumberOfRewards = {1};
    chest.RandomGemstoneData.ListRewardDetail = {{"Gemstone_ExtraBase", 100, {1}}};
    gems->baseData.ListGemstoneChest = {chest};
    gems->SetData();
    ASSERT_TRUE(gems->AddGemstone("GemstoneChest_07", 1));
    // Without a stat in the ID, the two numbers are a range of levels, here 2 to 3. With a stat,
    // as in "Gemstone_Main_Health_2_3", the same two numbers are a level and a slot.
    ASSERT_TRUE(gems->AddGemstone("Gemstone_ExtraAttack_2_3", 1));
    ASSERT_EQ(gems->dataOnServer.ListGemstone.size(), 2u);
    // The references are taken after both gemstones were added, because a growing list may move
    // its entries.
    const auto& fromChest = gems->dataOnServer.ListGemstone[0];
    EXPECT_EQ(fromChest.ID.rfind("Gemstone_ExtraBase_", 0), 0u) << fromChest.ID;
    EXPECT_EQ(fromChest.Level, 4);
    const auto& fromRange = gems->dataOnServer.ListGemstone[1];
    EXPECT_EQ(fromRange.ID.rfind("Gemstone_ExtraAttack_", 0), 0u) << fromRange.ID;
    EXPECT_TRUE(fromRange.Level == 2 || fromRange.Level == 3) << fromRange.Level;
    // Whatever was drawn, the ID must be the base ID with the drawn level and the bag's slot,
    // since later calls find the entry by that ID.
    EXPECT_EQ(fromRange.ID, fromRange.BaseID + "_" + std::to_string(fromRange.Level) + "_-1");
}

TEST_F(GemstoneTest, SettingAndTakingOutMoveOneCopyAndKeepTheListOrder) {
    gems->AddGemstone("Gemstone_Main_Damage_1_-1", 3);
    gems->AddGemstone("Gemstone_Main_Health_1_-1", 1);
    // From a stack of 3: 2 stay, one slot entry is appended.
    ASSERT_TRUE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_1_-1", 0));
    // From a stack of 1: the stack goes.
    ASSERT_TRUE(gems->SetGemstoneToSlot("Gemstone_Main_Health_1_-1", 1));
    // No copy is made or lost by a move: four went in, and 2 + 1 + 1 are here. After both are
    // taken out again it is 3 + 1.
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_-1 x2", "Gemstone_Main_Damage_1_0 x1",
                                               "Gemstone_Main_Health_1_1 x1"}));
    // Wrong type, outside the layout, a taken slot, no such stack: refused, nothing changed.
    EXPECT_FALSE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_1_-1", 4));
    EXPECT_FALSE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_1_-1", 8));
    EXPECT_FALSE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_1_-1", 0));
    EXPECT_FALSE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_2_-1", 2));
    // Still three entries, so a refused call did not split the stack before finding out that the
    // slot was wrong or taken.
    EXPECT_EQ(Bag().size(), 3u);

    // Back into a held stack: it rises, the slot entry goes.
    ASSERT_TRUE(gems->RemoveGemstoneFromSlot("Gemstone_Main_Damage_1_0"));
    // No stack to join: the slot entry becomes the stack in its place.
    ASSERT_TRUE(gems->RemoveGemstoneFromSlot("Gemstone_Main_Health_1_1"));
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_-1 x3", "Gemstone_Main_Health_1_-1 x1"}));
    // A bag entry is in no slot, so there is nothing to take out and the call is refused.
    EXPECT_FALSE(gems->RemoveGemstoneFromSlot("Gemstone_Main_Damage_1_-1"));
    s.Settle();
    EXPECT_EQ(StoredBag(), Bag());
}

TEST_F(GemstoneTest, ARefusedSaveShowsTheFailureAlertAndKeepsTheChangeInMemory) {
    using platform::backend::ErrorCode;
    using platform::backend::Fault;
    // This first save must succeed and settle, so that the backend holds a known earlier state to
    // compare with after the refusal.
    ASSERT_TRUE(gems->AddGemstone("Gemstone_Main_Damage_1_-1", 1));
    s.Settle();
    ASSERT_EQ(StoredBag(), Bag());

    s.W()->Service<platform::backend::BackendClient>().AddFault(
        "UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    // The player's change saves with no callbacks; the refusal still reaches the player.
    ASSERT_TRUE(gems->SetGemstoneToSlot("Gemstone_Main_Damage_1_-1", 0));
    ASSERT_TRUE(s.AwaitUntil([&] { return s.DialogNames() == std::vector<std::string>{"ConfirmAlertDialog"}; }, 60,
                             "the failure alert"));
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Title"), "ACTION FAILED");
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Content"), "Something went wrong. Please try again.");
    // With the second button hidden, the alert can be acknowledged but offers no choice.
    EXPECT_FALSE(s.ui.Find("DialogRoot/ConfirmAlertDialog/Main/NoButton")->ActiveSelf());
    // The local record keeps the change; nothing is retried.
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_0 x1"}));
    s.Settle();
    // The two sides now differ on purpose: memory has the gemstone in slot 0 while the backend
    // still has it in the bag, even after the game has settled.
    EXPECT_EQ(StoredBag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_-1 x1"}));

    // A caller's onFail runs after the alert, with the reason.
    s.W()->Service<platform::backend::BackendClient>().AddFault(
        "UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    vtest::Calls calls;
    gems->SaveDataOnServer(calls.Done(), calls.Failed());
    ASSERT_TRUE(s.AwaitUntil([&] { return calls.Total() > 0; }, 60, "the save's answer"));
    // The reason names the record first, then the error code and the backend's own message, which
    // here is the "refused" given to the fault.
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"GemstoneData\" could not be saved: InvalidRequest: refused"});
    // The success callback must stay silent, so that a caller cannot take a refused save for a
    // finished one.
    EXPECT_EQ(calls.completes, 0);
}

TEST_F(GemstoneTest, MergingSpendsThePriceForOneGemstoneOfTheNextLevel) {
    struct Case {
        int quantity;
        std::string result;
        std::vector<std::string> bag;
    };
    // Level 1 costs 2 copies. With 1 the merge is refused and gives an empty ID; with 2 the stack
    // is used up; with 3 one copy stays beside the new level 2 gemstone.
    const std::vector<Case> cases = {
        {1, "", {"Gemstone_Main_Damage_1_-1 x1"}},
        {2, "Gemstone_Main_Damage_2_-1", {"Gemstone_Main_Damage_2_-1 x1"}},
        {3, "Gemstone_Main_Damage_2_-1", {"Gemstone_Main_Damage_1_-1 x1", "Gemstone_Main_Damage_2_-1 x1"}},
    };
    for (const auto& c : cases) {
        gems->dataOnServer.ListGemstone = {Entry("Gemstone_Main_Damage", 1, -1, c.quantity)};
        gems->SetData();
        // The alert is asked before merging, because the merge spends the copies it depends on:
        // with 2 copies it is on here, and afterwards a single level 2 gemstone is left.
        EXPECT_EQ(gems->IsCanUpgradeAnyGemstone(), !c.result.empty()) << c.quantity;
        EXPECT_EQ(gems->UpgradeGemstone("Gemstone_Main_Damage_1_-1"), c.result) << c.quantity;
        EXPECT_EQ(Bag(), c.bag) << c.quantity;
    }
    // Into a held next-level stack, which rises by one; level 2 needs 3 copies.
    gems->dataOnServer.ListGemstone = {Entry("Gemstone_Main_Damage", 2, -1, 1), Entry("Gemstone_Main_Damage", 1, -1, 2)};
    gems->SetData();
    EXPECT_EQ(gems->GetGemstoneData("Gemstone_Main_Damage_2_-1")->PriceForNextUpgrade, 3);
    EXPECT_EQ(gems->UpgradeGemstone("Gemstone_Main_Damage_1_-1"), "Gemstone_Main_Damage_2_-1");
    // The held level 2 stack rises from 1 to 2 and the emptied level 1 stack leaves the list. Two
    // copies are still one short of the next price.
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_2_-1 x2"}));
    // A slotted gemstone never merges nor raises the alert.
    gems->dataOnServer.ListGemstone = {Entry("Gemstone_Main_Damage", 1, 0, 5)};
    gems->SetData();
    // Five copies would cover the price of 2, so it is the slot alone that stops the merge here.
    EXPECT_FALSE(gems->IsCanUpgradeAnyGemstone());
    EXPECT_EQ(gems->UpgradeGemstone("Gemstone_Main_Damage_1_0"), "");
}

TEST_F(GemstoneTest, TotalsAndScoreCountSlottedGemstonesOnly) {
    EXPECT_EQ(gems->GetTotalScore(), 0);
    EXPECT_EQ(gems->totalValuesGet.Damage, 0.0f);
    // Three entries are slotted and one is not. The unslotted one is a level 3 stack of nine
    // copies, large enough to upset both the totals and the score if it were counted by mistake.
    gems->dataOnServer.ListGemstone = {Entry("Gemstone_Main_Damage", 1, 0), Entry("Gemstone_ExtraAttack_Damage", 2, 4),
                                       Entry("Gemstone_Main_Damage", 3, -1, 9), Entry("Gemstone_ExtraBase_Dodge", 3, 6)};
    gems->SetData();
    // Main Damage at level 1 gives 1.5 and ExtraAttack Damage at level 2 gives 2.2. They are
    // different gemstones but feed the same stat, so it comes to 3.7.
    EXPECT_FLOAT_EQ(gems->totalValuesGet.Damage, 1.5f + 2.2f);
    EXPECT_FLOAT_EQ(gems->totalValuesGet.Dodge, 101.0f);
    EXPECT_EQ(gems->totalValuesGet.Health, 0.0f);
    // The score adds up the levels of the slotted gemstones, not their values.
    EXPECT_EQ(gems->GetTotalScore(), 1 + 2 + 3);
    // The weapons read the totals through this seam, so it must give the same sum as the
    // controller's own field.
    EXPECT_FLOAT_EQ(game::weapons::WeaponSeams::S().gemstoneTotals().Damage, 3.7f);
    EXPECT_EQ(gems->GetListGemstoneSet().size(), 3u);
    // The lists count entries and not copies, so the stack of nine is one.
    EXPECT_EQ(gems->GetListGemstoneNotSet().size(), 1u);
    EXPECT_EQ(gems->GetListGemstoneNotSetByType(Gem::GemstoneType::Main).size(), 1u);
    EXPECT_TRUE(gems->GetListGemstoneNotSetByType(Gem::GemstoneType::ExtraBase).empty());
}

TEST_F(GemstoneTest, ASlotOutsideTheLayoutGoesBackToTheBagWithALogLine) {
    s.StoreRecord("GemstoneData", R"({"ListGemstone":[
        {"ID":"Gemstone_Main_Damage_1_-1","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":2,"Slot":-1},
        {"ID":"Gemstone_Main_Damage_1_9","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":1,"Slot":9},
        {"ID":"Gemstone_Main_Health_2_12","BaseID":"Gemstone_Main_Health","Level":2,"Quantity":1,"Slot":12}]})");
    // The record was changed behind the game's back, so the game has to read it again before the
    // controller can load it. The repair shows once SetData() has run.
    s.ReadAll();
    s.Load([&](auto ok, auto fail) { gems->GetDataOnServer(ok, fail); });
    gems->SetData();
    // The copy from slot 9 joins the held stack, 2 + 1 = 3. The one from slot 12 has no stack to
    // join, so it becomes one itself, with its ID rewritten to the bag's form.
    EXPECT_EQ(Bag(), (std::vector<std::string>{"Gemstone_Main_Damage_1_-1 x3", "Gemstone_Main_Health_2_-1 x1"}));
    EXPECT_TRUE(gems->GetListGemstoneSet().empty());
    EXPECT_TRUE(s.W().Log().HasPart("Gemstone_Main_Damage_1_9 is in slot 9, outside the slots"));
    EXPECT_TRUE(s.W().Log().HasPart("Gemstone_Main_Health_2_12 is in slot 12, outside the slots"));
}

TEST_F(GemstoneTest, TheRebuildReachesTheCharactersFinalStats) {
    auto* character = CharacterDataController::Instance();
    s.Load([&](auto ok, auto fail) { character->GetAndSetData(ok, fail); });
    // Taken after the character is loaded and before the gemstone is added, so it is the health
    // without gemstones.
    const float health = character->currentCharacterData.MaxHealth;
    gems->AddGemstone("Gemstone_Main_Health_1_-1", 1);
    ASSERT_TRUE(gems->SetGemstoneToSlot("Gemstone_Main_Health_1_-1", 2));
    // The test does not call SetData() here: setting the gemstone has to rebuild the character's
    // stats by itself.
    EXPECT_GT(character->currentCharacterData.MaxHealth, health);
    ASSERT_TRUE(gems->RemoveGemstoneFromSlot("Gemstone_Main_Health_1_2"));
    // The gemstone is still owned at this point, so the return to the first value also shows that
    // a bagged gemstone adds nothing.
    EXPECT_FLOAT_EQ(character->currentCharacterData.MaxHealth, health);
}

// Adds one chest to the base fixture: price 100, free again after 3600 seconds, levels 2 and 3.
// The server time is read before SetData() builds the countdown from it, and the balances are
// loaded last so that the tests can pay.
class GemstoneChestTest : public GemstoneTest {
protected:
    void SetUp() override {
        GemstoneTest::SetUp();
        ReadServerTime(s);
        Gem::BaseData::GemstoneChest chest;
        chest.ID = "GemstoneChest_05";
        chest.GemstoneLevels = {2, 3};
        chest.Price = 100;
        chest.PriceCurrencyCode = "GE";
        chest.TimeToFree = 3600;
        // A draw gives two rewards, but just the first is turned into a gemstone. The row's own
        // amount of 2 is what makes an opening grant two copies, held as one entry.
        chest.RandomGemstoneData.NumberOfRewards = {2};
        chest.RandomGemstoneData.ListRewardDetail = {{"Gemstone_Main", 100, {2}}};
        gems->baseData.ListGemstoneChest = {chest};
        gems->SetData();
        s.LoadBalances();
    }
    // Looks the chest up on each call, so a test reads the countdown as it stands after the latest
    // rebuild and not from a reference held since before it.
    const Gem::GemstoneChestData& Chest() { return *gems->GetGemstoneChestData("GemstoneChest_05"); }
    // Adds up quantities, because two copies of one gemstone are a single entry in the list.
    int Copies() const {
        int n = 0;
        for (const auto& e : gems->dataOnServer.ListGemstone) n += e.Quantity;
        return n;
    }
};

TEST_F(GemstoneChestTest, ADrawGivesOneGemstoneOfTheRowsTypeAtALevelOfTheChest) {
    std::set<std::string> stats;
    // Sixty draws are enough for the count of stats below: if the eight are equally likely, the
    // chance that one of them is missed is about 0.3 percent.
    for (int i = 0; i < 60; ++i) {
        const auto rewards = gems->GetGemstoneFromChest("GemstoneChest_05");
        ASSERT_EQ(rewards.size(), 2u);
        const std::string& id = rewards.front().RewardID;
        ASSERT_EQ(id.rfind("Gemstone_Main_", 0), 0u) << id;
        EXPECT_TRUE(id.ends_with("_2_-1") || id.ends_with("_3_-1")) << id;
        // "Gemstone_Main_" is 14 characters long, so the stat runs from there to the next
        // underscore: in "Gemstone_Main_Damage_2_-1" that is at 20, which leaves the 6 letters of
        // "Damage".
        stats.insert(id.substr(14, id.find('_', 14) - 14));
        EXPECT_EQ(rewards[1].RewardID, "Gemstone_Main") << "only the first reward becomes a gemstone";
    }
    // The fixture's catalogue has just two Main rows, yet eight stats turn up: the draw picks from
    // the stats of the type and not from the rows loaded.
    EXPECT_EQ(stats.size(), 8u);
    EXPECT_TRUE(gems->GetGemstoneFromChest("GemstoneChest_99").empty());
}

TEST_F(GemstoneChestTest, APaidOpeningIsChargedByTheBackendBeforeTheGemstoneIsGranted) {
    // One short: the dialog, nothing drawn or taken.
    s.SetBalance("GE", 99);
    s.LoadBalances();
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", false), Gem::OpenResult::NotEnoughCurrency);
    s.Settle();
    EXPECT_EQ(Copies(), 0);
    EXPECT_EQ(s.Gem(), 99);
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"NotEnoughCurrencyDialog"});

    // The backend holds less than the game thought: it refuses the charge and nothing is granted.
    s.SetBalance("GE", 100);
    s.LoadBalances();
    // The balances are deliberately not loaded again, so the game still believes it has 100 and
    // lets the opening start.
    s.SetBalance("GE", 50);
    // Opened means that the opening was started, not that it was granted: the charge is answered
    // later and here it is refused.
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", false), Gem::OpenResult::Opened);
    s.Settle();
    EXPECT_EQ(Copies(), 0);
    EXPECT_EQ(s.Gem(), 100) << "the local balance is given back";
    EXPECT_LE(Chest().TimeRemainingToFreeOpen, 0) << "the free opening is still ready";

    // Exactly the price: charged, then two copies of the drawn gemstone.
    s.SetBalance("GE", 100);
    s.LoadBalances();
    std::vector<Gem::RewardData> opened;
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", false, [&](const auto& r) { opened = r; }),
              Gem::OpenResult::Opened);
    s.Settle();
    EXPECT_EQ(s.Gem(), 0);
    EXPECT_EQ(game::economy::CurrencyController::Instance()->Gem(), 0);
    EXPECT_EQ(Copies(), 2);
    ASSERT_FALSE(opened.empty());
    // Two copies but one stored entry, since both are the same drawn gemstone.
    EXPECT_EQ(s.StoredJson("GemstoneData")["ListGemstone"].size(), 1u);
    // Paid while the free opening was ready: the free timer starts over.
    EXPECT_EQ(Chest().TimeRemainingToFreeOpen, 3600);
}

TEST_F(GemstoneChestTest, TheFreeCountdownRunsOnTheBackendClockWithOneScheduleAcrossRebuildsAndRuns) {
    EXPECT_TRUE(gems->IsCanOpenAnyGemstoneChest());
    // Moves the clock on from the moment SetUp() read it. A free time counted from that old read
    // would be stored 120 seconds too early and miss the expected value below.
    s.clock->Advance(120);
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", true), Gem::OpenResult::Opened);
    EXPECT_FALSE(gems->IsCanOpenAnyGemstoneChest()) << "not free again while the time is asked";
    // The second try comes before the first has been answered. Refusing it keeps a double press
    // from granting twice, which is why two copies and not four are counted below.
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", true), Gem::OpenResult::NotReady);
    s.Settle();
    EXPECT_EQ(Copies(), 2);
    const auto expected = game::FormatServerTime(s.clock->Now() + std::chrono::seconds(3600));
    EXPECT_EQ(s.StoredJson("GemstoneData")["ListDateTimeToOpenGemstoneChestFree"][0]["DateTimeToOpenFree"], expected);
    EXPECT_EQ(Chest().TimeRemainingToFreeOpen, 3600);

    // Any number of rebuilds leave one countdown: one second takes one second off.
    for (int i = 0; i < 5; ++i) gems->SetData();
    // Slightly more than three seconds, so that the third one-second tick has surely fired.
    s.W().StepSeconds(3.05f);
    // The rebuilds count from the backend's time as it is now (the last read plus the real time
    // since), so the frames the grant took are off too.
    EXPECT_GE(Chest().TimeRemainingToFreeOpen, 3595);
    // One countdown takes three seconds off, and the lower bound leaves two more for the frames of
    // the grant. A second countdown running beside it would take six and end at 3594 or less,
    // outside the range.
    EXPECT_LE(Chest().TimeRemainingToFreeOpen, 3597);

    // Ten minutes later the game starts again and counts on from the stored moment.
    s.clock->Advance(600);
    auto next = s.NextRun();
    // From here on the new run's world is in use, so Gem::Instance() gives that run's controller,
    // while `gems` still points to the old one.
    auto useNext = next->Use();
    ReadServerTime(*next);
    next->Load([](auto ok, auto fail) { Gem::Instance()->GetAndSetData(ok, fail); });
    auto* again = Gem::Instance();
    // The load brought the shipped chests, so the test chest is copied over from the first run and
    // SetData() builds its countdown from the stored moment: 3600 less the 600 that passed is
    // 3000.
    again->baseData.ListGemstoneChest = gems->baseData.ListGemstoneChest;
    again->SetData();
    EXPECT_EQ(again->GetGemstoneChestData("GemstoneChest_05")->TimeRemainingToFreeOpen, 3000);
    next->W().StepSeconds(2.05f);
    EXPECT_EQ(again->GetGemstoneChestData("GemstoneChest_05")->TimeRemainingToFreeOpen, 2998);
}

TEST_F(GemstoneChestTest, AReadyChestIsAnnouncedOnceAndANeverFreeChestIsNeverReady) {
    int alerts = 0;
    // The seam is replaced before the rebuild, so an announcement from the new countdown cannot
    // slip past the counter.
    Gem::S().checkMenuBadge = [&] { ++alerts; };
    gems->SetData();
    EXPECT_EQ(Chest().TimeRemainingToFreeOpen, 0);
    s.W().StepSeconds(1.05f);
    // A ready chest stands at 0 and the next tick takes it to -1, where it stays announced. The
    // three further seconds must add no second alert.
    EXPECT_EQ(Chest().TimeRemainingToFreeOpen, -1);
    s.W().StepSeconds(3);
    EXPECT_EQ(alerts, 1);
    // A stored moment in the past is ready, never a negative count.
    gems->dataOnServer.ListDateTimeToOpenGemstoneChestFree = {
        {"GemstoneChest_05", game::FormatServerTime(*StatsDataController::Instance()->serverTime - std::chrono::seconds(50))}};
    gems->SetData();
    EXPECT_EQ(Chest().TimeRemainingToFreeOpen, 0);

    // A free time of -1 marks a chest that has no free opening, so it neither counts as ready nor
    // opens for free, whatever moment is stored for it.
    gems->baseData.ListGemstoneChest[0].TimeToFree = -1;
    gems->SetData();
    EXPECT_FALSE(gems->IsCanOpenAnyGemstoneChest());
    EXPECT_EQ(gems->OpenChest("GemstoneChest_05", true), Gem::OpenResult::NotReady);
}

TEST_F(GemstoneChestTest, AFreeOpeningBehindAVideoOpensOnlyWhenTheVideoWasWatched) {
    bool watch = false;
    // Stands in for the video and answers at once. `watch` is captured by reference, so changing
    // it later in the test changes the outcome of the next opening.
    Gem::S().videoToOpenBox = [&](std::function<void()> watched, std::function<void()> notWatched) {
        watch ? watched() : notWatched();
    };
    gems->OpenChestFree("GemstoneChest_05");
    s.Settle();
    EXPECT_EQ(Copies(), 0);
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"ConfirmAlertDialog"});
    // An unwatched video must not use up the free opening; the player can try again.
    EXPECT_TRUE(gems->IsCanOpenAnyGemstoneChest());
    watch = true;
    gems->OpenChestFree("GemstoneChest_05");
    s.Settle();
    EXPECT_EQ(Copies(), 2);
    EXPECT_FALSE(gems->IsCanOpenAnyGemstoneChest());
}

// Uses a game of its own and not the fixture, because the fixture replaces the shipped rows that
// are being checked here.
TEST(GemstoneContentTest, TheShippedCatalogueLoadsAndHoldsEveryStatAChestCanGive) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    auto* gems = Gem::Instance();
    // Errors logged while signing in are counted first, so the later checks see just those that
    // the catalogue adds.
    const int errors = s.W().Log().Count(engine::LogLevel::Error);
    s.Load([&](auto ok, auto fail) { gems->GetAndSetData(ok, fail); });
    s.Settle();
    EXPECT_EQ(s.W().Log().Count(engine::LogLevel::Error), errors);
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(gems->listGemstoneChest.empty());
    for (const auto& chest : gems->listGemstoneChest)
        for (const auto& row : chest.RandomGemstoneData.ListRewardDetail) {
            // Cutting off the prefix leaves the type's name, so "Gemstone_Main" is parsed as
            // "Main". Since a draw can pick any stat of that type, each of them needs its own row
            // in the catalogue.
            const auto type = Gem::ParseType(row.RewardID.substr(std::string("Gemstone_").size()));
            ASSERT_TRUE(type) << chest.ID << " " << row.RewardID;
            for (const auto& stat : Gem::StatsOfType(*type))
                EXPECT_TRUE(gems->GetGemstoneBaseData(row.RewardID + "_" + stat)) << row.RewardID << "_" << stat;
        }
    // Every chest's draws go into the bag as known gemstones.
    for (const auto& chest : gems->baseData.ListGemstoneChest) EXPECT_TRUE(gems->AddGemstone(chest.ID, 1)) << chest.ID;
    // The built list has to match the stored one entry for entry, so no gemstone just granted was
    // dropped for want of a catalogue row.
    EXPECT_EQ(gems->listGemstoneOwns.size(), gems->dataOnServer.ListGemstone.size());
    EXPECT_EQ(s.W().Log().Count(engine::LogLevel::Error), errors);
}

}  // namespace
