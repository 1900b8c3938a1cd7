/*
 * Wires the battle part into a world at start-up: a login step that fetches the match data, the
 * templates of battle objects and widgets, the scene set-up of the map, and two hooks on the
 * character data. The hooks are only stored here. They answer later with the own fighter's
 * records, or with null when there is no match or no own fighter.
 */
#include "game/battle/BattleSetup.h"

#include "engine/Engine.h"
#include "engine/map/MapScene.h"
#include "game/backend/LoginSteps.h"
#include "game/battle/FighterTemplates.h"
#include "game/battle/WeaponTemplates.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/KilledEnemyAndDeadAlert.h"
#include "game/battle/ListPlayerInGameMatchItem.h"
#include "game/battle/ListPlayerInMatchOverItem.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/MatchEventsLog.h"
#include "game/battle/SettingsInMatchDialog.h"
#include "game/battle/UIMatchController.h"
#include "game/battle/WeaponItemInWeaponSelection.h"
#include "game/battle/RandomBonusRewardItem.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterDataController.h"

namespace game {

void BattleSetup::Install(engine::World& world) {
    // Instance() is called inside the lambda, so the controller is looked up when the step runs
    // and not at registration.
    LoginSteps::Register(world, {"MatchDataController.GetAndSetData",
                                 [](std::function<void()> ok, LoginSteps::OnFail fail) {
                                     MatchDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "MatchBaseData_2.0"});
    FighterTemplates::Register(world.GetResources());
    WeaponTemplates::Register(world.GetResources());
    MatchEventsLog::RegisterTemplates(world.GetResources());
    ListPlayerInGameMatchItem::RegisterTemplates(world.GetResources());
    KilledEnemyAndDeadAlert::RegisterTemplates(world.GetResources());
    ListPlayerInMatchOverItem::RegisterTemplates(world.GetResources());
    WeaponItemInWeaponSelection::RegisterTemplates(world.GetResources());
    RandomBonusRewardItem::RegisterTemplates(world.GetResources());
    ItemInMatchUI::RegisterTemplates(world.GetResources());
    SettingsInMatchDialog::RegisterTemplates(world.GetResources());
    UIMatchController::RegisterTemplates(world.GetResources());

    // The battle maps: the map file's ground and walls, then what a match needs on them.
    auto& maps = world.Service<engine::MapScenes>();
    // A scene already registered under this name is kept; the set-up function is attached in
    // either case.
    if (!world.Scenes().Has("Map_City")) maps.Register("Map_City");
    maps.SetSetup("Map_City", &MatchController::SetUpScene);

    engine::World::Scope scope(world);
    // A rebuild of the stats during a match writes into the own fighter's live record.
    auto& characters = character::CharacterDataController::S();
    // A hook that is already set stays, so a second Install changes nothing here. Match and
    // fighter are looked up at each call, since either may be absent or another one by then.
    if (!characters.ownFighterRecord)
        characters.ownFighterRecord = []() -> character::CharacterDataController::CharacterDataInMatch* {
            MatchContext* match = MatchContext::Current();
            CharacterControllerInMatch* own = match ? match->OwnFighter() : nullptr;
            return own ? own->data : nullptr;
        };
    // Answers only while UsingPowerUp is set. The pointer is borrowed from the fighter's
    // dataBeforePowerUp, so it must not outlive that record.
    if (!characters.ownFighterStatsAfterPowerUp)
        characters.ownFighterStatsAfterPowerUp = []() -> character::CharacterDataController::CharacterDataInMatch* {
            MatchContext* match = MatchContext::Current();
            CharacterControllerInMatch* own = match ? match->OwnFighter() : nullptr;
            return own && own->status.UsingPowerUp ? own->dataBeforePowerUp.get() : nullptr;
        };
}

}  // namespace game
