/*
 * Drives a melee weapon whose hits come from a trigger volume on the fighter holding it. Set
 * copies the weapon's data, fills the hit data and connects the fighter's volume to HitCollider.
 * Attack then completes the hit data with damage and the two random numbers and schedules the
 * short time in which the volume is active. While it is, each reported contact goes through
 * HitCollider, which filters out the own side and sends the hit on as a message. Set therefore has
 * to come before Attack.
 */
#include "game/battle/SecondWeaponController.h"

#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/Extension.h"

namespace game {

using engine::GameObject;

void SecondWeaponController::RegisterOps(engine::OpRegistrar<SecondWeaponController>& ops) {
    ops.Add("EnableCollider", &SecondWeaponController::EnableCollider);
    // Attack also schedules and cancels this method by its name, so the string has to match there.
    ops.Add("DisableCollider", &SecondWeaponController::DisableCollider);
}

void SecondWeaponController::Awake() { RemoveRigidbodiesOutsideZombieMatch(); }

// Having no match counts as outside a zombie match, so a weapon in a menu loses its bodies too.
// Inactive children are included, and Set runs this again after Awake.
void SecondWeaponController::RemoveRigidbodiesOutsideZombieMatch() {
    MatchContext* match = MatchContext::Current();
    if (match && match->IsZombie()) return;
    for (engine::Rigidbody* rb : GetGameObject().GetComponentsInChildren<engine::Rigidbody>(true))
        GetWorld().DestroyImmediate(rb);
}

void SecondWeaponController::OnStart() {
    if (!isInMenu) return;
    // A menu stand shows the blade upright.
    if (GameObject* body = Extension::GetChildByName(&GetGameObject(), "Body", true))
        body->GetTransform().SetLocalEulerAngles({0, 0, -90});
}

void SecondWeaponController::Set(const SecondWeaponData& data, GameObject* characterObject) {
    secondWeaponData = data;
    secondWeaponID = data.ID;
    // Kept beside the normal data, so Attack can choose between the two at each blow.
    secondWeaponDataPowerUp = weapons::SecondWeaponDataController::Instance()->GetDataPowerUp(data, -1);
    CharacterControllerInMatch* fighter =
        characterObject ? characterObject->GetComponent<CharacterControllerInMatch>() : nullptr;
    characterController = fighter;
    if (fighter && fighter->data) {
        bulletData.PlayerShotID = fighter->data->ID;
        bulletData.PlayerTeam = fighter->data->Team;
    }
    bulletData.Critical = data.Critical.Final;
    bulletData.Accuracy = data.Accuracy.Final;
    bulletData.PlayHitAnimationWhenHit = true;
    if (fighter) {
        GameObject* volume = Extension::GetChildByName(&fighter->GetGameObject(), "SecondWeaponCollider", true);
        fighter->secondWeaponCollider = volume;
        if (volume) {
            // Stays off until an attack opens it, so merely touching someone with the weapon does
            // no harm.
            volume->SetActive(false);
            auto* relay = volume->GetComponent<DetectCollision>();
            // An existing relay is reused and its handler replaced, so equipping again does not
            // report one contact twice.
            if (!relay) relay = volume->AddComponent<DetectCollision>();
            // The volume belongs to the fighter and can outlast the weapon, so the handler holds a
            // reference that is checked on each hit.
            engine::Ref<SecondWeaponController> self(this);
            relay->onHit = [self](GameObject& other) {
                if (auto* w = self.Get()) w->HitCollider(other);
            };
        }
    }
    std::string lower;
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char c : data.ID) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // The upper bound is exclusive, giving 1 to 3, for example "snd_swordAttack_2". The sound is
    // chosen once per Set, and an identifier without "sword" gets an axe sound.
    const int n = GetWorld().GetRandom().Range(1, 4);
    const std::string kind = lower.find("sword") != std::string::npos ? "snd_swordAttack_" : "snd_axeAttack_";
    attackSound = GetWorld().GetResources().FindClip("Audio/Sounds/SecondWeaponAttack/" + kind + std::to_string(n));
    RemoveRigidbodiesOutsideZombieMatch();
}

void SecondWeaponController::Attack(float randomNumberForCritical, float randomNumberForDodge) {
    CharacterControllerInMatch* fighter = characterController.Get();
    if (fighter) fighter->PlaySound(attackSound, 1);
    // Read at each attack, so a power-up that begins or ends between two blows changes the damage
    // of the next one.
    const bool powered = fighter && fighter->status.UsingPowerUp && secondWeaponDataPowerUp;
    bulletData.Damage = powered ? secondWeaponDataPowerUp->Damage.Final : secondWeaponData.Damage.Final;
    bulletData.RandomNumberForDodge = randomNumberForDodge;
    bulletData.RandomNumberForCritical = randomNumberForCritical;
    engine::Ref<SecondWeaponController> self(this);
    Extension::WaitAndDo(kWindowOpens, [self] {
        if (auto* w = self.Get()) w->EnableCollider();
    }, this);
    Extension::WaitAndDo(kWindowCloses, [self] {
        if (auto* w = self.Get()) w->DisableCollider();
    }, this);
    // Drops a closing still pending from an earlier call by name before setting the new one.
    // Closing twice is harmless, as it only switches the volume off.
    CancelInvoke("DisableCollider");
    Invoke("DisableCollider", kWindowCloses);
}

void SecondWeaponController::EnableCollider() {
    if (CharacterControllerInMatch* f = characterController.Get())
        if (GameObject* v = f->secondWeaponCollider.Get()) v->SetActive(true);
}

void SecondWeaponController::DisableCollider() {
    if (CharacterControllerInMatch* f = characterController.Get())
        if (GameObject* v = f->secondWeaponCollider.Get()) v->SetActive(false);
}

void SecondWeaponController::HitCollider(GameObject& other) {
    if (MatchContext::IsOver()) {
        DisableCollider();
        return;
    }
    if (other.CompareTag("Player")) {
        auto* f = other.GetComponent<CharacterControllerInMatch>();
        // Skips the wielder and its teammates. Objects without the "Player" tag get the message
        // without this test.
        if (f && f->data && (f->data->ID == bulletData.PlayerShotID || f->data->Team == bulletData.PlayerTeam)) return;
    }
    // The message carries a copy, so a later attack does not alter a hit already sent.
    other.SendMessage(BulletDataController::kHitMessage, std::any(bulletData));
}

}  // namespace game
