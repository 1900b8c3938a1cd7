/*
 * Builds a fighter's panel as a template and refreshes it from that fighter's match record. The
 * template's builder creates the children and keeps Refs to them in assignObjects. Set then binds
 * the panel to an ID, fills in the icon and name, and ends in SetInfo, which updates the parts
 * that change during play. Both find the record through the zombie match director on each call and
 * change nothing on screen when there is none.
 */
#include "game/zombie/PlayerInfoInZombieMatch.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/zombie/ZombieMatchController.h"

namespace game::zombie {

using engine::GameObject;

namespace {

// Anchored to the parent's top-left corner, so offsets go down with a negative y.
GameObject* Part(GameObject& parent, const char* name, engine::Vec2 at, engine::Vec2 size) {
    return ui::Box(parent, name, {0, 1}, {0, 1}, size, at);
}

engine::Text* Label(GameObject& go, int size, engine::TextAnchor align) { return ui::Label(go, size, align); }

// Null without a director, for an unknown ID, or for a fighter without data. The record belongs to
// the fighter, so callers use the pointer at once and don't store it.
const character::CharacterDataController::CharacterDataInMatch* RecordOf(const std::string& id) {
    ZombieMatchController* director = ZombieMatchController::Instance();
    CharacterControllerInMatch* f = director ? director->GetPlayerByID(id) : nullptr;
    return f ? f->data : nullptr;
}

}  // namespace

void PlayerInfoInZombieMatch::RegisterOps(engine::OpRegistrar<PlayerInfoInZombieMatch>&) {}

void PlayerInfoInZombieMatch::RegisterTemplate(engine::Resources& resources, const char* name) {
    resources.RegisterTemplate(name, [](GameObject& root) {
        auto& rect = engine::RectOf(root);
        rect.SetAnchors({0, 1}, {0, 1});
        rect.SetPivot({0, 1});
        rect.SetSize({230, kHeight - 4});
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.45f));
        auto* panel = root.AddComponent<PlayerInfoInZombieMatch>();
        AssignObjects& a = panel->assignObjects;
        a.playerIcon = Part(root, "PlayerIcon", {3, -3}, {44, 44})->AddComponent<engine::Image>();
        // Same place and size as the icon, so the translucent red lies over it. SetInfo shows it
        // once health is at or below zero.
        a.dead = Part(root, "Dead", {3, -3}, {44, 44})->AddComponent<engine::Image>();
        a.dead->SetColor(engine::Color(0.8f, 0.1f, 0.1f, 0.7f));
        a.dead->GetGameObject().SetActive(false);
        a.playerName = Label(*Part(root, "PlayerName", {52, -2}, {120, 22}), 16, engine::TextAnchor::MiddleLeft);
        a.playerScore = Label(*Part(root, "PlayerScore", {172, -2}, {54, 22}), 16, engine::TextAnchor::MiddleRight);
        GameObject* back = Part(root, "HealthBarBackground", {52, -30}, {150, 12});
        back->AddComponent<engine::Image>()->SetColor(engine::Color(0.15f, 0.15f, 0.15f, 1));
        GameObject* fill = Part(*back, "HealthBar", {0, 0}, {150, 12});
        a.healthBar = fill->AddComponent<engine::Image>();
        a.healthBar->type = engine::Image::Type::Filled;
        a.healthBar->SetColor(engine::Color(0.3f, 0.85f, 0.3f, 1));
        a.rank = Part(root, "Rank", {206, -26}, {22, 22})->AddComponent<engine::Image>();
        a.rank->GetGameObject().SetActive(false);
    });
}

void PlayerInfoInZombieMatch::Set(const std::string& id) {
    // Stored before the lookup, so a later SetInfo can still find the fighter if it is not there
    // yet; the icon and name would need another Set.
    playerID = id;
    const auto* record = RecordOf(id);
    if (!record) return;
    if (engine::Image* icon = assignObjects.playerIcon.Get()) {
        auto* skins = character::CharacterSkinDataController::Instance();
        icon->SetSprite(skins->CheckFirstCharacterID(record->CharacterSkinID) + "_Icon");
    }
    if (engine::Text* t = assignObjects.playerName.Get()) t->SetText(record->Name);
    SetInfo();
}

void PlayerInfoInZombieMatch::SetInfo() {
    const auto* record = RecordOf(playerID);
    if (!record) return;
    // A maximum of zero would divide by zero, so the bar then keeps its last fill.
    if (engine::Image* bar = assignObjects.healthBar.Get(); bar && record->MaxHealth > 0)
        bar->SetFillAmount(record->CurrentHealth / record->MaxHealth);
    // A fighter without stats counts as score 0, which also hides the badge below.
    const int score = record->Stats ? record->Stats->Score : 0;
    if (engine::Text* t = assignObjects.playerScore.Get()) t->SetText(std::to_string(score));
    if (engine::Image* d = assignObjects.dead.Get()) d->GetGameObject().SetActive(record->CurrentHealth <= 0);
    if (engine::Image* r = assignObjects.rank.Get()) {
        ZombieMatchController* director = ZombieMatchController::Instance();
        const int place = record->RankPosition;
        // Places count from 1, so place 2 takes rankSprites[1]. Testing for 1 or 2 first means the
        // casts to size_t never see a zero or negative place.
        const bool show = score > 0 && (place == 1 || place == 2) && director &&
                          size_t(place) <= director->rankSprites.size();
        r->GetGameObject().SetActive(show);
        if (show) r->SetSprite(director->rankSprites[size_t(place - 1)]);
    }
}

}  // namespace game::zombie
