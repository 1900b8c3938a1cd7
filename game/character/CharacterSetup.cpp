#include "game/character/CharacterSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/EconomyGateway.h"
#include "game/weapons/WeaponRows.h"

namespace game::character {

void CharacterSetup::Install(engine::World& world) {
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    LoginSteps::Register(world, {"CharacterSkinDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     CharacterSkinDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                           std::move(fail));
                                 },
                                 true, "\"CharacterSkins\" could not be read"});
    LoginSteps::Register(world, {"GemstoneDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     GemstoneDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"GemstoneData\" could not be read"});
    LoginSteps::Register(world, {"CharacterDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     CharacterDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"Character\" could not be read"});
    // The profile is published after the character load and after the first naming. A failed
    // write does not hold the player at the login: the next experience gain writes it again.
    LoginSteps::Register(world, {"CharacterDataController.SetPublisherData",
                                 [](Done ok, OnFail fail) {
                                     CharacterDataController::Instance()->SetPublisherData(std::move(ok),
                                                                                           std::move(fail));
                                 },
                                 false, "the public profile could not be written"});

    engine::World::Scope scope(world);
    CharacterMeshTemplates::Register(world.GetResources());
    // Everything that moves a stat rebuilds the final stats: buff items switched on or off and
    // reset items (economy), equipped weapons (weapons).
    world.Service<economy::EconomyGateway>().rebuildCharacter = [] {
        CharacterDataController::Instance()->SetData(true);
    };
    auto& weaponSeams = weapons::WeaponSeams::S();
    weaponSeams.setCharacterData = [](bool isFromBegining) {
        CharacterDataController::Instance()->SetData(isFromBegining);
    };
    weaponSeams.increasePercentPowerUp = [] {
        return CharacterDataController::Instance()->baseData.IncreasePercentPowerUp;
    };
    // The first-time setup stores the chosen look and rebuilds the record with the new name.
    auto& firstSet = UIFirstSetCharacterInfoController::S();
    firstSet.storeFirstCharacter = [](const std::string& id, std::function<void()> ok,
                                      UIFirstSetCharacterInfoController::OnFail fail) {
        auto* skins = CharacterSkinDataController::Instance();
        skins->dataOnServer.FirstCharacterID = id;
        skins->SetData();
        skins->SaveDataOnServer(std::move(ok), [fail](const std::string&) {
            if (fail) fail("");
        });
    };
    firstSet.rebuildCharacterRecord = [] { CharacterDataController::Instance()->SetData(true); };

    // Rewards of EXP, skins and gemstones, and the levels a grant compares.
    auto& owners = rewards::RewardDataController::S().owners;
    owners.storedLevel = [] { return CharacterDataController::Instance()->dataOnServer.Level; };
    owners.currentLevel = [] { return CharacterDataController::Instance()->currentCharacterData.Level; };
    owners.gotEXP = [](int q) { CharacterDataController::Instance()->GotEXP(q, -1, false); };
    owners.unlockCharacterSkin = [](const std::string& id) {
        CharacterSkinDataController::Instance()->UnlockCharacterSkin(id, true);
    };
    owners.gemstonesFromChest = [](const std::string& id) {
        return GemstoneDataController::Instance()->GetGemstoneFromChest(id);
    };
    owners.addGemstone = [](const std::string& id, int q) { GemstoneDataController::Instance()->AddGemstone(id, q); };

    // The gemstones exist before any stat rebuild reads their totals, so no rebuild creates
    // them (and runs into its own rebuild) halfway.
    GemstoneDataController::Instance();
}

}  // namespace game::character
