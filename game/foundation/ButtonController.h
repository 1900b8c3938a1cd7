#pragma once
// The game's button: a widget driven by the toolkit's pointer events, or a world object with a
// 2D collider driven by the touch messages. Press feedback (scale or tint), the click sound and
// the click event; all input is ignored while a touch blocker lies under the pointer.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

namespace game {

class ButtonController : public engine::Component, public engine::PointerHandler {
    VEX_COMPONENT(ButtonController, engine::Component)

public:
    enum class ClickEffect { None = 0, Scale = 1, Color = 2 };

    static void RegisterOps(engine::OpRegistrar<ButtonController>& ops);

    engine::Ref<engine::GameObject> targetGraphic;
    ClickEffect clickEffect = ClickEffect::Scale;
    float scaleIndex = 0.9f;
    engine::Color clickColor{0.5f, 0.5f, 0.5f, 1};
    engine::Vec3 firstScale{1, 1, 1};
    bool clickSound = true;
    bool haveCollider = false;
    engine::UiEvent<> onClick;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::Image> image;

    void Awake() override;
    void OnEnable() override;

    void Enable(bool isEnabled) { SetEnabled(isEnabled); }

    void OnTouchIn();
    void OnTouching();
    void OnTouchUp();

    // Toolkit pointer events: taken only by a button without a 2D collider.
    unsigned PointerEvents() const override;
    void OnPointerClick(const engine::PointerEventData&) override;
    void OnDrag(const engine::PointerEventData&) override;
    void OnPointerUp(const engine::PointerEventData&) override;
    void OnPointerDown(const engine::PointerEventData&) override;

private:
    bool Ignored() const;
    void Click();
    void ShowPressed();
    void ShowReleased();

    bool tookGraphics = false;
    bool showingPress = false;
    bool pressStarted = false;  // a collider button got the start of the current press
    engine::Color restColor{1, 1, 1, 1};
};

}  // namespace game
