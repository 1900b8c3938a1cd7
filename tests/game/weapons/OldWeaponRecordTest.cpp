// The one-time conversion of the first versions' weapon records ("Guns", "SecondWeapons"): the
// converted record is stored under its own keys, the old one removed, and every path ends in
// exactly one callback, a failed save or removal included.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameFixture.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace {

using namespace game;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;
using platform::backend::BackendClient;
using platform::backend::ErrorCode;
using platform::backend::Fault;

using vtest::Calls;

// Runs the conversion against a signed-in game. Store puts a record in the backend and in the
// login's cached read, a controller is asked to load or convert, and the world is stepped until
// the Calls counters show an answer. Stored then asks the backend again, so the checks see what
// was really kept and not the cache. The store has to come before the controller call, and Settle
// after the answer, so that late requests or a second callback are seen too.
class OldWeaponRecordTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    // Declared after the game, so it is destroyed before it; swapping the two members would leave
    // the scope standing on a world that is gone.
    engine::World::Scope use{s.W().W()};

    BackendClient& Client() { return s.W()->Service<BackendClient>(); }

    // A record as the backend holds it and as the login's cache read it.
    void Store(const std::string& key, const std::string& json) {
        // The callback writes to this local by reference, so the helper has to wait for it before
        // returning. The cached entry is written last, once the backend has accepted the record.
        bool done = false;
        PlayFabManager::Instance()->SetPlayerData(key, json, [&] { done = true; });
        ASSERT_TRUE(s.W().RunUntil([&] { return done; }, 60));
        (*PlayFabManager::Instance()->playerDataResult)[key].value = json;
    }
    // What the backend keeps under `key` (null when absent).
    nlohmann::json Stored(const std::string& key) {
        // An absent key and a key with an empty value both come back as null JSON. The wait uses
        // EXPECT because ASSERT cannot return from a function that has a result.
        std::string value;
        bool done = false;
        Client().GetUserData(Client().PlayFabId(), {key}, [&](const auto& r) {
            done = true;
            if (r && r.Value().count(key)) value = r.Value().at(key).value;
        });
        EXPECT_TRUE(s.W().RunUntil([&] { return done; }, 20));
        return value.empty() ? nlohmann::json() : nlohmann::json::parse(value);
    }
    // Half a second more after the first answer gives a duplicate callback or a trailing request
    // time to show.
    void Settle() { s.W().StepSeconds(0.5f); }
};

TEST_F(OldWeaponRecordTest, BothKindsConvertUnderTheirOwnKeysAndDropTheOldRecord) {
    Store("Guns", R"({"EquippedGunID":"Gun_03","ListGun":[{"GunID":"Gun_03","UpgradedTimes":2}]})");
    Store("SecondWeapons",
          R"({"EquippedSecondWeaponID":"Axe_02","ListSecondWeapon":[{"SecondWeaponID":"Axe_02","UpgradedTimes":4}]})");
    // Both loads run at the same time, each with its own counters, so one kind's conversion cannot
    // hide behind the other's.
    Calls guns, swords;
    GunDataController::Instance()->GetAndSetData(guns.Done(), guns.Failed());
    SecondWeaponDataController::Instance()->GetAndSetData(swords.Done(), swords.Failed());
    // Successes alone are counted here, so a load that fails runs into the time limit and stops
    // the test.
    ASSERT_TRUE(s.W().RunUntil([&] { return guns.completes + swords.completes == 2; }, 120));
    Settle();
    EXPECT_TRUE(guns.reasons.empty());
    EXPECT_TRUE(swords.reasons.empty());

    const auto gun = Stored("Guns_2.0");
    EXPECT_EQ(gun["EquippedGunID"], "Gun_03");
    ASSERT_EQ(gun["ListGun"].size(), 1u) << "the old guns replace the starting ones";
    EXPECT_EQ(gun["ListGun"][0]["GunID"], "Gun_03");
    // The old record has one count for the whole gun; the conversion repeats it for each of the
    // four stats, so 2 becomes 2, 2, 2, 2.
    EXPECT_EQ(gun["ListGun"][0]["UpgradedTimes"], nlohmann::json::array({2, 2, 2, 2}));
    EXPECT_EQ(gun["ListGun"][0]["IsUnlocked"], true);
    const auto sword = Stored("SecondWeapons_2.0");
    EXPECT_EQ(sword["EquippedSecondWeaponID"], "Axe_02");
    ASSERT_EQ(sword["ListSecondWeapon"].size(), 1u);
    EXPECT_EQ(sword["ListSecondWeapon"][0]["SecondWeaponID"], "Axe_02");
    EXPECT_EQ(sword["ListSecondWeapon"][0]["UpgradedTimes"], nlohmann::json::array({4, 4, 4, 4}));
    EXPECT_TRUE(Stored("Guns").is_null());
    EXPECT_TRUE(Stored("SecondWeapons").is_null());
}

TEST_F(OldWeaponRecordTest, ARecordStoredAlreadyIsKeptAndTheOldOneOnlyRemoved) {
    // The two records share no gun and no count, so a merge or an overwrite would show in the
    // comparison below.
    const std::string current =
        R"({"EquippedGunID":"Gun_05","ListGun":[{"GunID":"Gun_05","UpgradedTimes":[1,2,3,4],"BreakthroughTimes":3,"Frags":7,"IsUnlocked":true}],"ListDateTimeToOpenFragsBoxFree":[]})";
    Store("Guns_2.0", current);
    Store("Guns", R"({"EquippedGunID":"Gun_01","ListGun":[{"GunID":"Gun_01","UpgradedTimes":9}]})");
    Calls guns;
    GunDataController::Instance()->GetAndSetData(guns.Done(), guns.Failed());
    ASSERT_TRUE(s.W().RunUntil([&] { return guns.completes == 1; }, 120));
    Settle();
    // Compared as parsed JSON, so spacing and key order do not matter.
    EXPECT_EQ(Stored("Guns_2.0"), nlohmann::json::parse(current)) << "progress made since is never replaced";
    EXPECT_TRUE(Stored("Guns").is_null());
    EXPECT_TRUE(s.W().Log().Has("GunDataController: Guns_2.0 is kept; the rows of Guns are dropped"));
    // The runtime record is built from the kept row as well: the 3 can only come from there, since
    // the old row has no breakthroughs.
    EXPECT_EQ(GunDataController::Instance()->GetGunDataByID("Gun_05")->BreakthroughTimes, 3);
}

TEST_F(OldWeaponRecordTest, EveryPathCallsBackOnce) {
    auto* guns = GunDataController::Instance();
    const std::string old = R"({"EquippedGunID":"Gun_02","ListGun":[{"GunID":"Gun_02","UpgradedTimes":1}]})";
    // Waits for the first answer of either kind, then settles and counts again: a path that both
    // completes and fails would give 2.
    auto run = [&](Calls& calls) {
        guns->GetOldGunData(calls.Done(), calls.Failed());
        EXPECT_TRUE(s.W().RunUntil([&] { return calls.completes + int(calls.reasons.size()) > 0; }, 120));
        Settle();
        EXPECT_EQ(calls.completes + int(calls.reasons.size()), 1) << "exactly one answer";
    };

    // Before the current record is read the converted one must not replace it.
    Store("Guns", old);
    Calls early;
    run(early);
    EXPECT_EQ(early.reasons, std::vector<std::string>{"\"Guns_2.0\" is not loaded yet; nothing saved"});
    EXPECT_FALSE(Stored("Guns").is_null()) << "kept for the next run";

    Calls load;
    // Reads the current record without converting anything. After it, the attempts below get past
    // the "not loaded yet" refusal and reach the backend.
    guns->GetDataOnServer(load.Done(), load.Failed());
    ASSERT_TRUE(s.W().RunUntil([&] { return load.completes == 1; }, 60));
    Settle();

    // The backend refuses the converted record.
    Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    Calls refused;
    run(refused);
    EXPECT_EQ(refused.reasons, std::vector<std::string>{"\"Guns_2.0\" could not be saved: InvalidRequest: refused"})
        << "the backend's error text reaches the caller";

    // The converted record lands, the removal does not.
    Calls kept;
    // The order matters: the save is sent by this call, before the fault is added, so the fault
    // meets the next UpdateUserData request, which is the removal. Added first, it would refuse
    // the save, as in the case above.
    guns->GetOldGunData(kept.Done(), kept.Failed());
    Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
    ASSERT_TRUE(s.W().RunUntil([&] { return kept.completes + int(kept.reasons.size()) > 0; }, 120));
    EXPECT_EQ(kept.completes, 0);
    EXPECT_EQ(kept.reasons, std::vector<std::string>{"\"Guns\" could not be removed: InvalidRequest: refused"});
    // The caller was told of a failure, yet the converted record is stored. The old one may then
    // still be there at the next load, which the kept-record path handles.
    EXPECT_EQ(Stored("Guns_2.0")["EquippedGunID"], "Gun_02");

    // A malformed old record and none at all both let the load go on.
    Store("Guns", R"({"ListGun":{}})");
    Calls malformed;
    run(malformed);
    EXPECT_EQ(malformed.completes, 1);
    EXPECT_TRUE(s.W().Log().HasPart("GunDataController: malformed Guns: ListGun: expected an array"));
    // Erases the cached entry and leaves the backend alone, because the conversion looks for the
    // old record in what the login read.
    PlayFabManager::Instance()->playerDataResult->erase("Guns");
    Calls none;
    run(none);
    EXPECT_EQ(none.completes, 1);
}

}  // namespace
