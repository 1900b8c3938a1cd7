#include "game/battle/ListPlayerInGameMatchItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterSkinDataController.h"

namespace game {

using engine::GameObject;

namespace {

constexpr const char* kRankSprites[] = {"rank_1_icon", "rank_2_icon"};

GameObject* Child(GameObject& parent, const char* name, engine::Vec2 anchorX, float width) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetAnchors({anchorX.x, 0}, {anchorX.y, 1});
    r.SetPivot({0.5f, 0.5f});
    r.SetSize({width, 0});
    r.SetAnchoredPosition({0, 0});
    return go;
}

engine::Text* Label(GameObject& go, engine::TextAnchor align) {
    auto* t = go.AddComponent<engine::Text>();
    t->fontSize = 18;
    t->alignment = align;
    t->richText = false;
    t->raycastTarget = false;
    return t;
}

void RowTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSize({0, ListPlayerInGameMatchItem::kRowHeight});
    root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.35f));
    auto* row = root.AddComponent<ListPlayerInGameMatchItem>();

    GameObject* icon = Child(root, "CharacterIcon", {0, 0}, 28);
    engine::RectOf(*icon).SetAnchoredPosition({16, 0});
    row->imgcharacterIcon = icon->AddComponent<engine::Image>();
    GameObject* leftRank = Child(root, "AchievementRankLeftIcon", {0, 0}, 24);
    engine::RectOf(*leftRank).SetAnchoredPosition({44, 0});
    row->achievementRankLeftIcon = leftRank->AddComponent<engine::Image>();
    GameObject* rightRank = Child(root, "AchievementRankRightIcon", {1, 1}, 24);
    engine::RectOf(*rightRank).SetAnchoredPosition({-44, 0});
    row->achievementRankRightIcon = rightRank->AddComponent<engine::Image>();
    GameObject* nameLeft = Child(root, "TxtCharacterNameLeft", {0, 1}, -120);
    engine::RectOf(*nameLeft).SetAnchoredPosition({0, 0});
    row->txtCharacterNameLeft = Label(*nameLeft, engine::TextAnchor::MiddleLeft);
    GameObject* nameRight = Child(root, "TxtCharacterNameRight", {0, 1}, -120);
    row->txtCharacterNameRight = Label(*nameRight, engine::TextAnchor::MiddleRight);
    GameObject* kills = Child(root, "TxtKilledCount", {1, 1}, 36);
    engine::RectOf(*kills).SetAnchoredPosition({-18, 0});
    row->txtKilledCount = Label(*kills, engine::TextAnchor::MiddleCenter);
    GameObject* rank = Child(root, "RankRoot", {1, 1}, 24);
    engine::RectOf(*rank).SetAnchoredPosition({-70, 0});
    row->rankRoot = rank;
    row->rankIcon = rank->AddComponent<engine::Image>();
    rank->SetActive(false);
}

}  // namespace

void ListPlayerInGameMatchItem::RegisterOps(engine::OpRegistrar<ListPlayerInGameMatchItem>& ops) {
    ops.Add("SetInfo", &ListPlayerInGameMatchItem::SetInfo);
}

void ListPlayerInGameMatchItem::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, RowTemplate);
}

void ListPlayerInGameMatchItem::Set(const std::string& id, MatchController::PlayerRole role, int rowSide) {
    playerID = id;
    playerRole = role;
    side = rowSide;
    MatchController* match = MatchController::Instance();
    CharacterControllerInMatch* fighter = match ? match->GetPlayerById(playerID) : nullptr;
    if (!fighter || !fighter->data) return;
    const auto& record = *fighter->data;
    if (engine::Image* icon = imgcharacterIcon.Get()) {
        auto* skins = character::CharacterSkinDataController::Instance();
        icon->SetSprite((skins ? skins->CheckFirstCharacterID(record.CharacterSkinID) : record.CharacterSkinID) + "_Icon");
    }
    const bool left = side == 1;
    engine::Text* shown = left ? txtCharacterNameLeft.Get() : txtCharacterNameRight.Get();
    engine::Text* hidden = left ? txtCharacterNameRight.Get() : txtCharacterNameLeft.Get();
    if (hidden) hidden->GetGameObject().SetActive(false);
    if (shown) {
        shown->GetGameObject().SetActive(true);
        shown->SetText(record.Name);
        shown->SetColor(MatchController::PlayerRoleColors(role));
    }
    engine::Image* rankShown = left ? achievementRankLeftIcon.Get() : achievementRankRightIcon.Get();
    engine::Image* rankHidden = left ? achievementRankRightIcon.Get() : achievementRankLeftIcon.Get();
    if (rankHidden) rankHidden->GetGameObject().SetActive(false);
    if (rankShown) {
        rankShown->GetGameObject().SetActive(true);
        rankShown->SetSprite("achievement_rank_" + std::to_string(record.AchievementRank) + "_icon");
    }
    SetInfo();
}

void ListPlayerInGameMatchItem::SetInfo() {
    MatchController* match = MatchController::Instance();
    CharacterControllerInMatch* fighter = match ? match->GetPlayerById(playerID) : nullptr;
    // A fighter that has left keeps its last line until the rows are rebuilt.
    if (!fighter || !fighter->data) return;
    const int kills = fighter->data->Stats ? fighter->data->Stats->Kills : 0;
    const int place = match->GetPlayerRank(playerID, true);
    if (GameObject* badge = rankRoot.Get()) {
        const bool show = kills > 0 && (place == 1 || place == 2);
        badge->SetActive(show);
        if (show)
            if (engine::Image* img = rankIcon.Get()) img->SetSprite(kRankSprites[place - 1]);
    }
    if (engine::Text* t = txtKilledCount.Get()) t->SetText(std::to_string(kills));
}

}  // namespace game
