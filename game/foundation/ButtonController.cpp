/*
 * Turns presses into a click event with press feedback, by one of two routes. Without a 2D
 * collider, toolkit pointer events are forwarded: down and drag show the pressed look, up restores
 * it, and the click event fires the click at once. With a collider, OnTouchIn only notes the press
 * and OnTouchUp fires the click.
 */
#include "game/foundation/ButtonController.h"

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/TouchController.h"

namespace game {

void ButtonController::RegisterOps(engine::OpRegistrar<ButtonController>& ops) {
    ops.Add("OnTouchIn", &ButtonController::OnTouchIn);
    ops.Add("OnTouching", &ButtonController::OnTouching);
    ops.Add("OnTouchUp", &ButtonController::OnTouchUp);
    ops.Add("Enable", &ButtonController::Enable);
}

void ButtonController::Awake() {
    // Read once, so a collider added after waking does not change the route.
    haveCollider = GetGameObject().GetComponent<engine::Collider2D>() != nullptr;
    if (engine::GameObject* g = targetGraphic.Get()) firstScale = g->GetTransform().LocalScale();
}

void ButtonController::OnEnable() {
    // Later enables keep the graphics found the first time, even if targetGraphic has changed.
    if (tookGraphics) return;
    tookGraphics = true;
    if (engine::GameObject* g = targetGraphic.Get()) {
        spriteRenderer = g->GetComponent<engine::SpriteRenderer>();
        image = g->GetComponent<engine::Image>();
    }
}

bool ButtonController::Ignored() const {
    return !Enabled() || TouchController::IsBlockedAtMousePosition();
}

void ButtonController::Click() {
    if (clickSound) AudioController::Instance()->PlaySound("snd_click", 1, true);
    onClick.Invoke();
}

void ButtonController::OnTouchIn() {
    if (Ignored()) return;
    // A collider button clicks on release over it, as a widget does: a press that turns into a
    // scroll over a list of buttons must not buy or upgrade anything.
    if (haveCollider) pressStarted = true;
    else Click();
}

void ButtonController::OnTouching() {
    if (Ignored()) return;
    ShowPressed();
}

void ButtonController::OnTouchUp() {
    // The release always restores the look, even under a blocker that came up during the press.
    ShowReleased();
    // The mark is cleared before the Ignored test, so a release under a blocker uses up the press
    // and cannot lead to a click later.
    bool wasPressed = pressStarted;
    pressStarted = false;
    if (Ignored()) return;
    if (haveCollider && wasPressed) Click();
}

void ButtonController::ShowPressed() {
    engine::GameObject* g = targetGraphic.Get();
    if (!g) return;
    if (clickEffect == ClickEffect::Scale) {
        // Scaled from firstScale, not from the current scale, so repeated calls during a drag stay
        // at 0.9 and do not shrink to 0.81.
        g->GetTransform().SetLocalScale(firstScale * scaleIndex);
        showingPress = true;
    } else if (clickEffect == ClickEffect::Color) {
        // Only the first call of a press saves the colour. A later one would save clickColor, and
        // the release would then leave the tint in place.
        if (!showingPress) {
            if (auto* sr = spriteRenderer.Get()) restColor = sr->color;
            else if (auto* im = image.Get()) restColor = im->GetColor();
        }
        if (auto* sr = spriteRenderer.Get()) sr->color = clickColor;
        else if (auto* im = image.Get()) im->SetColor(clickColor);
        showingPress = true;
    }
}

void ButtonController::ShowReleased() {
    engine::GameObject* g = targetGraphic.Get();
    // Without a shown press there is nothing to undo, and restColor may still be its initial
    // white.
    if (!g || !showingPress) return;
    showingPress = false;
    if (clickEffect == ClickEffect::Scale) {
        g->GetTransform().SetLocalScale(firstScale);
    } else if (clickEffect == ClickEffect::Color) {
        if (auto* sr = spriteRenderer.Get()) sr->color = restColor;
        else if (auto* im = image.Get()) im->SetColor(restColor);
    }
}

unsigned ButtonController::PointerEvents() const {
    // Zero asks for no toolkit events, so one press cannot reach a collider button by both routes.
    if (haveCollider) return 0;
    return engine::kPointerClick | engine::kDrag | engine::kPointerUp | engine::kPointerDown;
}

void ButtonController::OnPointerClick(const engine::PointerEventData&) { OnTouchIn(); }
void ButtonController::OnDrag(const engine::PointerEventData&) { OnTouching(); }
void ButtonController::OnPointerUp(const engine::PointerEventData&) { OnTouchUp(); }
void ButtonController::OnPointerDown(const engine::PointerEventData&) { OnTouching(); }

}  // namespace game
