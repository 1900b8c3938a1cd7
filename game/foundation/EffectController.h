#pragma once
// Visual effects shared by screens and matches: effects made from "Eff_" templates by name,
// the camera shake, alpha fades of sprites and images, and particles that keep moving while
// the game's clock stands still.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"

namespace game {

class EffectFading;

class EffectController : public Singleton<EffectController> {
    VEX_COMPONENT(EffectController, Singleton<EffectController>)

public:
    enum class Status { NoEffect = 0, FadingIn = 1, FadingOut = 2, Shake = 3 };
    enum class FadingTextureType { Sprite = 0, Image = 1 };

    // The effect templates the game creates by name.
    static constexpr std::array<std::string_view, 15> kEffectNames{
        "Eff_Bought",          "Eff_BombExplosion",    "Eff_CharacterShowUp", "Eff_Congratulation",
        "Eff_Heal",            "Eff_ItemShowUp",       "Eff_PickItem",        "Eff_PowerUpCharacter",
        "Eff_RockExplosion",   "Eff_RocketExplosion",  "Eff_Shield",          "Eff_SmashGroundExplosion",
        "Eff_UpgradeCharacter", "Eff_UpgradeExplosion", "Eff_UpgradeRecharge"};
    // Registers a plain particle burst for every effect name that has no template yet.
    static void RegisterEffectTemplates(engine::World& world);

    float shakeAmount = 3;
    float shakeDecreaseFactor = 1;
    float shakeTime = 0;
    engine::Ref<engine::GameObject> shakeGO;
    engine::Vec3 firstPositionShake{0, 0, 0};
    engine::Quat firstRotationShake{1, 0, 0, 0};
    bool isShaking = false;

    // A copy of the template `effectName` under `parent` at local `position` (at world
    // `position` without a parent), uniform `scale`, destroyed after `timeToDestroy` seconds
    // when above 0. None, and an error line, when the template is missing.
    static engine::GameObject* CreateEffect(const std::string& effectName, const engine::Vec3& position,
                                            engine::GameObject* parent = nullptr, float scale = 1,
                                            float timeToDestroy = 0);

    // Shakes `shakeGO` around its rest pose for `shakeTime` seconds, then puts it back. A new
    // shake first puts back the object of a running one.
    void Shake(engine::GameObject* shakeGO, float shakeTime = 0.5f, float shakeAmount = 0.3f,
               float shakeDecreaseFactor = 1);

    // FadeIn makes the graphic transparent, FadeOut opaque. None when the object has neither a
    // sprite renderer nor an image.
    static EffectFading* FadeIn(engine::GameObject* go, float speed, std::function<void()> onComplete = nullptr);
    static EffectFading* FadeOut(engine::GameObject* go, float speed, std::function<void()> onComplete = nullptr);
    static EffectFading* Fading(engine::GameObject* go, float speed, Status status,
                                std::function<void()> onComplete = nullptr);

    void Update() override;

private:
    void EndShake(bool restore);
};

}  // namespace game
