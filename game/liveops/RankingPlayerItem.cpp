#include "game/liveops/RankingPlayerItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/liveops/LiveOpsUi.h"

namespace game::liveops {

namespace {

// The flag sprite of a country code: two letters only, so a profile never names another picture.
std::string FlagSprite(const std::string& code) {
    if (code.size() != 2) return {};
    std::string out;
    for (char c : code) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return {};
        out += c;
    }
    return out;
}

}  // namespace

void RankingPlayerItem::Set(const RankingDataController::PublisherData& row,
                            RankingDataController::RankingType rankingType) {
    data = row;
    // Every row holds its board's statistic in `Kills` (a score on "TotalScores"); the published
    // "Scores" may be missing or stale, and the made-up rows of players who never published
    // have none, so the board's own value is what a row shows.
    (void)rankingType;
    const int value = row.Kills;
    ui::SetText(assignObjects.rankIndex.Get(), value >= 1 ? "#" + std::to_string(row.RankPosition) : "N/A");
    ui::SetText(assignObjects.value.Get(), std::to_string(value));
    ui::SetText(assignObjects.playerName.Get(), row.DisplayName);
    ui::SetText(assignObjects.level.Get(), std::to_string(row.Level));
    if (auto* img = assignObjects.achievementRank.Get())
        img->SetSprite("achievement_rank_" + std::to_string(row.AchievementRank) + "_icon");
    if (auto* img = assignObjects.country.Get()) {
        const std::string flag = FlagSprite(row.CountryCode);
        img->GetGameObject().SetActive(!flag.empty());
        if (!flag.empty()) img->SetSprite(flag);
    }
}

void RankingPlayerItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({680, 44});
        auto* item = root.AddComponent<RankingPlayerItem>();
        auto& a = item->assignObjects;
        engine::Image* bg = ui::Picture(root, "BG", {680, 44}, {0, 0}, {0.72f, 0.77f, 0.88f, 1});
        engine::RectOf(bg->GetGameObject()).Stretch();
        const engine::Color ink(0.1f, 0.1f, 0.16f, 1);
        a.rankIndex = ui::Label(root, "RankIndex", 22, {90, 40}, {-290, 0});
        a.country = ui::Picture(root, "Country", {36, 24}, {-220, 0});
        a.playerName = ui::Label(root, "PlayerName", 22, {260, 40}, {-60, 0});
        // Names are other players' texts: shown as typed, never as mark-up.
        a.playerName->richText = false;
        a.achievementRank = ui::Picture(root, "AchievementRank", {36, 36}, {120, 0});
        a.level = ui::Label(root, "Level", 22, {80, 40}, {190, 0});
        a.value = ui::Label(root, "Value", 22, {120, 40}, {290, 0});
        for (engine::Text* t : {a.rankIndex.Get(), a.playerName.Get(), a.level.Get(), a.value.Get()})
            t->SetColor(ink);
    });
}

}  // namespace game::liveops
