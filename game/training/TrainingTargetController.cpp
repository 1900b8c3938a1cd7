#include "game/training/TrainingTargetController.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AudioController.h"
#include "game/liveops/TutorialController.h"
#include "game/training/TrainingController.h"

namespace game {

using TutorialID = liveops::TutorialDataController::TutorialID;

void TrainingTargetController::RegisterOps(engine::OpRegistrar<TrainingTargetController>& ops) {
    ops.Add(BulletDataController::kHitMessage, &TrainingTargetController::HitByPlayerBullet);
    ops.Add("HitByBomb", &TrainingTargetController::HitByBomb);
    ops.Add("HitBySecondWeapon", &TrainingTargetController::HitBySecondWeapon);
}

void TrainingTargetController::Awake() { ani = GetComponent<engine::Animation>(); }

void TrainingTargetController::OnEnable() {
    AudioController::Instance()->PlaySound(kAppearSound, 1.5f);
    if (engine::Animation* a = ani.Get()) a->Play(kAppearClip);
}

void TrainingTargetController::Start() {
    if (started) return;
    started = true;
    currentHealth = maxHealth;
}

void TrainingTargetController::Update() {
    if (engine::Image* bar = healthBar.Get()) bar->SetFillAmount(maxHealth > 0 ? currentHealth / maxHealth : 0);
}

void TrainingTargetController::HitByPlayerBullet(const BulletDataController::BulletData& bulletDataObj) {
    Damage(bulletDataObj.Damage, "Tutorial_AttackTarget");
}

void TrainingTargetController::HitBySecondWeapon(float damage) { Damage(damage, "Tutorial_SecondWeaponAttackTarget"); }

void TrainingTargetController::HitByBomb(float) {
    if (dead) return;
    Dead(true);
}

void TrainingTargetController::Damage(float damage, const char* overlay) {
    if (dead) return;
    // A hit in the frame the dummy appears comes before its first start.
    Start();
    if (auto id = liveops::TutorialDataController::ParseID(overlay)) liveops::TutorialController::Hide(*id, true, false);
    currentHealth -= damage;
    if (currentHealth <= 0) Dead(false);
}

void TrainingTargetController::Dead(bool byBomb) {
    dead = true;
    if (!byBomb) AudioController::Instance()->PlaySound(kKilledSound);
    for (engine::Collider* c : GetGameObject().GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (TrainingController* script = TrainingController::Instance()) script->AttackTargetDead(GetGameObject());
    if (engine::Animation* a = ani.Get()) a->Play(kDeadClip);
}

}  // namespace game
