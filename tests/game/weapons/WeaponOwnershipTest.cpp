// What the player does with weapons, against the embedded backend: a new player's rows, upgrades
// paid in gold, breakthroughs and purchases paid in frags, frags granted and charged, equipping,
// the menu badges' predicates and the refreshes the menus hear of.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameFixture.h"
#include "game/economy/CurrencyController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace {

using game::economy::CurrencyController;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;
using game::weapons::WeaponSeams;
using platform::backend::BackendClient;
using platform::backend::ErrorCode;
using platform::backend::Fault;
using GunType = GunDataController::ValueType;

// The members are built in declaration order, and that order matters: the signed-in game comes
// first, then the scope that makes its world current, and only then the two Instance() calls,
// which run with that world in use.
class WeaponOwnershipTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};
    GunDataController* guns = GunDataController::Instance();
    SecondWeaponDataController* melee = SecondWeaponDataController::Instance();
    int menuRefreshes = 0;

    BackendClient& Client() { return s.W()->Service<BackendClient>(); }
    // Counts the requests since the world began, so the tests take the number before an action and
    // compare the difference.
    int Writes() { return Client().CountRequests("UpdateUserData"); }

    // Balances are loaded first, then guns, then melee weapons. The refresh counter is hooked in
    // last, after everything has settled, so menuRefreshes starts at 0 and holds only what the
    // test itself causes.
    void LoadWeapons() {
        s.LoadBalances();
        s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
        s.Load([&](auto ok, auto fail) { melee->GetAndSetData(ok, fail); });
        s.Settle();
        WeaponSeams::S().gun.refreshPanel = [this] { ++menuRefreshes; };
    }
    // Looks in the record kept by the backend, not in the controller's memory, so a change that
    // was never sent shows up as a difference. An id without a row gives a null JSON value, and
    // reading a field of that gives null again, so a comparison fails instead of throwing.
    nlohmann::json StoredRow(const std::string& id) {
        const auto stored = s.StoredJson("Guns_2.0");
        for (const auto& row : stored["ListGun"])
            if (row["GunID"] == id) return row;
        return nullptr;
    }
    // Changes the balance on the backend and then loads it again, because the game works from its
    // own loaded copy and would otherwise go on with the old amount.
    void SetGold(int gold) {
        s.SetBalance("GO", gold);
        s.LoadBalances();
    }
};

TEST_F(WeaponOwnershipTest, ANewPlayerGetsTheStartingWeaponsInOneWriteEach) {
    s.LoadBalances();
    const int before = Writes();
    int completes = 0;
    s.Load([&](auto ok, auto fail) {
        // The success callback is wrapped to count its calls and still passes on to ok, which the
        // load waits for. Answering twice would give 2 below.
        guns->GetAndSetData(
            [ok, &completes] {
                ++completes;
                ok();
            },
            fail);
    });
    s.Settle();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Writes() - before, 1) << "the new player's record, written once";
    const auto stored = s.StoredJson("Guns_2.0");
    // The whole record is compared as parsed JSON: the order of the keys is free, but the order of
    // the guns, a missing field or an additional one makes the test fail.
    EXPECT_EQ(stored, nlohmann::json::parse(
                          R"({"EquippedGunID":"Gun_01","ListGun":[
                              {"GunID":"Gun_01","UpgradedTimes":[0,0,0,0],"BreakthroughTimes":0,"Frags":0,"IsUnlocked":true},
                              {"GunID":"Gun_02","UpgradedTimes":[0,0,0,0],"BreakthroughTimes":0,"Frags":0,"IsUnlocked":true}],
                              "ListDateTimeToOpenFragsBoxFree":[]})"));
    EXPECT_TRUE(guns->isSetData);
    EXPECT_EQ(guns->GetListGunDataBought().size(), 2u);

    s.Load([&](auto ok, auto fail) { melee->GetAndSetData(ok, fail); });
    s.Settle();
    const auto swords = s.StoredJson("SecondWeapons_2.0");
    EXPECT_EQ(swords["EquippedSecondWeaponID"], "Sword_01");
    ASSERT_EQ(swords["ListSecondWeapon"].size(), 2u);
    EXPECT_EQ(swords["ListSecondWeapon"][1]["SecondWeaponID"], "Axe_01");
    EXPECT_EQ(swords["ListSecondWeapon"][1]["UpgradedTimes"], nlohmann::json::array({0, 0, 0, 0}));
    EXPECT_EQ(s.W().Log().Count(engine::LogLevel::Error), 0);
}

TEST_F(WeaponOwnershipTest, AnUpgradeCostsTheExactPriceAndOneGoldShortChangesNothing) {
    LoadWeapons();
    (*guns->dataOnServer.ListGun[0].UpgradedTimes)[0] = 2;
    // The row was edited directly in dataOnServer, so SetData has to run before the price is asked
    // for two Damage upgrades already made.
    guns->SetData();
    ASSERT_EQ(guns->GetPriceForNextUpgrade("Gun_01", GunType::Damage), 169);

    // One below the price of 169. The single counter is shared by both callbacks, so 0 means that
    // neither success nor failure was reported.
    SetGold(168);
    int calls = 0;
    guns->UpgradeGun("Gun_01", GunType::Damage, [&] { ++calls; }, [&](const std::string&) { ++calls; });
    s.Settle();
    EXPECT_EQ(calls, 0) << "gold short: nothing is called";
    EXPECT_EQ(s.Gold(), 168);
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], 2);

    SetGold(169);
    bool done = false;
    guns->UpgradeGun("Gun_01", GunType::Damage, [&] { done = true; });
    // The gold upgrade completes only after the backend has answered, so the world has to run
    // until the callback comes.
    ASSERT_TRUE(s.W().RunUntil([&] { return done; }, 60));
    s.Settle();
    // 169 - 169 leaves 0, checked in the game's copy and on the backend, as the two could drift
    // apart. Slot 0 of UpgradedTimes is the Damage count and goes from 2 to 3.
    EXPECT_EQ(s.Gold(), 0);
    EXPECT_EQ(s.Balances()["GO"], 0);
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], 3);
    EXPECT_EQ(StoredRow("Gun_01")["UpgradedTimes"], nlohmann::json::array({3, 0, 0, 0}));
    // An upgrade paid in gold does not call refreshPanel, unlike the granting of frags in the next
    // test.
    EXPECT_EQ(menuRefreshes, 0);

    // A charge the backend refuses gives no upgrade (the gold and the record go as one request).
    SetGold(500);
    // 500 is more than enough gold, so the refusal can only come from the backend. The fault is
    // set on the request that carries the gold and the record together.
    Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    std::string why;
    guns->UpgradeGun("Gun_01", GunType::Damage, nullptr, [&](const std::string& reason) { why = reason; });
    // The text doubles as the signal that the failure arrived, so the wait relies on the reason
    // not being empty.
    ASSERT_TRUE(s.W().RunUntil([&] { return !why.empty(); }, 60));
    EXPECT_EQ(s.Gold(), 500);
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], 3);
    s.Settle();
    EXPECT_EQ(s.Balances()["GO"], 500);
    EXPECT_EQ(StoredRow("Gun_01")["UpgradedTimes"], nlohmann::json::array({3, 0, 0, 0}));
}

TEST_F(WeaponOwnershipTest, BreakthroughAndBuyingPayInFrags) {
    LoadWeapons();
    // Four frags against a price of 5. The failure below is reported before BreakthroughGun
    // returns, so no waiting is needed there.
    guns->AddGunFrags("Gun_01", 4, true);
    EXPECT_EQ(menuRefreshes, 1);
    int failed = 0;
    guns->BreakthroughGun("Gun_01", nullptr, [&](const std::string&) { ++failed; });
    EXPECT_EQ(failed, 1) << "one frag short of the price 5";
    EXPECT_EQ(guns->GetGunDataByID("Gun_01")->BreakthroughTimes, 0);

    // 4 + 1 reaches the price exactly. Settling before the count is taken keeps the write of this
    // grant out of the two expected from the breakthrough.
    guns->AddGunFrags("Gun_01", 1, true);
    s.Settle();
    const int before = Writes();
    bool done = false;
    guns->BreakthroughGun("Gun_01", [&] { done = true; });
    // The callback has already run when the call returns: paying in frags does not wait for the
    // backend's answer as the gold upgrade does.
    EXPECT_TRUE(done);
    s.Settle();
    EXPECT_EQ(Writes() - before, 2) << "the frags' write and the breakthrough's";
    // 5 - 5 leaves no frags, and with one breakthrough made the next one costs 6.
    EXPECT_EQ(guns->GetGunFrags("Gun_01"), 0);
    EXPECT_EQ(guns->GetGunDataByID("Gun_01")->BreakthroughTimes, 1);
    EXPECT_EQ(guns->GetPriceBreakthrough("Gun_01"), 6);
    EXPECT_EQ(StoredRow("Gun_01")["BreakthroughTimes"], 1);
    EXPECT_EQ(StoredRow("Gun_01")["Frags"], 0);

    // Frags for a gun the player has no row for: a locked row, then more on it.
    guns->AddGunFrags("Gun_03", 12, false);
    guns->AddGunFrags("Gun_03", 10, true);
    // The row is fetched after both grants. They add up on one row, 12 + 10 = 22, and do not
    // unlock the gun, however many frags it holds.
    auto gun3 = guns->GetGunDataByID("Gun_03");
    EXPECT_FALSE(gun3->IsUnlocked);
    EXPECT_EQ(gun3->Frags, 22);
    EXPECT_TRUE(guns->IsCanUnlockAnyGun());
    EXPECT_TRUE(s.W().Log().Has("IsCanUnlockAnyGun"));
    EXPECT_FALSE(guns->IsCanBreakthroughAnyGun()) << "locked guns do not count";

    done = false;
    guns->BuyGun("Gun_03", [&] { done = true; });
    EXPECT_TRUE(done);
    s.Settle();
    EXPECT_TRUE(guns->GetGunDataByID("Gun_03")->IsUnlocked);
    // The purchase takes 20 of the 22 frags and leaves 2.
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 2);
    EXPECT_EQ(StoredRow("Gun_03")["IsUnlocked"], true);
    EXPECT_FALSE(guns->IsCanUnlockAnyGun());

    // Owned already: buying again would only take frags.
    guns->AddGunFrags("Gun_03", 20, false);
    failed = 0;
    // The gun now holds 2 + 20 = 22 frags, enough for its price of 20, so ownership alone is the
    // reason for the failure. Had the purchase gone through, 2 would be left.
    guns->BuyGun("Gun_03", nullptr, [&](const std::string&) { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 22);
    // Gun_03 counts now that it is unlocked; with the same 22 frags it did not while locked.
    EXPECT_TRUE(guns->IsCanBreakthroughAnyGun());

    // Subtracting for a gun without a row touches nothing.
    const int refreshes = menuRefreshes;
    // A copy of the list is taken before the call, so a rebuilt list can be told from an untouched
    // one. Asking for the frags of a gun without a row gives 0 and not an error.
    const auto list = guns->listGunData;
    guns->SubtractGunFrags("Gun_08", 3, true);
    EXPECT_EQ(menuRefreshes, refreshes);
    EXPECT_EQ(guns->listGunData, list) << "no rebuild";
    EXPECT_EQ(guns->GetGunFrags("Gun_08"), 0);
}

TEST_F(WeaponOwnershipTest, MeleeBuyingWritesTheUnlockWithTheFrags) {
    LoadWeapons();
    // Exactly the price, so the purchase has to leave 0 frags.
    melee->AddSecondWeaponFrags("Sword_02", 30, true);
    s.Settle();
    bool done = false;
    melee->BuySecondWeapon("Sword_02", [&] { done = true; });
    EXPECT_TRUE(done);
    s.Settle();
    // Stays null when the backend has no such row, which makes the checks on its fields fail.
    nlohmann::json row;
    const auto stored = s.StoredJson("SecondWeapons_2.0");
    for (const auto& r : stored["ListSecondWeapon"])
        if (r["SecondWeaponID"] == "Sword_02") row = r;
    EXPECT_EQ(row["IsUnlocked"], true);
    EXPECT_EQ(row["Frags"], 0);
    EXPECT_EQ(melee->GetMaxOwnSecondWeaponIndex(), 2);

    // The exact price again: the log confirms the 150 that was asked, and 150 - 150 leaves
    // nothing.
    SetGold(150);
    done = false;
    melee->UpgradeSecondWeapon("Sword_02", SecondWeaponDataController::ValueType::AttackSpeed, [&] { done = true; });
    ASSERT_TRUE(s.W().RunUntil([&] { return done; }, 60));
    EXPECT_TRUE(s.W().Log().Has("Price:150"));
    EXPECT_EQ(s.Gold(), 0);
}

TEST_F(WeaponOwnershipTest, EquippingRebuildsTheFightingStatsBeforeTheWriteAnswers) {
    LoadWeapons();
    std::vector<std::string> order;
    // Set after loading, so the list holds only the calls that equipping makes.
    WeaponSeams::S().setCharacterData = [&](bool isFromBegining) {
        order.push_back(isFromBegining ? "stats from the start" : "stats");
    };
    guns->EquipGun("Gun_02", [&] { order.push_back("written"); });
    // Checked with no frame run in between: the stats are rebuilt within EquipGun itself, while
    // "written" joins the list only once the backend has answered.
    EXPECT_EQ(order, std::vector<std::string>{"stats from the start"});
    ASSERT_TRUE(s.W().RunUntil([&] { return order.size() == 2; }, 60));
    EXPECT_EQ(s.StoredJson("Guns_2.0")["EquippedGunID"], "Gun_02");

    // A refused write reaches the caller after the alert.
    Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    std::string why;
    guns->EquipGun("Gun_01", nullptr, [&](const std::string& reason) { why = reason; });
    ASSERT_TRUE(s.W().RunUntil([&] { return !why.empty(); }, 60));
    // The caller gets the record's name, the error code and the backend's own text in one message.
    EXPECT_EQ(why, "\"Guns_2.0\" could not be saved: InvalidRequest: refused");
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"ConfirmAlertDialog"});
    // A refused write is not rolled back: the game goes on with Gun_01 equipped although saving it
    // failed.
    EXPECT_EQ(guns->dataOnServer.EquippedGunID, "Gun_01") << "the change stays in memory";
}

TEST_F(WeaponOwnershipTest, UpgradePredicateHonoursGoldAndCaps) {
    LoadWeapons();
    // 99 and 100 lie on either side of the cheapest upgrade's price for a new player. The gold
    // stays at 100 from then on, so the later answers depend on the cap alone.
    SetGold(99);
    EXPECT_FALSE(guns->IsCanUpgradeGun());
    SetGold(100);
    EXPECT_TRUE(guns->IsCanUpgradeGun());
    // With a cap of 0 even a gun that was never upgraded has reached it.
    guns->baseData.MaxUpgradeTimes = 0;
    EXPECT_FALSE(guns->IsCanUpgradeGun()) << "at the cap";
    guns->baseData.MaxUpgradeTimes = -1;
    EXPECT_TRUE(guns->IsCanUpgradeGun()) << "-1 is no cap";
}

}  // namespace
