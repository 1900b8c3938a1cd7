/*
 * Builds a signed-in player for reward tests and gives blocking access to calls that answer
 * through callbacks. The constructor publishes the tables, runs each owner's loader to its end
 * through Load, and seeds the random generator last. Stored and Balances ask the backend directly
 * instead of the controllers, so a test can compare what was saved with what the game holds in
 * memory. Both step the world until the answer arrives, so game time moves on during a read. Call
 * Settle first when a write may still be on its way.
 */
#pragma once
// A signed-in player with the game's content title data, small weapon, skin, gemstone and
// wheel tables published for the test, and every owner that a grant reaches loaded.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "../foundation/SignedInWorld.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/ItemDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/OpenBoxPanel.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/rewards/RewardItem.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace rewardtest {

using game::rewards::RewardDataController;
using RewardData = RewardDataController::RewardData;
using RewardList = RewardDataController::RewardList;
using Table = RewardDataController::RandomRewardData;

// One row at rate 100 makes the box's content certain, while its count of 3 tells apart a grant of
// the whole box (three times 7 frags) from one of a single reward.
inline const char* kGuns = R"({"listGun":[{"ID":"Gun_01"},{"ID":"Gun_02"},{"ID":"Gun_03"},{"ID":"Gun_04"}],
  "fragsData":{"ListFragsBox":[{"ID":"GunFragsBoxID_01","RandomFragsData":{"NumberOfRewards":[3],
    "ListRewardDetail":[{"RewardID":"GunFrags_Gun_03","RatePick":100,"Quantity":[7]}]}}]}})";
inline const char* kSwords = R"({"listSecondWeapon":[{"ID":"Sword_01"},{"ID":"Sword_02"},{"ID":"Axe_01"},{"ID":"Axe_02"}],
  "fragsData":{"ListFragsBox":[{"ID":"SecondWeaponFragsBoxID_01","RandomFragsData":{"NumberOfRewards":[1],
    "ListRewardDetail":[{"RewardID":"SecondWeaponFrags_Axe_02","RatePick":100,"Quantity":[4]}]}}]}})";
inline const char* kSkins = R"({"listCharacterSkin":[{"ID":"CharacterSkin_01"},{"ID":"CharacterSkin_02"},{"ID":"CharacterSkin_03"}]})";
// GemstoneChest_01 can only give level 2. GemstoneChest_Loop lists itself as its one reward, for
// tests that resolving a chest comes to an end.
inline const char* kGemstones = R"({"ListGemstoneChest":[{"ID":"GemstoneChest_01","GemstoneLevels":[2],
  "RandomGemstoneData":{"NumberOfRewards":[1],"ListRewardDetail":[{"RewardID":"Gemstone_ExtraBase","RatePick":100,"Quantity":[1]}]}},
  {"ID":"GemstoneChest_Loop","RandomGemstoneData":{"NumberOfRewards":[1],
    "ListRewardDetail":[{"RewardID":"GemstoneChest_Loop","RatePick":100,"Quantity":[1]}]}}]})";

// One player of a fresh backend, with every loader run.
struct RewardWorld {
    // Built before the constructor body runs, so the player's world exists by the time title data
    // is set and the loaders start.
    vtest::SignedInWorld s;
    RewardDataController* rewards = nullptr;

    RewardWorld() {
        auto use = W().Use();
        // All tables go in before the first Load, since a loader that has already run would not
        // see a later change.
        vtest::SignedInWorld::SetTitleData("GunBaseData_2.0", kGuns);
        vtest::SignedInWorld::SetTitleData("SecondWeaponBaseData_2.0", kSwords);
        vtest::SignedInWorld::SetTitleData("CharacterSkinBaseData", kSkins);
        vtest::SignedInWorld::SetTitleData("GemstoneBaseData", kGemstones);
        // An empty object in place of the content's table, so that no character or mini-game entry
        // from it reaches these tests.
        vtest::SignedInWorld::SetTitleData("CharacterBaseData", "{}");
        vtest::SignedInWorld::SetTitleData("MiniGamesBaseData", "{}");
        using namespace game;
        // Each Load returns after its callback has run or its wait has ended, so the loaders run
        // one at a time in this order and do not overlap.
        Load([](auto ok, auto fail) { economy::CurrencyController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { economy::ItemDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { character::CharacterSkinDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { weapons::GunDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { weapons::SecondWeaponDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { liveops::MiniGameDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { character::GemstoneDataController::Instance()->GetAndSetData(ok, fail); });
        Load([](auto ok, auto fail) { character::CharacterDataController::Instance()->GetAndSetData(ok, fail); });
        // The reward controller loads last, when the owners that its grants reach have had their
        // turn.
        Load([](auto ok, auto fail) { RewardDataController::Instance()->GetAndSetData(ok, fail); });
        rewards = RewardDataController::Instance();
        // Seeding comes after the loaders, so the draws of a test do not depend on how many random
        // numbers loading used.
        W()->GetRandom().Seed(7);
    }
    vtest::TestWorld& W() { return s.W(); }

    template <class F>
    void Load(F start) {
        // 0 means no callback yet, 1 success and 2 failure. Keeping them apart lets the two
        // asserts below tell a loader that never answered from one that reported an error.
        int result = 0;
        start([&] { result = 1; }, [&](auto&&...) { result = 2; });  // with or without a reason
        // A fatal assert can only be used in a function that returns void, which Load does and a
        // constructor does not. It leaves Load alone: after a failure the constructor still goes
        // on to the next loader.
        ASSERT_TRUE(W().RunUntil([&] { return result != 0; }, 60)) << "no callback ran";
        ASSERT_EQ(result, 1);
    }
    // Steps until every write has landed.
    void Settle() { W().StepSeconds(0.5f); }
    // What the backend keeps under a player-data key, as JSON (null when absent).
    nlohmann::json Stored(const std::string& key) {
        auto& client = W()->Service<platform::backend::BackendClient>();
        std::string value;
        bool done = false;
        // done is set before the result is examined, so a failed request also ends the wait, and
        // the caller then gets null as for an absent key.
        client.GetUserData(client.PlayFabId(), {key}, [&](const auto& r) {
            done = true;
            if (r && r.Value().count(key)) value = r.Value().at(key).value;
        });
        EXPECT_TRUE(W().RunUntil([&] { return done; }, 20));
        // Parsing an empty text would throw, so an absent key is turned into a null value here.
        return value.empty() ? nlohmann::json() : nlohmann::json::parse(value);
    }
    std::map<std::string, int> Balances() {
        auto& client = W()->Service<platform::backend::BackendClient>();
        std::map<std::string, int> out;
        bool done = false;
        // As in Stored, a failed request still ends the wait. The result is then an empty map,
        // which looks the same as a player without currencies.
        client.GetUserInventory([&](const auto& r) {
            done = true;
            if (r) out = r.Value().virtualCurrency;
        });
        EXPECT_TRUE(W().RunUntil([&] { return done; }, 20));
        return out;
    }
    // The congratulation dialogs alive, oldest first.
    std::vector<game::rewards::CongratulationDialog*> Congratulations() {
        return W()->FindObjectsOfType<game::rewards::CongratulationDialog>();
    }
};

// Takes pairs of RewardID and RatePick. numbers holds the possible reward counts of a draw, and
// quantity is copied into every row, so a table whose rows differ in quantity has to be edited
// after it is built.
inline Table MakeTable(std::vector<std::pair<std::string, float>> rows, std::vector<int> numbers = {1},
                       std::vector<int> quantity = {1}) {
    Table t;
    t.NumberOfRewards = std::move(numbers);
    for (auto& [id, rate] : rows) t.ListRewardDetail.push_back({id, rate, quantity});
    return t;
}

}  // namespace rewardtest
