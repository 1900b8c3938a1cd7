/*
 * Runs the training fighter's creation and start: it sets the game mode, connects the attack stick
 * and opens the match.
 */
#include "game/training/CharacterControllerInTraining.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchContext.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Master.h"
#include "game/training/UITrainingController.h"

namespace game {

void CharacterControllerInTraining::OnAwake() {
    // Set before the base creation, so that whatever it reads of the mode is already the
    // training's.
    Master::S().currentGameMode = Master::GameMode::Training;
    CharacterControllerInMatch::OnAwake();
}

// Replaces the base start, which is not called from here.
void CharacterControllerInTraining::OnStart() {
    if (engine::GameObject* root = effectRoot.Get(); root && GetWorld().GetResources().HasTemplate(kShowUpEffect))
        EffectController::CreateEffect(kShowUpEffect, {0, 0, 0}, root, 1, 3);
    if (isMine) {
        if (UITrainingController* hud = UITrainingController::Instance()) hud->SetMiniMap();
        if (JoystickController* sticks = JoystickController::Current()) {
            // The sticks keep these callbacks, so they hold a reference and do nothing once the
            // fighter is gone.
            engine::Ref<CharacterControllerInMatch> self(this);
            sticks->AddAttackPointerDownEvent([self] {
                if (auto* f = self.Get()) f->StartAttack();
            });
            sticks->AddAttackPointerUpEvent([self] {
                if (auto* f = self.Get()) f->EndAttack();
            });
        }
    }
    economy::ItemDataController::Instance()->ConsumeBuffItemUsing(1);
    // The fighter's guards against a finished match stay open: the training has no clock.
    MatchContext::SetStatus(MatchContext::Status::Started);
}

}  // namespace game
