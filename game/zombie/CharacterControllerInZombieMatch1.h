#pragma once
// A fighter for zombie levels built the simpler way: the local player or a bot team-mate,
// never networked, moved by its own body mover instead of a navigation agent, with its head
// element (name, health bar) on a canvas of its own. Everything not replaced here is the
// fighter's. Nothing in the game creates it; a template or scene that carries it brings it in
// ("CharacterInZombieMatch1" is such a template).
#include <any>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/battle/CharacterControllerInMatch.h"

namespace engine {
class GameObject;
class Resources;
}  // namespace engine

namespace game::zombie {

class CharacterControllerInZombieMatch1 : public CharacterControllerInMatch {
    VEX_COMPONENT(CharacterControllerInZombieMatch1, CharacterControllerInMatch)

public:
    static constexpr const char* kTemplate = "CharacterInZombieMatch1";
    static constexpr float kBloodScale = 0.9f;
    static constexpr float kBloodSeconds = 0.5f;
    static void RegisterOps(engine::OpRegistrar<CharacterControllerInZombieMatch1>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    // "UIAnchorRoot": the head element, placed over the fighter after every frame.
    engine::Ref<engine::RectTransform> uiAnchorRoot;
    engine::Ref<engine::GameObject> emoji;
    // The body's own mover: off while dead.
    bool moveControllerEnabled = true;

    void OnAwake() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void AssignObjects() override;
    void Move(engine::Vec3 direction, bool isRotate) override;
    void Rotate(engine::Quat rotation) override;
    // Bullets find no receiver here.
    void HitByPlayerBullet(const BulletData&) override {}
    // [0] the damage (float), [2] whether to play the hit reaction (bool); [1] is not read.
    void GetHit(const std::vector<std::any>& hitData);
    void GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation) override;
    void ChangeHealth(float health) override;
    void Dead(const std::string& lastHitByPlayer) override;
    void StartRespawning() override;
    void Respawn(engine::Vec3 newPosition) override;
    // The one "Emoji" object shows the sprite named by the emoji in lower case.
    void RPC_AddEmoji(const std::string& emojiName, float timeToDestroy) override;
    // The icon is looked up by name under the alert root (hidden ones too) on every call.
    void ShowAlert(const std::string& alertName, bool isShow) override;
    // The item keeps its template's scale and has no holder.
    void HoldItem(const std::string& itemID) override;
    // Marks the fighter of that record ID; the rocket follows 2 s later.
    void FireRocket(const std::string& targetPlayerID) override;
    using CharacterControllerInMatch::FireRocket;
    // An axe is mounted as its template stands, without the fighter's quarter turn.
    void RPC_SetWeapon(int weaponType, const Bytes& weaponData) override;

protected:
    bool WaitsInRealTime() const override { return true; }
};

}  // namespace game::zombie
