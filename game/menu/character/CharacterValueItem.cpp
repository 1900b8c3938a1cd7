/*
 * Draws one upgradeable stat and spends a character point on it when its button is clicked. The
 * panel calls Set with the stat's title, value, type and colour; the stored type is what a later
 * click upgrades. The click changes the character data and then has the whole panel redraw, so the
 * row never adjusts its own value text.
 */
#include "game/menu/character/CharacterValueItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/EffectController.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/character/CharacterPanelController.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {
// Read afresh on each call, so a check made at click time sees the points as they are then.
int Points() { return character::CharacterDataController::Instance()->dataOnServer.Points; }
}  // namespace

// A colorIndex outside colorsTitle, such as -1 or 4 with the template's four colours, leaves the
// current colours as they are.
void CharacterValueItem::Set(const std::string& titleTerm, float value, UpgradeableTypes t, int colorIndex) {
    auto& a = assignObjects;
    screens::SetText(a.txtTitle, screens::Term(titleTerm));
    screens::SetText(a.txtValue, screens::NumberText(value));
    if (colorIndex >= 0 && colorIndex < int(colorsTitle.size())) {
        if (auto* bg = a.imgBgTitle.Get()) bg->SetColor(colorsTitle[size_t(colorIndex)]);
        if (auto* v = a.txtValue.Get()) v->SetColor(colorsTitle[size_t(colorIndex)]);
    }
    type = t;
    // The button's state is a snapshot from this call. Other rows spend from the same points, so
    // each row needs a new Set after any upgrade.
    const bool on = Points() > 0;
    if (auto* b = a.upgradeButton.Get()) {
        b->Enable(on);
        if (auto* image = b->GetGameObject().GetComponent<engine::Image>())
            image->SetColor(on ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1));
    }
}

// Asks for both the drawn button state and the live points, since the button may still be enabled
// from an earlier Set.
bool CharacterValueItem::CanUpgrade() const {
    auto* b = assignObjects.upgradeButton.Get();
    return b && b->Enabled() && Points() > 0;
}

// The points are tested again here because the button may have been drawn before the last one was
// spent.
void CharacterValueItem::UpgradeButtonOnClick() {
    if (Points() <= 0) return;
    AudioController::Instance()->PlaySound("snd_upgraded");
    if (auto* menu = UIMenuController::Current())
        if (auto* effects = menu->assignObjects.showRoot.Character.EffectRoot.Get())
            // A lifetime, so repeated upgrades leave no effects behind.
            EffectController::CreateEffect("Eff_UpgradeCharacter", {0, 0, 0}, effects, 0.7f,
                                           CharacterPanelController::kEffectLifetime);
    // The data must change before the panel redraws, or the rows would show the old value and the
    // old number of points.
    character::CharacterDataController::Instance()->UpgradeValue(type);
    if (auto* panel = CharacterPanelController::Current()) panel->SetCharacterInfo();
}

void CharacterValueItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({460, 64});
        auto* row = root.AddComponent<CharacterValueItem>();
        row->colorsTitle = {engine::Color(0.9f, 0.3f, 0.3f, 1), engine::Color(0.4f, 0.6f, 0.95f, 1),
                            engine::Color(0.35f, 0.85f, 0.45f, 1), engine::Color(0.95f, 0.8f, 0.25f, 1)};
        engine::Image* bg = shop::AddImage(root, "BgTitle", {170, 54}, {-140, 0});
        row->assignObjects.imgBgTitle = bg;
        engine::Text* title = shop::AddText(*&bg->GetGameObject(), "Title", 22, {170, 54});
        title->raycastTarget = false;
        row->assignObjects.txtTitle = title;
        row->assignObjects.txtValue = shop::AddText(root, "Value", 26, {150, 54}, {40, 0});
        engine::GameObject* button = shop::UiObject(root, "UpgradeButton", {64, 54}, {180, 0});
        button->AddComponent<engine::Image>()->SetColor(engine::Color(1, 1, 1, 1));
        engine::Text* plus = shop::AddText(*button, "Text", 34, {64, 54});
        plus->SetText("+");
        plus->SetColor(engine::Color(0.1f, 0.4f, 0.15f, 1));
        plus->raycastTarget = false;
        auto* controller = button->AddComponent<ButtonController>();
        // The click is bound by name: the string has to match the one given in RegisterOps.
        controller->onClick.AddCall(&root, "UpgradeButtonOnClick");
        row->assignObjects.upgradeButton = controller;
    });
}

}  // namespace game::menu
