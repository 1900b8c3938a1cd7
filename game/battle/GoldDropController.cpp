/*
 * Spawns each unit of gold as a coin object of its own and pays out when the own fighter touches
 * one. DropGold is static and needs no coin to exist yet; from then on a coin acts alone, through
 * the CollisionEnter handler that RegisterOps publishes by name.
 */
#include "game/battle/GoldDropController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/RewardDataController.h"

namespace game {

void GoldDropController::RegisterOps(engine::OpRegistrar<GoldDropController>& ops) {
    ops.Add("CollisionEnter", &GoldDropController::CollisionEnter);
}

void GoldDropController::DropGold(const engine::Vec3& position, int goldValue) {
    engine::World& world = engine::CurrentWorld();
    for (int i = 0; i < goldValue; ++i) {
        engine::GameObject* coin = world.GetResources().Instantiate(kTemplate);
        // No coin for one pass ends the whole drop, since later passes would ask for the same
        // template.
        if (!coin) return;
        coin->GetTransform().SetPosition(position);
        // All coins share one position, so only the turn sets them apart: 0, 70, 140 degrees and
        // so on.
        coin->GetTransform().SetEulerAngles({0, float(i) * 70, 0});
    }
}

void GoldDropController::CollisionEnter(engine::GameObject* other) {
    if (!other || !other->CompareTag("Player")) return;
    auto* fighter = other->GetComponent<CharacterControllerInMatch>();
    if (!fighter || !fighter->isMine) return;
    rewards::RewardDataController::Instance()->EarnGold(1);
    AudioController::Instance()->PlaySound("snd_goldCollect");
    engine::GameObject* main = Extension::GetChildByName(&GetGameObject(), "Main", true);
    if (GetWorld().GetResources().HasTemplate("Eff_PickItem"))
        EffectController::CreateEffect("Eff_PickItem", (main ? main : &GetGameObject())->GetTransform().Position(), nullptr,
                                       1, 0.5f);
    GetWorld().Destroy(&GetGameObject());
}

}  // namespace game
