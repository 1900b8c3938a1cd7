/*
 * Builds a result row and switches it between a fighter's line and an empty place. Set works from
 * a record handed in by the caller, so the row can be filled without looking a fighter up; the
 * match is asked just for the place. Set and SetNoPlayer are opposites: each shows its own part,
 * hides the other and sets the background's opacity, so a row can change from one to the other.
 */
#include "game/battle/ListPlayerInMatchOverItem.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/character/CharacterSkinDataController.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;

namespace {

// Indexed by place - 1; Set checks for 1 or 2 first.
constexpr const char* kRankSprites[] = {"rank_1_icon", "rank_2_icon"};

constexpr float kRowWidth = 260;

// A part of the row from `x` (from the row's left edge) over `width`.
GameObject* Part(GameObject& parent, const char* name, float x, float width) {
    return ui::Box(parent, name, {0, 0.5f}, {0, 0.5f}, {width, ListPlayerInMatchOverItem::kRowHeight - 6}, {x, 0});
}

engine::Text* Label(GameObject& go, engine::TextAnchor align) { return ui::Label(go, 18, align); }

// The root carries the background, while the fighter's parts hang under MainRoot and the empty
// text beside it. Switching MainRoot off thus hides icons, name, kills and badge at once.
void RowTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetSize({kRowWidth, ListPlayerInMatchOverItem::kRowHeight - 4});
    auto* row = root.AddComponent<ListPlayerInMatchOverItem>();
    row->bg = root.AddComponent<engine::Image>();
    row->bg->SetColor(engine::Color(0.1f, 0.12f, 0.2f, 1));
    row->bg->raycastTarget = false;

    GameObject* empty = Part(root, "NoPlayer", 10, 240);
    row->noPlayer = Label(*empty, engine::TextAnchor::MiddleCenter);
    // The empty text comes from the localization term, so Set and SetNoPlayer never write it and
    // just show or hide it.
    empty->AddComponent<platform::Localize>()->SetTerm("No Player");

    GameObject* main = Part(root, "MainRoot", 0, kRowWidth);
    row->mainRoot = main;
    row->characterIcon = Part(*main, "CharacterIcon", 2, 28)->AddComponent<engine::Image>();
    row->achievementRankIcon = Part(*main, "AchievementRankIcon", 34, 22)->AddComponent<engine::Image>();
    row->countryIcon = Part(*main, "CountryIcon", 60, 26)->AddComponent<engine::Image>();
    GameObject* name = Part(*main, "PlayerName", 92, 110);
    row->playerName = Label(*name, engine::TextAnchor::MiddleLeft);
    GameObject* kills = Part(*main, "KillCount", 222, 36);
    row->killCount = Label(*kills, engine::TextAnchor::MiddleCenter);
    GameObject* rank = Part(*main, "RankRoot", 198, 22);
    row->rankRoot = rank;
    row->rankIcon = rank->AddComponent<engine::Image>();
    rank->SetActive(false);
}

}  // namespace

void ListPlayerInMatchOverItem::RegisterOps(engine::OpRegistrar<ListPlayerInMatchOverItem>&) {}

void ListPlayerInMatchOverItem::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, RowTemplate);
}

void ListPlayerInMatchOverItem::Set(const character::CharacterDataController::CharacterDataInMatch& record,
                                    MatchController::PlayerRole role) {
    // The record is kept in the row together with the filled flag, so code holding the row can
    // tell whose line it is.
    characterData = record;
    filled = true;
    const int kills = record.Stats ? record.Stats->Kills : 0;
    MatchController* match = MatchController::Instance();
    // Without a match, or with a record whose ID is not in its list, the place is 0 and the badge
    // stays hidden.
    const int place = match ? match->GetPlayerRank(record.ID, true) : 0;
    if (GameObject* badge = rankRoot.Get()) {
        const bool show = kills > 0 && (place == 1 || place == 2);
        badge->SetActive(show);
        if (show)
            if (engine::Image* img = rankIcon.Get()) img->SetSprite(kRankSprites[place - 1]);
    }
    if (engine::Image* icon = characterIcon.Get()) {
        auto* skins = character::CharacterSkinDataController::Instance();
        icon->SetSprite((skins ? skins->CheckFirstCharacterID(record.CharacterSkinID) : record.CharacterSkinID) + "_Icon");
    }
    if (engine::Text* t = playerName.Get()) {
        t->SetText(record.Name);
        t->SetColor(MatchController::PlayerRoleColors(role));
    }
    if (engine::Text* t = killCount.Get()) t->SetText(std::to_string(kills));
    if (engine::Text* t = noPlayer.Get()) t->GetGameObject().SetActive(false);
    if (GameObject* m = mainRoot.Get()) m->SetActive(true);
    // Replaces the full opacity from the template with 150/255, about 0.59; an empty place gets
    // 60/255, about 0.24.
    if (engine::Image* b = bg.Get()) b->SetAlpha(kFilledAlpha);
    if (engine::Image* img = achievementRankIcon.Get())
        img->SetSprite("achievement_rank_" + std::to_string(record.AchievementRank) + "_icon");
    // No country finds no flag: the image stays without a picture.
    if (engine::Image* img = countryIcon.Get(); img && !record.CountryCode.empty()) {
        std::string code = record.CountryCode;
        // Flag sprites are asked for in lower case, so "US" becomes "us". The unsigned char
        // parameter matters: tolower is undefined for negative char values.
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        img->SetSprite(code);
    }
}

void ListPlayerInMatchOverItem::SetNoPlayer() {
    // characterData keeps the former record here, so filled must be checked before it is read.
    filled = false;
    if (GameObject* m = mainRoot.Get()) m->SetActive(false);
    if (engine::Text* t = noPlayer.Get()) t->GetGameObject().SetActive(true);
    if (engine::Image* b = bg.Get()) b->SetAlpha(kEmptyAlpha);
}

}  // namespace game
