/*
 * Shows the player's model in a winning or losing pose once a match has ended. Set writes the
 * result and the displayed skin into the shared statics, makes sure a template for that skin
 * exists, replaces the previous model with a new copy and dresses it. The copy's WinLoseCharacter
 * chooses its state from those statics when it is enabled, so they have to be written before the
 * copy is made. State names join Win_ or Lose_ to the skin ID, both in the template and where they
 * are played.
 */
#include "game/battle/CharacterControllerAfterMatch.h"

#include <algorithm>
#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/character/CharacterSkinDataController.h"

namespace game {

void CharacterControllerAfterMatch::RegisterTemplate(engine::Resources& resources, const std::string& skinID) {
    resources.RegisterTemplate(kTemplatePrefix + skinID, [skinID](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        if (engine::GameObject* body = w.GetResources().Instantiate(character::CharacterMeshTemplates::kCharacterModel,
                                                                    &root.GetTransform()))
            body->SetName("Model");
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Win_" + skinID, 2, true);
        layer.AddState("Lose_" + skinID, 2, true);
        root.AddComponent<engine::Animator>()->SetController(ctl);
        root.AddComponent<WinLoseCharacter>();
    });
}

void CharacterControllerAfterMatch::Set(bool vic) {
    auto& world = GetWorld();
    S().victory = vic;
    auto* characters = character::CharacterDataController::Instance();
    auto* skins = character::CharacterSkinDataController::Instance();
    const std::string stored = characters->currentCharacterData.CharacterSkinID;
    S().skinID = skins ? skins->CheckFirstCharacterID(stored) : stored;
    auto& resources = world.GetResources();
    const std::string name = kTemplatePrefix + S().skinID;
    // The template is built on first use and found by name on later calls. An ID that is not in
    // the catalogue gets none.
    if (!resources.HasTemplate(name) && skins) {
        const auto& list = skins->baseData.listCharacterSkin;
        if (std::any_of(list.begin(), list.end(), [](const auto& s) { return s.ID == S().skinID; }))
            RegisterTemplate(resources, S().skinID);
    }
    // The old model goes at once, so two models do not stand under the anchor together.
    if (engine::GameObject* old = model.Get()) world.DestroyImmediate(old);
    // A skin without its model shows no character.
    engine::GameObject* copy = resources.Instantiate(name, &GetTransform());
    if (!copy) return;
    model = copy;
    if (skins)
        if (engine::Transform* body = copy->GetTransform().Find("Model")) skins->SetCharacterSkin(&body->GetGameObject(), stored, false);
}

void CharacterControllerAfterMatch::SetAnimation(bool victory, const std::string& skinId) {
    if (engine::Animator* a = animator.Get()) a->Play((victory ? "Win_" : "Lose_") + skinId);
}

void WinLoseCharacter::OnEnable() {
    // Plays once per copy: enabling the object again later does not restart the pose.
    if (played) return;
    played = true;
    const auto& s = CharacterControllerAfterMatch::S();
    if (auto* a = GetGameObject().GetComponentInChildren<engine::Animator>(true))
        a->Play((s.victory ? "Win_" : "Lose_") + s.skinID);
}

}  // namespace game
