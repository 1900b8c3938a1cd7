/*
 * Keeps an energy bar and its button in step with the player's own fighter. EnergyIncreased
 * redraws the bar and enables the button once the energy is full. OnClick asks the fighter to
 * power up and, if that took effect, raises isUsingPowerUp. RunDown ticks from Start onwards but
 * drains the bar only while that flag is up, and Set puts everything back to the waiting state.
 */
#include "game/battle/PowerUpButtonController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/ButtonController.h"

namespace game {

using engine::GameObject;

void PowerUpButtonController::RegisterOps(engine::OpRegistrar<PowerUpButtonController>& ops) {
    ops.Add("RunDown", &PowerUpButtonController::RunDown);
    ops.Add("OnClick", &PowerUpButtonController::OnClick);
}

PowerUpButtonController* PowerUpButtonController::Instance() {
    return engine::CurrentWorld().FindObjectOfType<PowerUpButtonController>();
}

PowerUpButtonController* PowerUpButtonController::Build(GameObject& parent) {
    engine::World& world = engine::CurrentWorld();
    GameObject* root = world.CreateObject("PowerUpButton", &parent.GetTransform());
    auto& r = engine::RectOf(*root);
    // Anchor and pivot share the parent's bottom-right corner, so the offset below keeps the
    // button 30 units in from both edges.
    r.SetAnchors({1, 0}, {1, 0});
    r.SetPivot({1, 0});
    r.SetSize({96, 96});
    r.SetAnchoredPosition({-30, 30});
    auto* bg = root->AddComponent<engine::Image>();
    bg->SetColor(engine::Color(0.15f, 0.15f, 0.25f, 0.8f));
    GameObject* barObject = world.CreateObject("EnergyProgressBar", &root->GetTransform());
    auto& br = engine::RectOf(*barObject);
    br.Stretch();
    auto* bar = barObject->AddComponent<engine::Image>();
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Vertical;
    bar->SetColor(engine::Color(0.2f, 0.8f, 1, 0.85f));
    // The bar covers the whole button, so it is left out of hit testing and presses land on the
    // root's own image.
    bar->raycastTarget = false;
    auto* controller = root->AddComponent<PowerUpButtonController>();
    controller->energyProgressBar = bar;
    auto* button = root->AddComponent<ButtonController>();
    button->onClick.AddListener([controller] { controller->OnClick(); });
    controller->button = button;
    return controller;
}

void PowerUpButtonController::Start() {
    if (engine::Image* bar = energyProgressBar.Get()) bar->SetFillAmount(0);
    // The method is called by its name, which must match the one given in RegisterOps.
    InvokeRepeating("RunDown", kStep, kStep);
}

// Looked up on each use instead of being stored, so callers must handle null when there is no
// match or no own fighter.
CharacterControllerInMatch* PowerUpButtonController::GetCharacter() const {
    MatchContext* match = MatchContext::Current();
    return match ? match->OwnFighter() : nullptr;
}

void PowerUpButtonController::ShowEnergy() {
    CharacterControllerInMatch* f = GetCharacter();
    engine::Image* bar = energyProgressBar.Get();
    // With no fighter or data the bar keeps its last fill. Otherwise 30 energy out of 120 gives
    // 0.25.
    if (!f || !f->data || !bar) return;
    // No maximum: an empty bar rather than a division by zero.
    const int max = f->data->MaxEnergyToPowerUp;
    bar->SetFillAmount(max > 0 ? float(f->data->CurrentEnergy) / float(max) : 0.0f);
}

bool PowerUpButtonController::Pressable() const {
    ButtonController* b = button.Get();
    return b && b->Enabled();
}

void PowerUpButtonController::Set() {
    ShowEnergy();
    // Disabled whatever the energy is; in this class only EnergyIncreased enables it again.
    if (ButtonController* b = button.Get()) b->SetEnabled(false);
    isUsingPowerUp = false;
    animation = "No-Animation";
}

void PowerUpButtonController::EnergyIncreased() {
    ShowEnergy();
    CharacterControllerInMatch* f = GetCharacter();
    const bool full = f && f->data && f->data->CurrentEnergy >= f->data->MaxEnergyToPowerUp;
    animation = full ? "Highlight" : "Alert";
    if (ButtonController* b = button.Get()) b->SetEnabled(full);
}

void PowerUpButtonController::OnClick() {
    CharacterControllerInMatch* f = GetCharacter();
    if (!f || !f->data || f->data->CurrentEnergy < f->data->MaxEnergyToPowerUp) return;
    // Whether the power-up was accepted is read from the fighter's flag, which must go from false
    // to true across the call.
    const bool was = f->status.UsingPowerUp;
    f->PowerUp();
    // A refused power-up (a dead fighter, one already running) keeps the button lit and the energy.
    if (was || !f->status.UsingPowerUp) return;
    isUsingPowerUp = true;
    animation = "No-Animation";
    if (ButtonController* b = button.Get()) b->SetEnabled(false);
}

void PowerUpButtonController::RunDown() {
    if (!isUsingPowerUp) return;
    engine::Image* bar = energyProgressBar.Get();
    const int seconds = character::CharacterDataController::Instance()->baseData.PowerUpTime;
    // Also catches a power-up time of zero or less before the division below; the bar then empties
    // at once. This clears only the button's own flag and leaves the fighter's state alone.
    if (!bar || seconds <= 0 || bar->FillAmount() <= 0) {
        isUsingPowerUp = false;
        if (bar) bar->SetFillAmount(0);
        return;
    }
    // Each tick removes its share of a full bar: with a time of 8 seconds that is 0.1 / 8 =
    // 0.0125, so about 80 ticks empty it.
    bar->SetFillAmount(bar->FillAmount() - kStep / float(seconds));
}

}  // namespace game
