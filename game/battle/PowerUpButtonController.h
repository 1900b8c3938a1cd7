#pragma once
// The power-up button of the match screen with its energy bar: it lights up once the own
// fighter's energy is full, a press powers the fighter up, and the bar runs down over the
// power-up's time. The fighter resets it (through MatchContext) when its power-up ends.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class ButtonController;
class CharacterControllerInMatch;

class PowerUpButtonController : public engine::Component {
    VEX_COMPONENT(PowerUpButtonController, engine::Component)

public:
    static constexpr float kStep = 0.1f;
    static void RegisterOps(engine::OpRegistrar<PowerUpButtonController>& ops);
    static PowerUpButtonController* Build(engine::GameObject& parent);
    static PowerUpButtonController* Instance();

    engine::Ref<engine::Image> energyProgressBar;
    engine::Ref<ButtonController> button;
    bool isUsingPowerUp = false;
    // "No-Animation", "Alert" or "Highlight": how the button looks.
    std::string animation = "No-Animation";

    void Start() override;
    void Set();
    void EnergyIncreased();
    void OnClick();
    void RunDown();
    bool Pressable() const;

private:
    CharacterControllerInMatch* GetCharacter() const;
    void ShowEnergy();
};

}  // namespace game
