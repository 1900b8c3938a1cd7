#pragma once
// One button of the match item bar, bound to a match item. Health, shield and magnet act at the
// press; a bomb or a rocket is aimed: the player drags from the button onto the map, a mark
// follows the finger on the ground, and the release throws the bomb at the mark or fires
// rockets at the enemies near it. Each use takes one unit.
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/camera/Ray.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Resources;
class Text;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class ItemInMatchUI : public engine::Component {
    VEX_COMPONENT(ItemInMatchUI, engine::Component)

public:
    static constexpr const char* kTemplate = "ItemInMatchUI";
    static constexpr const char* kMarkName = "ItemMarkInMap";
    static constexpr const char* kNoTarget = "No Target Found!!!";
    static constexpr float kStep = 0.1f;
    static constexpr float kBombMarkScale = 1;
    static constexpr float kRocketMarkScale = 1.3f;
    static constexpr float kRocketRadius = 3.75f;
    static constexpr float kRocketSweep = 10;

    struct AssignObjects {
        engine::Ref<engine::Image> bg, bgSelecing, icon;
        engine::Ref<engine::GameObject> quantityRoot;
        engine::Ref<engine::Text> quantity;
        engine::Ref<engine::GameObject> detectTouch;
    };
    struct Statics {
        // The ray through a screen point onto the map; unset: through the gameplay camera. A front
        // end that draws the map its own way installs its own.
        std::function<std::optional<engine::Ray>(engine::Vec2 screen)> screenRay;
    };
    static Statics& S() { return StaticsOf<ItemInMatchUI>(); }

    static void RegisterOps(engine::OpRegistrar<ItemInMatchUI>& ops);
    static void RegisterTemplates(engine::Resources& resources);
    // The own fighter of the running match, whatever its mode; none outside a match.
    static CharacterControllerInMatch* User();
    // The item bar of a match screen: one button a match item held, energy excepted.
    static void FillBar(engine::GameObject& bar);
    // A pickup of `itemID`: its button flashes, or the bar is filled again to gain one.
    static void PickedUp(engine::GameObject& bar, const std::string& itemID);

    AssignObjects assignObjects;
    engine::Color disableColor{1, 1, 1, 100.0f / 255.0f};
    std::string itemID;
    int quantity = 0;
    bool isDisabled = true;
    engine::Ref<engine::GameObject> itemMarkInMap;
    engine::Vec3 mousePointOnMap{0, 0, 0};
    bool startShowItemMarkInMap = false;
    // Whether this aim found ground under the finger.
    bool foundGround = false;
    std::function<void()> onPointerDrag, onPointerUp;
    bool isStartCountdown = false;
    float timeCountdown = 0;
    engine::Ref<engine::Camera> gameplayCamera;

    void Awake() override;
    void Start() override;

    void Set(const std::string& id, bool alertAnimation);
    void OnPointerDown(const engine::PointerEventData& e);
    void OnPointerDrag(const engine::PointerEventData& e);
    void OnPointerUp(const engine::PointerEventData& e);
    void ShowItemMarkOnMap(float scale);
    void ShowBGSelecting(bool startCountdown, float time);
    void HideBGSelecting();
    void Countdown();

private:
    void MoveTouchHandle(engine::Vec2 screen);
    void TakeOne();
    void Report(const std::string& what);
    void BombRelease();
    void RocketRelease();
    void EndAim();
    engine::Vec2 handleScreen{0, 0};
};

// The touch receiver of an item button: hands the pointer's down, drag and up to its button.
class DetectTouchItemUI : public engine::Component, public engine::PointerHandler {
    VEX_COMPONENT(DetectTouchItemUI, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<DetectTouchItemUI>&) {}
    engine::Ref<ItemInMatchUI> itemInMatchUI;
    unsigned PointerEvents() const override {
        return engine::kPointerDown | engine::kPointerUp | engine::kDrag | engine::kInitializePotentialDrag |
               engine::kBeginDrag;
    }
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
};

}  // namespace game
