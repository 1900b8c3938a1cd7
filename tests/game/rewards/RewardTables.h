/*
 * Sets up a repeatable world for reward tests. RewardWorld publishes the JSON tables as title
 * data, then runs the loaders that read them, then seeds the random generator, and that order
 * matters. MakeTable builds draw tables in memory, which tests pass straight to the controller
 * held in rewards. Ids in those tables, such as a frag box or a gemstone chest, are looked up in
 * the published data, so the two have to agree.
 */
#pragma once
// Small weapon, skin and gemstone tables for the reward tests, and a signed-in player (the
// game's content title data otherwise) with them and every owner that a grant reaches loaded.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Random.h"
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
#include "support/GameFixture.h"

namespace rewardtest {

using game::rewards::RewardDataController;
using RewardData = RewardDataController::RewardData;
using RewardList = RewardDataController::RewardList;
using Table = RewardDataController::RandomRewardData;

// The box asks for 3 rewards from a single row, so a draw that opens it can show whether one or
// all of them come out. A lone row at rate 100 is certain: rolls 0..99 take it, and the uniform
// pick on roll 100 has no other choice.
inline const char* kGuns = R"({"listGun":[{"ID":"Gun_01"},{"ID":"Gun_02"},{"ID":"Gun_03"},{"ID":"Gun_04"}],
  "fragsData":{"ListFragsBox":[{"ID":"GunFragsBoxID_01","RandomFragsData":{"NumberOfRewards":[3],
    "ListRewardDetail":[{"RewardID":"GunFrags_Gun_03","RatePick":100,"Quantity":[7]}]}}]}})";
// The box's quantity of 4 differs from the row quantity the draw test uses, so a result shows
// which of the two was taken.
inline const char* kSwords = R"({"listSecondWeapon":[{"ID":"Sword_01"},{"ID":"Sword_02"},{"ID":"Axe_01"},{"ID":"Axe_02"}],
  "fragsData":{"ListFragsBox":[{"ID":"SecondWeaponFragsBoxID_01","RandomFragsData":{"NumberOfRewards":[1],
    "ListRewardDetail":[{"RewardID":"SecondWeaponFrags_Axe_02","RatePick":100,"Quantity":[4]}]}}]}})";
inline const char* kSkins = R"({"listCharacterSkin":[{"ID":"CharacterSkin_01"},{"ID":"CharacterSkin_02"},{"ID":"CharacterSkin_03"}]})";
// The first chest has one level and one row, which leaves the stat as the random part of its
// gemstone id. The second chest's row names the chest itself, to test that resolving it ends.
inline const char* kGemstones = R"({"ListGemstoneChest":[{"ID":"GemstoneChest_01","GemstoneLevels":[2],
  "RandomGemstoneData":{"NumberOfRewards":[1],"ListRewardDetail":[{"RewardID":"Gemstone_ExtraBase","RatePick":100,"Quantity":[1]}]}},
  {"ID":"GemstoneChest_Loop","RandomGemstoneData":{"NumberOfRewards":[1],
    "ListRewardDetail":[{"RewardID":"GemstoneChest_Loop","RatePick":100,"Quantity":[1]}]}}]})";

// One player of a fresh backend with the tables above and every owner a grant reaches loaded.
struct RewardWorld : vtest::SignedInGame {
    // Set at the end of the constructor, once the loaders have run.
    RewardDataController* rewards = nullptr;

    RewardWorld() {
        auto use = Use();
        // The tables must be published before LoadRewardOwners, because the loaders read title
        // data when they run.
        SetTitleData("GunBaseData_2.0", kGuns);
        SetTitleData("SecondWeaponBaseData_2.0", kSwords);
        SetTitleData("CharacterSkinBaseData", kSkins);
        SetTitleData("GemstoneBaseData", kGemstones);
        // An empty object replaces the content's table, so these two owners load without entries
        // from it.
        SetTitleData("CharacterBaseData", "{}");
        SetTitleData("MiniGamesBaseData", "{}");
        LoadRewardOwners();
        rewards = RewardDataController::Instance();
        // Seeded after loading, so random numbers used by the loaders cannot shift the sequence
        // that a test sees.
        tw->GetRandom().Seed(7);
    }
};

// Each pair is a RewardID and its RatePick, and every row gets a copy of the same quantity list.
// The defaults give one reward of quantity 1 per draw, so {{"A", 60}, {"B", 40}} is enough for a
// plain weighted table.
inline Table MakeTable(std::vector<std::pair<std::string, float>> rows, std::vector<int> numbers = {1},
                       std::vector<int> quantity = {1}) {
    Table t;
    t.NumberOfRewards = std::move(numbers);
    for (auto& [id, rate] : rows) t.ListRewardDetail.push_back({id, rate, quantity});
    return t;
}

}  // namespace rewardtest
