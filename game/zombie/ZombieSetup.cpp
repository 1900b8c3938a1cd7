/*
 * Connects the zombie mode to the rest of the game. Install adds two data loads to the login
 * steps, registers the object templates, fills the battle end dialogs' hooks with callbacks, and
 * binds the level scenes to the director's setup function. Callbacks that need the director look
 * it up when they are called, so Install can run before one exists.
 */
#include "game/zombie/ZombieSetup.h"

#include "engine/Engine.h"
#include "game/backend/LoginSteps.h"
#include "engine/map/MapScene.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/zombie/ListPlayerInZombieMatchItem.h"
#include "game/zombie/CharacterControllerInZombieMatch1.h"
#include "game/zombie/ZombieBundleTemplates.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::zombie {

namespace {
// The scenes the level table's MapIDs name.
constexpr const char* kLevelScenes[] = {"Zombie_Map_Forest", "Zombie_Map_City", "Zombie_Map_Desert"};
}  // namespace

void ZombieSetup::Install(engine::World& world) {
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    // Without either table no zombie level can be played: the login says so instead of
    // landing in a menu whose zombie button leads nowhere.
    LoginSteps::Register(world, {"ZombieMatchDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     // Both continuations are moved on to the controller, which
                                     // reports the step's success or failure through them.
                                     ZombieMatchDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                          std::move(fail));
                                 },
                                 true, "\"ZombieMatchBaseData\" could not be read"});
    LoginSteps::Register(world, {"ZombieDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     ZombieDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"ZombieBaseData\" could not be read"});
    ZombieBundleTemplates::Register(world.GetResources());
    ZombieMatchController::RegisterTemplates(world.GetResources());
    ZombieMatchSelectionDialog::RegisterTemplates(world.GetResources());
    ZombieUIMatchController::RegisterTemplates(world.GetResources());
    CharacterControllerInZombieMatch1::RegisterTemplates(world.GetResources());

    // The end screens of a level are the battle's, told by the director how the level went.
    MatchOverDialog::S().levelOutcome = [] {
        MatchOverDialog::LevelOutcome outcome;
        // With no director the outcome keeps its default values; the rank is that of the player's
        // own in-match ID.
        if (ZombieMatchController* director = ZombieMatchController::Instance()) {
            outcome.isVictory = director->isVictory;
            outcome.rank = director->GetPlayerRank(
                character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID);
        }
        return outcome;
    };
    MatchOverDialog::S().levelRows = [](engine::GameObject& column) { ListPlayerInZombieMatchItem::FillList(column); };
    // Read from the statics that StartMatch fills, so it needs no director; a solo game gives 1.
    MatchOverDialog::S().levelTeamSize = [] { return ZombieMatchController::S().maxPlayer; };
    MatchOverDialog::S().replayLevel = [] {
        if (ZombieMatchController* director = ZombieMatchController::Instance()) director->ReplayLevel();
    };
    PickRandomBonusRewardDialog::S().levelBonusTable =
        []() -> const rewards::RewardDataController::BonusRewardsInMatchOver* {
        // The director and its detail record can each be absent, and either case gives null. The
        // pointer refers into that record, so the caller does not own the table.
        ZombieMatchController* director = ZombieMatchController::Instance();
        const ZombieMatchController::DetailData* detail = director ? director->Detail() : nullptr;
        return detail ? &detail->bonusRewardsWhenComplete : nullptr;
    };

    // The zombie level scenes: the map file's ground and walls, then the director.
    auto& maps = world.Service<engine::MapScenes>();
    // StartMatch loads a level by its MapID, so a new map in the level table also has to be listed
    // above to get its setup here.
    for (const char* scene : kLevelScenes) {
        // A scene already present is not registered again, but its setup is set either way.
        if (!world.Scenes().Has(scene)) maps.Register(scene);
        maps.SetSetup(scene, &ZombieMatchController::SetUpScene);
    }
}

}  // namespace game::zombie
