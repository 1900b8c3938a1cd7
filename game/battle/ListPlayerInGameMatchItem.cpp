/*
 * Builds a score board row and fills it from a fighter found by ID in the current match. Set
 * chooses the left or right layout and writes what stays fixed, such as icon, name and achievement
 * rank, then calls SetInfo for kills and badge. Later refreshes need SetInfo only. Both look the
 * fighter up again through MatchController and leave the row as it is when there is none.
 */
#include "game/battle/ListPlayerInGameMatchItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterSkinDataController.h"

namespace game {

using engine::GameObject;

namespace {

// Indexed by place - 1, so a place must be checked to be 1 or 2 before it is used here.
constexpr const char* kRankSprites[] = {"rank_1_icon", "rank_2_icon"};

constexpr float kRowWidth = 260;

// A part of the row from `x` (from the row's left edge) over `width`.
GameObject* Child(GameObject& parent, const char* name, float x, float width) {
    return ui::Box(parent, name, {0, 0.5f}, {0, 0.5f}, {width, ListPlayerInGameMatchItem::kRowHeight - 2}, {x, 0});
}

engine::Text* Label(GameObject& go, engine::TextAnchor align) { return ui::Label(go, 18, align); }

// The name and rank parts of the two layouts share space: the left name covers 58 to 188, the
// right one 34 to 164 with its rank icon at 170. Set therefore hides one pair. The badge (196 to
// 220) and the kills (222 to 258) serve both layouts.
void RowTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetSize({kRowWidth, ListPlayerInGameMatchItem::kRowHeight - 2});
    root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.35f));
    auto* row = root.AddComponent<ListPlayerInGameMatchItem>();

    // Left layout: icon, rank, name ... badge, kills. The right layout mirrors the name and rank.
    row->imgcharacterIcon = Child(root, "CharacterIcon", 2, 26)->AddComponent<engine::Image>();
    row->achievementRankLeftIcon = Child(root, "AchievementRankLeftIcon", 32, 22)->AddComponent<engine::Image>();
    row->achievementRankRightIcon = Child(root, "AchievementRankRightIcon", 170, 22)->AddComponent<engine::Image>();
    row->txtCharacterNameLeft = Label(*Child(root, "TxtCharacterNameLeft", 58, 130), engine::TextAnchor::MiddleLeft);
    row->txtCharacterNameRight = Label(*Child(root, "TxtCharacterNameRight", 34, 130), engine::TextAnchor::MiddleRight);
    row->txtKilledCount = Label(*Child(root, "TxtKilledCount", 222, 36), engine::TextAnchor::MiddleCenter);
    GameObject* rank = Child(root, "RankRoot", 196, 24);
    row->rankRoot = rank;
    row->rankIcon = rank->AddComponent<engine::Image>();
    // The badge starts hidden, and SetInfo shows it once the fighter has earned a place.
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
    // ID, role and side are stored before the lookup, so SetInfo can still find the fighter later
    // if it is not listed yet.
    playerID = id;
    playerRole = role;
    side = rowSide;
    MatchController* match = MatchController::Instance();
    CharacterControllerInMatch* fighter = match ? match->GetPlayerById(playerID) : nullptr;
    if (!fighter || !fighter->data) return;
    const auto& record = *fighter->data;
    if (engine::Image* icon = imgcharacterIcon.Get()) {
        auto* skins = character::CharacterSkinDataController::Instance();
        // Without the skin controller the skin ID itself names the icon, with "_Icon" added.
        icon->SetSprite((skins ? skins->CheckFirstCharacterID(record.CharacterSkinID) : record.CharacterSkinID) + "_Icon");
    }
    const bool left = side == 1;
    engine::Text* shown = left ? txtCharacterNameLeft.Get() : txtCharacterNameRight.Get();
    engine::Text* hidden = left ? txtCharacterNameRight.Get() : txtCharacterNameLeft.Get();
    if (hidden) hidden->GetGameObject().SetActive(false);
    if (shown) {
        // Switched on explicitly, because an earlier Set with the other side may have hidden this
        // label.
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
    // The match cannot be null here, since the fighter was found through it. With the rank
    // condition on, the place is 0, 1 or 2, and 2 needs at least six listed fighters.
    const int place = match->GetPlayerRank(playerID, true);
    if (GameObject* badge = rankRoot.Get()) {
        // A fighter with no kills shows no badge, wherever it stands in the list.
        const bool show = kills > 0 && (place == 1 || place == 2);
        badge->SetActive(show);
        if (show)
            if (engine::Image* img = rankIcon.Get()) img->SetSprite(kRankSprites[place - 1]);
    }
    if (engine::Text* t = txtKilledCount.Get()) t->SetText(std::to_string(kills));
}

}  // namespace game
