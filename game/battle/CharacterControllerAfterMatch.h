#pragma once
// The player's character on the match-over screen, celebrating or sulking: an anchor of the
// match scene that the results screen hands the match's result; it puts the model of the
// player's skin ("WinLose_" + the displayed skin) under itself, and the model's
// WinLoseCharacter plays "Win_" or "Lose_" + that skin. Result and skin pass through its statics.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Animator;
class GameObject;
class Resources;
}  // namespace engine

namespace game {

class CharacterControllerAfterMatch : public engine::Component {
    VEX_COMPONENT(CharacterControllerAfterMatch, engine::Component)

public:
    static constexpr const char* kTemplatePrefix = "WinLose_";
    struct Statics {
        std::string skinID;
        bool victory = false;
    };
    static Statics& S() { return StaticsOf<CharacterControllerAfterMatch>(); }
    static void RegisterOps(engine::OpRegistrar<CharacterControllerAfterMatch>&) {}
    // The model of a displayed skin: the character model dressed in it, with its win and lose
    // states. Registered for every skin of the catalogue when first asked for.
    static void RegisterTemplate(engine::Resources& resources, const std::string& skinID);

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> model;

    void Set(bool vic);
    void SetAnimation(bool victory, const std::string& skinId);
};

class WinLoseCharacter : public engine::Component {
    VEX_COMPONENT(WinLoseCharacter, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<WinLoseCharacter>&) {}
    std::string layerName = "UI";
    void OnEnable() override;

private:
    bool played = false;
};

}  // namespace game
