/*
 * Runs a training dummy from its appearance to its death. Bullets, melee and bombs arrive as named
 * messages; the first two go through Damage, which lowers the health, while a bomb goes straight
 * to Dead. Dead tells the training script, which decides what follows. Update turns the health
 * into the bar's fill, and LateUpdate keeps the head element, which lives on the screen and not
 * under the dummy, above the dummy's head. The dead flag is never cleared, so a dummy dies once.
 */
#include "game/training/TrainingTargetController.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/AudioController.h"
#include "game/liveops/TutorialController.h"
#include "game/training/TrainingController.h"

namespace game {

namespace {
constexpr float kHeadHeight = 2.4f;  // the bar stands over the dummy
}  // namespace

using TutorialID = liveops::TutorialDataController::TutorialID;

void TrainingTargetController::RegisterOps(engine::OpRegistrar<TrainingTargetController>& ops) {
    // The senders find these handlers by text. The bullet name is a shared constant, but the other
    // two are literals that must stay equal to what the bomb and the melee weapon send.
    ops.Add(BulletDataController::kHitMessage, &TrainingTargetController::HitByPlayerBullet);
    ops.Add("HitByBomb", &TrainingTargetController::HitByBomb);
    ops.Add("HitBySecondWeapon", &TrainingTargetController::HitBySecondWeapon);
}

void TrainingTargetController::Awake() { ani = GetComponent<engine::Animation>(); }

void TrainingTargetController::OnEnable() {
    // On the first enable there is no head element yet, since Start creates it. This line matters
    // when a living dummy is switched off and on again.
    if (engine::GameObject* head = headElement.Get(); head && !dead) head->SetActive(true);
    AudioController::Instance()->PlaySound(kAppearSound, 1.5f);
    if (engine::Animation* a = ani.Get()) a->Play(kAppearClip);
}

void TrainingTargetController::Start() {
    // Damage may have run this already. Without the flag the engine's own call would refill the
    // health and add a second head element: a dummy hit for 30 before its first frame would jump
    // from 70 back to 100.
    if (started) return;
    started = true;
    currentHealth = maxHealth;
    // The bar the window draws is the head element's, on the screen's gameplay layer.
    if (MatchContext* match = MatchContext::Current())
        if (engine::GameObject* head = match->AddUIGameplayElement(kHeadElement, GetGameObject())) {
            headElement = head;
            if (engine::Transform* fill = head->GetTransform().Find("HealthBarBackground/HealthBarForceground"))
                if (auto* bar = fill->GetGameObject().GetComponent<engine::Image>()) healthBar = bar;
        }
}

void TrainingTargetController::LateUpdate() {
    engine::GameObject* head = headElement.Get();
    if (!head) return;
    if (head->ActiveSelf() != !dead) head->SetActive(!dead);
    MatchContext* match = MatchContext::Current();
    auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>();
    engine::Camera* cam = rig ? rig->camera.Get() : nullptr;
    if (!match || !cam) return;
    const engine::Vec3 vp = cam->WorldToViewportPoint(GetTransform().Position() + engine::Vec3(0, kHeadHeight, 0));
    const engine::Vec2 size = match->GameplayUiSize();
    // The viewport runs from 0 to 1 from the lower left corner, while the element is anchored to
    // the middle, so half the size is taken off. On a layer 1920 wide, x = 0.75 gives 1440 - 960 =
    // 480, right of the centre.
    engine::RectOf(*head).SetAnchoredPosition({size.x * vp.x - size.x * 0.5f, size.y * vp.y - size.y * 0.5f});
}

void TrainingTargetController::OnDisable() {
    // The head element is not a child of the dummy, so it would stay on screen if it were not
    // hidden here.
    if (engine::GameObject* head = headElement.Get()) head->SetActive(false);
}

void TrainingTargetController::Update() {
    if (engine::Image* bar = healthBar.Get()) bar->SetFillAmount(maxHealth > 0 ? currentHealth / maxHealth : 0);
}

void TrainingTargetController::HitByPlayerBullet(const BulletDataController::BulletData& bulletDataObj) {
    Damage(bulletDataObj.Damage, "Tutorial_AttackTarget");
}

void TrainingTargetController::HitBySecondWeapon(float damage) { Damage(damage, "Tutorial_SecondWeaponAttackTarget"); }

// The amount is ignored: a bomb kills at any health and leaves currentHealth as it was.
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
    // Exactly zero counts as dead: with 100 health, two hits of 50 are enough.
    if (currentHealth <= 0) Dead(false);
}

void TrainingTargetController::Dead(bool byBomb) {
    // Set before the script is called, so a further hit caused by that call returns at once.
    dead = true;
    if (!byBomb) AudioController::Instance()->PlaySound(kKilledSound);
    // With its colliders off the body no longer stops shots while the death clip plays.
    for (engine::Collider* c : GetGameObject().GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (TrainingController* script = TrainingController::Instance()) script->AttackTargetDead(GetGameObject());
    if (engine::Animation* a = ani.Get()) a->Play(kDeadClip);
}

}  // namespace game
