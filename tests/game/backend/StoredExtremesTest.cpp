// Player records holding the int's top (2^31-1) where the game counts: weapon upgrades,
// breakthroughs and frags, gemstone levels and stacks, wheel spins and videos. Read from the
// backend, each is served without overflow: sums and prices stop at the top, a further step is
// refused, and nothing runs for two billion rounds.
#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/weapons/GunDataController.h"
#include "support/GameFixture.h"

namespace {

using game::character::GemstoneDataController;
using game::liveops::MiniGameDataController;
using game::weapons::GunDataController;
using GunType = GunDataController::ValueType;

// Kept as text because it is spliced into the JSON literals below; its value equals INT_MAX for a
// 32-bit int.
constexpr const char* kTop = "2147483647";

class StoredExtremes : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    // Has to stay below s: members are built in declaration order, and this scope is opened on the
    // world reached through s. Destruction runs backwards, so the scope closes before that world
    // goes.
    engine::World::Scope use{s.W().W()};
};

}  // namespace

TEST_F(StoredExtremes, AGunAtTheTopOfItsCountsPricesAtTheTopAndRefusesAFurtherStep) {
    // Two of the four UpgradedTimes are at the top and two at 0, so one record gives both a Damage
    // price held at INT_MAX and an ordinary Accuracy price.
    s.StoreRecord("Guns_2.0", std::string(R"({"EquippedGunID":"Gun_01","ListGun":[{"GunID":"Gun_01","UpgradedTimes":[)") +
                                  kTop + "," + kTop + ",0,0],\"BreakthroughTimes\":" + kTop + ",\"Frags\":" + kTop +
                                  R"(,"IsUnlocked":true}],"ListDateTimeToOpenFragsBoxFree":[]})");
    ASSERT_TRUE(s.ReadAll());
    s.LoadBalances();
    auto* guns = GunDataController::Instance();
    s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
    s.Settle();

    EXPECT_EQ(guns->GetPriceForNextUpgrade("Gun_01", GunType::Damage), INT_MAX);
    EXPECT_GT(guns->GetPriceForNextUpgrade("Gun_01", GunType::Accuracy), 0) << "an ordinary count keeps its price";
    EXPECT_EQ(guns->GetPriceBreakthrough("Gun_01"), INT_MAX);
    auto gun = guns->GetGunDataByID("Gun_01");
    ASSERT_TRUE(gun);
    EXPECT_TRUE(std::isfinite(gun->Damage.Final));
    // Both answers are dropped on purpose of the check: what counts is that the scans return at
    // all with such counts.
    guns->IsCanUpgradeGun();
    guns->IsCanBreakthroughAnyGun();

    // The whole stored text is compared, so a refusal that still changed some other part of the
    // record would show.
    const std::string before = s.Stored("Guns_2.0");
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { guns->UpgradeGun("Gun_01", GunType::Damage, ok, fail); }));
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { guns->BreakthroughGun("Gun_01", ok, fail); }));
    s.Settle();
    EXPECT_EQ(s.Stored("Guns_2.0"), before) << "nothing was written";

    // 2147483647 + 5 does not fit an int, so the count has to stay where it is.
    guns->AddGunFrags("Gun_01", 5, true);
    EXPECT_EQ(guns->GetGunFrags("Gun_01"), INT_MAX);
    // Subtracting INT_MIN means adding 2^31, and INT_MIN has no positive counterpart in int, so a
    // plain negation would overflow before the sum does.
    guns->SubtractGunFrags("Gun_01", INT_MIN, false);
    EXPECT_EQ(guns->GetGunFrags("Gun_01"), INT_MAX);
    s.Settle();
    EXPECT_EQ(s.StoredJson("Guns_2.0")["ListGun"][0]["Frags"], INT_MAX);
}

TEST_F(StoredExtremes, AGemstoneStackAtTheTopKeepsItsCountAndHasNoNextLevel) {
    // The stored ID joins base, level and slot, giving Gemstone_Main_Damage_2147483647_-1. Lookups
    // and upgrades take that whole ID, while AddGemstone takes it without the slot.
    const std::string top = std::string("Gemstone_Main_Damage_") + kTop;
    s.StoreRecord("GemstoneData", R"({"ListGemstone":[{"ID":")" + top + R"(_-1","BaseID":"Gemstone_Main_Damage","Level":)" +
                                      kTop + R"(,"Quantity":)" + kTop + R"(,"Slot":-1}],"ListDateTimeToOpenGemstoneChestFree":[]})");
    ASSERT_TRUE(s.ReadAll());
    auto* gems = GemstoneDataController::Instance();
    s.Load([&](auto ok, auto fail) { gems->GetAndSetData(ok, fail); });
    s.Settle();

    const auto* held = gems->GetGemstoneData(top + "_-1");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->PriceForNextUpgrade, INT_MAX);
    EXPECT_EQ(gems->UpgradeGemstone(top + "_-1"), "") << "no level past the top";
    EXPECT_TRUE(gems->AddGemstone(top, 5));
    EXPECT_EQ(gems->GetGemstoneData(top + "_-1")->Quantity, INT_MAX);
    // With a range ending at INT_MAX, an int counter tested with <= would never leave its loop,
    // and adding 1 to the upper end would overflow.
    EXPECT_TRUE(gems->AddGemstone(std::string("Gemstone_Main_1_") + kTop, 1)) << "a level range up to the top";
    ASSERT_TRUE(gems->SetGemstoneToSlot(top + "_-1", 0));
    EXPECT_EQ(gems->GetTotalScore(), INT_MAX);
}

TEST_F(StoredExtremes, AWheelRecordAtTheTopCountsItsSpinsWithoutOverflow) {
    s.StoreRecord("MiniGamesData", std::string(R"({"currentLuckyWheelRewards":[],"MiniGameTickets":)") + kTop +
                                       R"(,"WheelOfPownTimes":)" + kTop + R"(,"LastDaySaved":"","VideoCounter":)" + kTop +
                                       R"(,"LastVideoDaySaved":"","ExtraSpins":)" + kTop + "}");
    ASSERT_TRUE(s.ReadAll());
    auto* wheel = MiniGameDataController::Instance();
    s.Load([&](auto ok, auto fail) { wheel->GetAndSetData(ok, fail); });
    s.Settle();
    EXPECT_EQ(wheel->SpinsAvailable(), INT_MAX);
    // One more spin on a full ExtraSpins would wrap to a negative number; the count must stay at
    // the top.
    wheel->NewVideoWatched();
    EXPECT_EQ(wheel->dataOnServer.ExtraSpins, INT_MAX);
    wheel->AddTicket(3);
    EXPECT_EQ(wheel->dataOnServer.MiniGameTickets, INT_MAX);
    // Exactly one extra spin is paid, 2147483647 to 2147483646, even with WheelOfPownTimes at the
    // top.
    EXPECT_TRUE(wheel->ConsumeWheelOfPown());
    EXPECT_EQ(wheel->dataOnServer.ExtraSpins, INT_MAX - 1);
}
