#pragma once
// The training map's screen: a reduced match screen with the text alert, the layer of the
// fighter's head display, the minimap colours and the weapon buttons, whose presses also move
// the training script on. No player rows, tallies, clock, respawn panel or match-over alert.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class UITrainingController : public engine::Component {
    VEX_COMPONENT(UITrainingController, engine::Component)

public:
    static constexpr float kTextAlertSeconds = 5;

    struct AssignObjects {
        engine::Ref<engine::GameObject> listItemRoot;
        engine::Ref<engine::GameObject> listItemInMatchRoot;
        engine::Ref<engine::RectTransform> uiGameplayRoot;
        engine::Ref<engine::GameObject> textAlert;  // its child "Text" holds the message
    };

    static void RegisterOps(engine::OpRegistrar<UITrainingController>& ops);
    // The screen's widgets under `canvas`, with the fighter's layer `gameplayRoot`.
    static UITrainingController* Build(engine::GameObject& canvas, engine::RectTransform& gameplayRoot);
    // The scene's training screen; none outside the training map.
    static UITrainingController* Instance();

    AssignObjects assignObjects;
    std::vector<engine::Ref<engine::GameObject>> listUIGameplayElement;
    // The fighter the minimap follows.
    engine::Ref<CharacterControllerInMatch> miniMapTarget;

    void Start() override;
    void SetMiniMap();
    // The icons of the buff items in use, and the item bar (one button a match item, energy excepted).
    void SetListItems();
    void SetListItemInMatch();
    // The own fighter picked up a match item: its button flashes, or the bar gains one.
    void ItemPickedUp(const std::string& itemID);
    void ShowTextAlert(const std::string& text);
    std::string TextAlertShown() const;
    engine::GameObject* AddUIGameplayElement(const std::string& ui, engine::GameObject& objectToFollow);
    void BackToMenu();
    void ChangeDefaultWeaponButtonOnClick();
    void GunSelectionButtonOnClick();
    void SecondWeaponSelectionButtonOnClick();

private:
    engine::TaskId textAlertHide = 0;
};

}  // namespace game
