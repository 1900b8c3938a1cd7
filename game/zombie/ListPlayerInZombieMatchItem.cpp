/*
 * Builds the rows of the zombie level's player list and fills them. FillList creates a row for
 * each fighter that has a record, in the director's order, then adds empty rows up to kRows. A row
 * shows either its main part or its "no player" label: Set and SetNoPlayer switch between them.
 * Set stores the record in the row before SetInfo reads the score and place from it, so SetInfo
 * has meaning only after Set.
 */
#include "game/zombie/ListPlayerInZombieMatchItem.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "platform/i18n/Localization.h"

namespace game::zombie {

using engine::GameObject;

namespace {

// The parts below are laid out by hand within this width: the last, the score, starts at 248 and
// is 48 wide, so it ends at 296. Widening one part means moving those after it.
constexpr float kRowWidth = 300;

// A part of the row from `x` (from the row's left edge) over `width`.
GameObject* Part(GameObject& parent, const char* name, float x, float width) {
    return ui::Box(parent, name, {0, 0.5f}, {0, 0.5f}, {width, ListPlayerInZombieMatchItem::kRowHeight - 6}, {x, 0});
}

engine::Text* Label(GameObject& go, engine::TextAnchor align) { return ui::Label(go, 18, align); }

void RowTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    // Anchor and pivot are both at the top centre, so an anchored y of 0 puts the row at the top
    // of the list and a negative y moves it down, as FillList expects.
    rect.SetAnchors({0.5f, 1}, {0.5f, 1});
    rect.SetPivot({0.5f, 1});
    // FillList places rows kRowHeight apart, so a row 4 lower than that leaves a gap of 4 between
    // neighbours.
    rect.SetSize({kRowWidth, ListPlayerInZombieMatchItem::kRowHeight - 4});
    auto* row = root.AddComponent<ListPlayerInZombieMatchItem>();
    row->bg = root.AddComponent<engine::Image>();
    row->bg->SetColor(engine::Color(0.1f, 0.12f, 0.2f, 0.8f));
    row->bg->raycastTarget = false;

    GameObject* empty = Part(root, "NoPlayer", 10, kRowWidth - 20);
    row->noPlayer = Label(*empty, engine::TextAnchor::MiddleCenter);
    empty->AddComponent<platform::Localize>()->SetTerm("No Player");
    empty->SetActive(false);

    // Everything about a player hangs under this one object, so a single SetActive shows or hides
    // it all.
    GameObject* main = Part(root, "MainRoot", 0, kRowWidth);
    row->mainRoot = main;
    row->characterIcon = Part(*main, "CharacterIcon", 2, 30)->AddComponent<engine::Image>();
    row->achievementRankIcon = Part(*main, "AchievementRankIcon", 36, 24)->AddComponent<engine::Image>();
    row->countryIcon = Part(*main, "CountryIcon", 64, 28)->AddComponent<engine::Image>();
    row->playerName = Label(*Part(*main, "PlayerName", 98, 120), engine::TextAnchor::MiddleLeft);
    GameObject* rank = Part(*main, "RankRoot", 222, 24);
    row->rankRoot = rank;
    row->rankIcon = rank->AddComponent<engine::Image>();
    rank->SetActive(false);
    row->score = Label(*Part(*main, "Score", 248, 48), engine::TextAnchor::MiddleRight);
}

}  // namespace

void ListPlayerInZombieMatchItem::RegisterOps(engine::OpRegistrar<ListPlayerInZombieMatchItem>&) {}

void ListPlayerInZombieMatchItem::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, RowTemplate);
}

// Rows already under `list` are neither removed nor counted: filling the same list twice lays new
// rows over the old ones. Without a director there are no fighters and all the rows are empty.
void ListPlayerInZombieMatchItem::FillList(GameObject& list) {
    engine::World& world = engine::CurrentWorld();
    ZombieMatchController* director = ZombieMatchController::Instance();
    // The director's list as it is now: the rows ask for places without reordering it.
    std::vector<CharacterControllerInMatch*> fighters;
    if (director) fighters = director->Players();
    const std::string ownID = character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID;
    int rows = 0;
    auto add = [&]() -> ListPlayerInZombieMatchItem* {
        GameObject* go = world.GetResources().Instantiate(kTemplate, &list.GetTransform());
        if (!go) return nullptr;
        // `rows` goes up only once a row exists, so a failed one leaves no hole. The first row is
        // at 0, the second at -kRowHeight, the third at -2 * kRowHeight.
        engine::RectOf(*go).SetAnchoredPosition({0, -kRowHeight * float(rows++)});
        return go->GetComponent<ListPlayerInZombieMatchItem>();
    };
    for (size_t i = 0; i < fighters.size(); ++i) {
        // Position comes from `rows` and not from `i`, so skipping a fighter without a record
        // leaves no gap in the list.
        if (!fighters[i]->data) continue;
        const auto role = fighters[i]->data->ID == ownID ? MatchController::PlayerRole::Me
                                                          : MatchController::PlayerRole::Teammate;
        if (ListPlayerInZombieMatchItem* row = add()) row->Set(*fighters[i]->data, role, int(i) + 1);
    }
    // More fighters than kRows still get a row each; the number only sets how far to pad. The
    // break is needed because `rows` does not grow when a row cannot be created, and the loop
    // would never end.
    while (rows < kRows)
        if (ListPlayerInZombieMatchItem* row = add()) row->SetNoPlayer();
        else break;
}

void ListPlayerInZombieMatchItem::Set(const character::CharacterDataController::CharacterDataInMatch& record,
                                      MatchController::PlayerRole role, int) {
    characterData = record;
    filled = true;
    if (engine::Image* icon = characterIcon.Get()) {
        auto* skins = character::CharacterSkinDataController::Instance();
        icon->SetSprite(skins->CheckFirstCharacterID(record.CharacterSkinID) + "_Icon");
    }
    if (engine::Text* t = playerName.Get()) {
        t->SetText(record.Name);
        t->SetColor(MatchController::PlayerRoleColors(role));
    }
    if (engine::Text* t = noPlayer.Get()) t->GetGameObject().SetActive(false);
    if (GameObject* m = mainRoot.Get()) m->SetActive(true);
    if (engine::Image* img = achievementRankIcon.Get())
        img->SetSprite("achievement_rank_" + std::to_string(record.AchievementRank) + "_icon");
    // No country finds no flag: the image stays without a picture.
    if (engine::Image* img = countryIcon.Get(); img && !record.CountryCode.empty()) {
        std::string code = record.CountryCode;
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        img->SetSprite(code);
    }
    SetInfo();
}

// Touches only the score and the badge, so it can be called again when points change without
// repeating the rest of Set. A record without statistics shows 0.
void ListPlayerInZombieMatchItem::SetInfo() {
    const int points = characterData.Stats ? characterData.Stats->Score : 0;
    if (engine::Text* t = score.Get()) t->SetText(std::to_string(points));
    ZombieMatchController* director = ZombieMatchController::Instance();
    const int place = director ? director->GetPlayerRank(characterData.ID) : 0;
    if (GameObject* badge = rankRoot.Get()) {
        // Only the first two places get a badge, and only with points: first place with 0 points
        // shows none, and neither does third place with 50. Without a director the place is 0,
        // which hides it too.
        const bool show = points > 0 && (place == 1 || place == 2);
        badge->SetActive(show);
        if (show)
            if (engine::Image* img = rankIcon.Get()) img->SetSprite("rank_" + std::to_string(place) + "_icon");
    }
}

// The old record stays in characterData, so `filled` is what tells whether the row stands for a
// player.
void ListPlayerInZombieMatchItem::SetNoPlayer() {
    filled = false;
    if (GameObject* m = mainRoot.Get()) m->SetActive(false);
    if (engine::Text* t = noPlayer.Get()) t->GetGameObject().SetActive(true);
    if (engine::Image* b = bg.Get()) b->SetAlpha(kEmptyAlpha);
}

}  // namespace game::zombie
