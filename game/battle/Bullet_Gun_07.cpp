/*
 * Lets one bullet hit several enemies in a flight, each for less. SetAndStart keeps a copy of the
 * record as fired, HitCollider lowers the damage of the live record, and HideBullet puts the copy
 * back.
 */
#include "game/battle/Bullet_Gun_07.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"

namespace game {

void Bullet_Gun_07::SetAndStart(const std::string& playerShotID, int playerTeam, GunController* gun, float damage,
                                bool magnet, float randomNumberForCritical, float randomNumberForDodge) {
    BulletController::SetAndStart(playerShotID, playerTeam, gun, damage, magnet, randomNumberForCritical,
                                  randomNumberForDodge);
    enemiesThrough = 0;
    firstBulletData = bulletData;
}

void Bullet_Gun_07::HideBullet() {
    BulletController::HideBullet();
    enemiesThrough = 0;
    bulletData = firstBulletData;
}

void Bullet_Gun_07::DestroyWhenHit(engine::GameObject& other) {
    if (IsEnvironment(other)) HideBullet();
}

void Bullet_Gun_07::HitCollider(engine::GameObject& other) {
    const bool over = MatchContext::IsOver();
    engine::Ref<engine::GameObject> touched(&other);
    // The base call sends the record with its current damage; only afterwards is it lowered for
    // the next enemy. If that call ended the flight, isSet is false and nothing is counted.
    BulletController::HitCollider(other);
    if (over || !touched || !isSet) return;
    bool passed = touched->CompareTag("Zombie");
    if (!passed && touched->CompareTag("Player"))
        if (auto* f = touched->GetComponent<CharacterControllerInMatch>(); f && f->data)
            passed = f->data->Team != bulletData.PlayerTeam;
    if (!passed) return;
    ++enemiesThrough;
    // The loss is taken from the first damage and does not compound: at 30 percent, 100 falls to
    // 70, 40 and 10, and the fourth enemy's -20 is raised to 5.
    float d = firstBulletData.Damage * (1 - percentDecreaseDamageAfterThroughEnemy * float(enemiesThrough) / 100);
    bulletData.Damage = d < kMinDamage ? kMinDamage : d;
}

}  // namespace game
