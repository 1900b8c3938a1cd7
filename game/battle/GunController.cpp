/*
 * Binds a gun model to its holder and fires pooled bullets for it. OnAwake finds the model's
 * parts; Set has to come before Shoot, because it stores the record and the holder and creates the
 * pools. Shoot plays the sound, places the flash and calls the virtual CreatBullet, where derived
 * guns choose spawn points and directions. A bullet passes from TakeBullet to StartBullet and
 * comes back through ReturnBullet under the same pool key.
 */
#include "game/battle/GunController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Rigidbody.h"
#include "game/battle/BulletController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/foundation/Extension.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

void GunController::OnAwake() {
    body = Extension::GetChildByName(&GetGameObject(), "Body", true);
    // Clearing first keeps a second call from listing the points twice. The children's order
    // matters, because derived guns pick their spawn points by index.
    bulletSpawns.clear();
    if (GameObject* spawns = Extension::GetChildByName(&GetGameObject(), "BulletSpawns", true))
        for (engine::Transform* t : spawns->GetTransform().Children()) bulletSpawns.emplace_back(&t->GetGameObject());
}

void GunController::OnStart() {
    if (!isInMenu) {
        GetWorld().GetLog().Info("IsInMenu FALSE");
        return;
    }
    GetWorld().GetLog().Info("IsInMenu TRUE");
    // A menu stand shows the gun upright; its model is centred on its pivot by the template.
    if (GameObject* b = body.Get()) b->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

// The instance id keeps the pools of two guns with the same gunID apart: id 42 and gunID "X" give
// "42Bullet_X".
std::string GunController::BulletKey() const { return std::to_string(GetGameObject().InstanceId()) + "Bullet_" + gunID; }
std::string GunController::MuzzleKey() const {
    return std::to_string(GetGameObject().InstanceId()) + "MuzzleSplash_" + gunID;
}

void GunController::Set(const GunData& data, GameObject* characterObject) {
    gunData = data;
    // Set before anything below, since the pool keys, the template names and the sound path are
    // all built from gunID.
    gunID = data.ID;
    gunDataPowerUp = weapons::GunDataController::Instance()->GetDataPowerUp(gunData, -1);
    character = characterObject;
    characterController = characterObject ? characterObject->GetComponent<CharacterControllerInMatch>() : nullptr;
    Extension* pools = Extension::Instance();
    auto& res = GetWorld().GetResources();
    for (const auto& [key, name] : {std::pair{BulletKey(), "Bullet_" + gunID}, std::pair{MuzzleKey(), "MuzzleSplash_" + gunID}}) {
        if (res.HasTemplate(name)) pools->CreateObjectPool(key, name, 10, &GetGameObject(), Vec3(0, 0, 0), -1);
        else GetWorld().GetLog().Warning("GunController: no template <" + name + ">, the gun fires without it");
    }
    shootSound = res.FindClip("Audio/Sounds/GunShoot/snd_" + gunID);
    if (CharacterControllerInMatch* f = characterController.Get()) audioSource = f->audioSource;
}

// Worked out anew for each shot, so a power-up that starts or ends between two shots counts from
// the next one. Without a holder or a power-up record the normal damage applies.
float GunController::ShotDamage() const {
    const CharacterControllerInMatch* f = characterController.Get();
    if (f && f->status.UsingPowerUp && gunDataPowerUp) return gunDataPowerUp->Damage.Final;
    return gunData.Damage.Final;
}

engine::Quat GunController::CharacterRotation() const {
    GameObject* c = character.Get();
    return c ? c->GetTransform().Rotation() : GetTransform().Rotation();
}

// The positions only place the flash and decide whether the shot happens at all; CreatBullet reads
// the spawn points again for the bullets. An empty list is filled from the gun's own points.
void GunController::Shoot(std::vector<Vec3> positions, float randomNumberForCritical, float randomNumberForDodge) {
    bulletSpawnPositions = std::move(positions);
    if (bulletSpawnPositions.empty())
        for (auto& s : bulletSpawns)
            if (GameObject* g = s.Get()) bulletSpawnPositions.push_back(g->GetTransform().Position());
    if (bulletSpawnPositions.empty()) {
        GetWorld().GetLog().Warning("GunController " + gunID + ": no bullet spawn point, the shot is skipped");
        return;
    }
    if (CharacterControllerInMatch* f = characterController.Get()) f->PlaySound(shootSound, 1);
    if (GameObject* flash = Extension::Instance()->GetObjectInPool(MuzzleKey(), 0.5f, true)) {
        flash->GetTransform().SetPosition(bulletSpawnPositions.front());
        flash->GetTransform().SetRotation(CharacterRotation());
        flash->GetTransform().SetLocalScale(Vec3(0.12f));
    }
    CreatBullet(randomNumberForCritical, randomNumberForDodge);
}

GameObject* GunController::TakeBullet(const Vec3& position, const engine::Quat& rotation, bool turnBody) {
    GameObject* bullet = Extension::Instance()->GetObjectInPool(BulletKey(), 0, false);
    if (!bullet) return nullptr;  // all ten in flight: this shot goes without one
    // Detached so that the bullet no longer moves with the gun it was parented to.
    bullet->GetTransform().SetParent(nullptr, true);
    bullet->GetTransform().SetPosition(position);
    bullet->GetTransform().SetRotation(rotation);
    // With turnBody the rigid body gets the same rotation as the transform; Gun_09 and Gun_10 pass
    // false and turn the transform alone.
    if (turnBody)
        if (auto* rb = bullet->GetComponent<engine::Rigidbody>()) rb->SetRotation(rotation);
    return bullet;
}

void GunController::StartBullet(GameObject& bullet, float damage, float randomNumberForCritical,
                                float randomNumberForDodge) {
    bullet.SetActive(true);
    CharacterControllerInMatch* f = characterController.Get();
    if (!f || !f->data) return;
    if (auto* b = bullet.GetComponent<BulletController>())
        b->SetAndStart(f->data->ID, f->data->Team, this, damage, f->status.UsingMagnet, randomNumberForCritical,
                       randomNumberForDodge);
}

// The plain gun fires one bullet, from its first spawn point, along the holder's rotation rather
// than the gun's.
void GunController::CreatBullet(float randomNumberForCritical, float randomNumberForDodge) {
    if (bulletSpawns.empty() || !bulletSpawns.front()) return;
    GameObject* bullet = TakeBullet(bulletSpawns.front()->GetTransform().Position(), CharacterRotation(), true);
    if (bullet) StartBullet(*bullet, ShotDamage(), randomNumberForCritical, randomNumberForDodge);
}

// Clears the target and the arrival flag so that the next shot does not inherit them. The key is
// built again here, so gunID must still be what it was when Set made the pool.
void GunController::ReturnBullet(GameObject& bullet) {
    bullet.GetTransform().SetParent(&GetTransform(), true);
    if (auto* b = bullet.GetComponent<BulletController>()) {
        b->playerTarget.Reset();
        b->reachTheTarget = false;
    }
    Extension::Instance()->ReturnObjectToPool(BulletKey(), &bullet);
}

}  // namespace game
