// The battle match on the embedded backend: set-up, clock, bots, drops and the match end,
// played offline from loading the map; and the spawn sampling on a supplied node list.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchEventsLog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/battle/UIMatchController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/rewards/RewardDataController.h"
#include "support/GameFixture.h"

using namespace game;
using GameMode = MatchController::GameMode;

namespace {

// The first JSON object anywhere in `j` whose "ID" is `id`.
const nlohmann::json* EntryWithID(const nlohmann::json& j, const std::string& id) {
    // An object is tested itself before its members are searched, depth first. The result points
    // into `j`, which must outlive it; a plain value such as a number gives null.
    if (j.is_object()) {
        if (auto it = j.find("ID"); it != j.end() && it->is_string() && *it == id) return &j;
        for (const auto& [k, v] : j.items())
            if (const nlohmann::json* found = EntryWithID(v, id)) return found;
    } else if (j.is_array()) {
        for (const auto& v : j)
            if (const nlohmann::json* found = EntryWithID(v, id)) return found;
    }
    return nullptr;
}

int StoredProgress(vtest::GameWorld& w, const std::string& key, const std::string& id) {
    // Kept in a local because the entry found below points into it.
    const nlohmann::json stored = w.StoredJson(key);
    const nlohmann::json* e = EntryWithID(stored, id);
    // -1 tells a missing entry or field from a stored progress of 0.
    return e && e->contains("ProgressValue") ? (*e)["ProgressValue"].get<int>() : -1;
}

// Counts 0 for a fighter that is null or has no record yet, so it can be called before the own
// fighter exists.
int Kills(CharacterControllerInMatch* f) { return f && f->data && f->data->Stats ? f->data->Stats->Kills : 0; }

}  // namespace

TEST(MatchSpawnPoints, TheLastNodeAndEverySixtiethBeforeIt) {
    struct Case {
        int nodes;
        std::vector<int> picked;
    };
    // With 125 nodes the last index is 124, then 64 and 4, and the next step would fall below 0.
    // 60 nodes give just index 59, while one more node gives 60 and 0.
    const Case cases[] = {{0, {}}, {1, {0}}, {60, {59}}, {61, {60, 0}}, {121, {120, 60, 0}}, {125, {124, 64, 4}}};
    for (const Case& c : cases) {
        std::vector<engine::Vec3> nodes;
        // The index is stored as x, so the picked positions read back as indices.
        for (int i = 0; i < c.nodes; ++i) nodes.push_back({float(i), 0, 0});
        std::vector<int> got;
        for (const auto& p : MatchController::PickSpawnPoints(nodes)) got.push_back(int(p.x));
        EXPECT_EQ(got, c.picked) << c.nodes << " nodes";
    }
}

// Shared by the tests run once per mode and by one plain TEST_F, so these helpers must not call
// GetParam(), which has a value only in the parameterised tests.
class BattleMatch : public ::testing::TestWithParam<GameMode> {
protected:
    vtest::SignedInGame s;

    // Puts the match table in place before MatchDataController reads it, then loads the player's
    // data. The tests call this before they load the map, because the match charges energy and
    // counts quests on that data.
    void LoadPlayer() {
        auto use = s.Use();
        // The numbers are what the tests count on: a bot range of [3,4] opens with three bots, 75
        // s is the whole clock, and entering costs 5 energy.
        vtest::GameWorld::SetTitleData("MatchBaseData_2.0", R"({"listMap":[{"ID":"Random","Name":"Random"},{"ID":"Map_City","Name":"City"}],
            "listGameMode":[{"ID":"Random","Name":"Random"},{"ID":"FreeKilling","Name":"FreeKilling"},{"ID":"TeamDeathmatch","Name":"TeamDeathmatch"}],
            "MaxTime":75,"MaxPlayers":10,"InitAIAmount":[3,4],"AllowInitAIDruringMatch":true,"ItemSpawnTime":[4,5],"EnergyRequire":5})");
        StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 10:00:00");
        s.LoadRewardOwners();
        s.Load([](auto ok, auto fail) { economy::EnergyDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { liveops::AchievementDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { liveops::DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { MatchDataController::Instance()->GetAndSetData(ok, fail); });
        s.Settle();
    }
    MatchController* Match() { return MatchController::Instance(); }
    // Null before the map has loaded and also during the countdown, which the tests use to tell
    // when the player comes in.
    CharacterControllerInMatch* Own() { return Match() ? Match()->characterController.Get() : nullptr; }
};

TEST_P(BattleMatch, PlaysOfflineWithBotsFromTheMapToMatchOver) {
    const GameMode mode = GetParam();
    LoadPlayer();
    auto use = s.Use();
    // Copied before the map loads, as the entry charge is taken by the first step on the map.
    const int energyBefore = economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies;
    rewards::RewardDataController::Instance()->currentRewardInMatch.GoldEarned = 99;  // an earlier match's
    // These are set before the scene loads, so the match finds the mode and the bot settings when
    // it starts.
    auto& statics = MatchController::S();
    statics.currentGameMode = mode;
    statics.useAI = true;
    statics.isCreateAIFromStartMatch = true;
    s.tw->Scenes().Load("Map_City");
    s.tw.Step();
    ASSERT_NE(Match(), nullptr);
    EXPECT_EQ(MatchContext::GetStatus(), MatchContext::Status::Ready);
    EXPECT_EQ(rewards::RewardDataController::Instance()->currentRewardInMatch.GoldEarned, 0);
    EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, energyBefore - 5);

    // Three opening bots stand before the countdown; the own fighter comes after it.
    ASSERT_TRUE(s.tw.RunUntil([&] { return Match()->readyCountdown == "3"; }, 300)) << "no countdown";
    // The half-open range [3,4] leaves 3 as the only draw.
    EXPECT_EQ(Match()->ListPlayer.size(), 3u);
    EXPECT_EQ(Own(), nullptr);
    ASSERT_TRUE(s.tw.RunUntil([&] { return Own() != nullptr; }, 300));
    EXPECT_EQ(MatchContext::GetStatus(), MatchContext::Status::Started);
    EXPECT_EQ(Match()->readyCountdown, "");
    ASSERT_EQ(Match()->ListPlayer.size(), 4u);
    // The clock counted the set-up: about 7 s of it.
    EXPECT_LE(Match()->remainingTimeOfThisMatch, 75 - 6);
    // With the line above, 66 to 69 of the 75 seconds must be left, which allows some slack around
    // the 7 s of set-up.
    EXPECT_GE(Match()->remainingTimeOfThisMatch, 75 - 9);

    const std::string me = Own()->data->ID;
    std::vector<int> botTeams;
    for (auto* f : Match()->Players())
        if (f != Own()) botTeams.push_back(f->data->Team);
    // In a team match the player's own side is left out: bots on 1, 1 and 2 with the player on 2
    // give exactly the two enemies needed below. In free-for-all all three bots qualify.
    std::vector<CharacterControllerInMatch*> enemies;
    for (auto* f : Match()->Players())
        if (f != Own() && f->data->Team != Own()->data->Team) enemies.push_back(f);
    if (mode == GameMode::TeamDeathmatch) {
        // Each in the list before the next draw: 1, 2, 1; the player then evens the sides.
        std::sort(botTeams.begin(), botTeams.end());
        // Sorted first, so the check is on how many stand on each side and not on the order in the
        // list.
        EXPECT_EQ(botTeams, (std::vector<int>{1, 1, 2}));
        EXPECT_EQ(Own()->data->Team, 2);
    } else {
        // A set drops duplicates, so three bots and the player reach a size of 4 only if no two
        // share a team.
        std::set<int> teams(botTeams.begin(), botTeams.end());
        teams.insert(Own()->data->Team);
        EXPECT_EQ(teams.size(), 4u) << "free-for-all fighters never share a team";
    }
    ASSERT_GE(enemies.size(), 2u);

    // Two kills by the player: first place, the kill lines in the feed.
    enemies[0]->Dead(me);
    // Dead is called on the victim with the killer's ID, and that ID is what credits the kill to
    // the player.
    enemies[1]->Dead(me);
    s.tw.Step();
    EXPECT_EQ(Kills(Own()), 2);
    // Called before the order is read, since the kills have just changed; the list is then
    // expected with the most kills first.
    Match()->GetListPlayer();
    EXPECT_EQ(Match()->ListPlayer.front().Get(), Own());
    for (size_t i = 1; i < Match()->ListPlayer.size(); ++i)
        EXPECT_GE(Kills(Match()->ListPlayer[i - 1].Get()), Kills(Match()->ListPlayer[i].Get()));
    EXPECT_EQ(Match()->GetPlayerRank(me, false), 1);
    EXPECT_EQ(Match()->GetPlayerRank(me, true), 1);
    // Ranks start at 1, and 0 stands for an ID that is not in the match.
    EXPECT_EQ(Match()->GetPlayerRank("nobody", false), 0);
    Match()->GetKills();
    EXPECT_EQ(Match()->totalKillsLeft, 2) << "the player's side, on the left";
    const auto lines = MatchEventsLog::Instance()->Lines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 matches only at the start, so the line must begin with this colour,
    // here the one of the player as killer.
    EXPECT_EQ(lines[0].rfind("<color=#FFF800FF>", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("<color=#FF9900FF> killed </color><color=#FF0000FF>" + enemies[0]->data->Name + "</color>"),
              std::string::npos)
        << lines[0];

    // On to the end: a bot joins, items drop, the clock ends the match.
    ASSERT_TRUE(s.tw.RunUntil([] { return MatchContext::IsOver(); }, 30 * 80)) << "the clock never ended the match";
    EXPECT_EQ(Match()->remainingTimeOfThisMatch, 0);
    EXPECT_TRUE(s.tw.Log().HasPart("Player Joined Match: "));
    // The four fighters of the start and at least one bot that joined while the clock ran.
    EXPECT_GE(Match()->ListPlayer.size(), 5u);
    const auto sounds = s.GameSounds();
    // A wait of 4 to 5 s over more than 60 s of play leaves room for a dozen drops, so 5 is a
    // loose lower bound.
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "snd_itemShowUp"), 5);
    for (auto* f : Match()->Players()) EXPECT_TRUE(f->lockedMove);

    auto& client = s.tw->Service<platform::backend::BackendClient>();
    // The save runs on after the match has ended, so the test first waits for the request and then
    // lets the quest, achievement and energy writes settle before it reads them back.
    ASSERT_TRUE(s.AwaitUntil([&] { return client.CountRequests("UpdatePlayerStatistics") == 1; }, 120, "the kills saved"));
    s.Settle();
    // Taken at the end instead of assumed to be 2; the quest, the achievement and the career total
    // are all compared with this one value.
    const int kills = Kills(Own());
    EXPECT_EQ(StoredProgress(s, "DailyQuestData", "DailyQuest_KillEnemy"), kills);
    EXPECT_EQ(StoredProgress(s, "DailyQuestData", "DailyQuest_CompleteMatch"), 1);
    EXPECT_EQ(StoredProgress(s, "AchievementData", "Achievement_KillEnemy"), kills);
    EXPECT_EQ(StoredProgress(s, "AchievementData", "Achievement_CompleteMatch"), 1);
    EXPECT_EQ(s.StoredJson("EnergyData")["CurrentEnegies"], energyBefore - 5);

    // A second end, called or sent by name, counts nothing again.
    Match()->MatchOver();
    Match()->GetGameObject().SendMessage("MatchOver");
    s.tw.StepSeconds(3);
    s.Settle();
    // The request counter runs from the start of the test, so a count still at 1 shows that
    // neither repeated end sent another save.
    EXPECT_EQ(client.CountRequests("UpdatePlayerStatistics"), 1);
    EXPECT_EQ(StoredProgress(s, "DailyQuestData", "DailyQuest_CompleteMatch"), 1);
    EXPECT_EQ(StoredProgress(s, "AchievementData", "Achievement_KillEnemy"), kills);
    // Emptied so that the total checked next can only come from the backend and not from what
    // memory still held.
    StatsDataController::Instance()->dataOnServer = {};
    ASSERT_TRUE(s.Await([](auto ok, auto fail) { StatsDataController::Instance()->GetStatisticsOnServer(ok, fail); }));
    EXPECT_EQ(StatsDataController::Instance()->dataOnServer.TotalKills, kills);
    EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, energyBefore - 5);
}

// The clock can end a match while the player is still in the countdown: the kills come from the
// player's match record, and a statistics read that fails is said, not silently dropped.
TEST_F(BattleMatch, AnEndBeforeTheOwnFighterCountsTheRecordsKillsAndSaysWhatFailed) {
    LoadPlayer();
    auto use = s.Use();
    // Without bots the player list stays empty, so any fighter found later would be the player's
    // own.
    MatchController::S().useAI = false;
    s.tw->Scenes().Load("Map_City");
    s.tw.Step();
    ASSERT_NE(Match(), nullptr);
    // Written straight into the match record, since there is no own fighter yet whose kills could
    // be counted.
    StatsDataController::Instance()->statsInMatch->Kills = 3;
    auto& client = s.tw->Service<platform::backend::BackendClient>();
    // Placed before the match ends, so the read of the career statistics made at the end is the
    // one that fails.
    client.AddFault("GetPlayerStatistics", platform::backend::Fault::Failing(platform::backend::ErrorCode::ServiceUnavailable, "down"));
    Match()->MatchOver();
    // Longer than the set-up of about 7 s, so a fighter that the end had failed to hold back would
    // be standing by now.
    s.tw.StepSeconds(10);
    s.Settle();
    EXPECT_TRUE(MatchContext::IsOver());
    EXPECT_EQ(Own(), nullptr) << "no fighter after the end";
    EXPECT_TRUE(Match()->ListPlayer.empty()) << "no bot without useAI";
    EXPECT_TRUE(s.tw.Log().HasPart("the career statistics could not be read, 3 kills of this match are not counted"));
    // With the career total unknown nothing is written over it. The quest and the achievement do
    // not depend on that read and still count the match.
    EXPECT_EQ(client.CountRequests("UpdatePlayerStatistics"), 0);
    EXPECT_EQ(StoredProgress(s, "DailyQuestData", "DailyQuest_KillEnemy"), 3);
    EXPECT_EQ(StoredProgress(s, "AchievementData", "Achievement_CompleteMatch"), 1);
}

// The team choice puts up the rows, tallies and minimap before the countdown ends; the countdown
// ticks on 2 and 1 only; the minimap follows the own fighter and marks the dead.
TEST_P(BattleMatch, TheCountdownShowsRowsAndMinimapAndSoundsTwoOneGo) {
    const GameMode mode = GetParam();
    LoadPlayer();
    auto use = s.Use();
    auto& statics = MatchController::S();
    statics.currentGameMode = mode;
    statics.useAI = true;
    statics.isCreateAIFromStartMatch = true;
    s.tw->Scenes().Load("Map_City");
    s.tw.Step();
    auto& audio = s.tw->Service<engine::AudioRecorder>();
    // Drops the sounds of loading the map, so the records read later start with the countdown.
    audio.Clear();
    ASSERT_TRUE(s.tw.RunUntil([&] { return Match()->readyCountdown == "3"; }, 300)) << "no countdown";
    s.tw.Step();
    UIMatchController* hud = UIMatchController::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->ColumnIDs(1).size() + hud->ColumnIDs(2).size(), Match()->ListPlayer.size())
        << "every bot has its row during the countdown";
    EXPECT_EQ(Match()->ListPlayer.size(), 3u);
    MiniMap* map = MiniMap::Instance();
    ASSERT_NE(map, nullptr);
    // Read from the player's match record because the own fighter does not exist yet, while the
    // team is already chosen.
    const int myTeam = character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team;
    int greens = 0;
    for (auto* f : Match()->Players()) {
        ASSERT_NE(f->mapMarker.Get(), nullptr) << "every fighter carries its marker";
        const engine::Image* dot = map->DotOf(*f->mapMarker.Get());
        ASSERT_NE(dot, nullptr);
        const bool friendly = f->data->Team == myTeam;
        greens += friendly;
        EXPECT_EQ(dot->GetColor(), friendly ? GameContrants::Colors::Green : GameContrants::Colors::Red) << f->data->ID;
    }
    // The team draw leaves the bots on 1, 1 and 2 and the player on 2, so one bot is friendly. In
    // free-for-all no bot shares the player's team.
    EXPECT_EQ(greens, mode == GameMode::TeamDeathmatch ? 1 : 0);

    ASSERT_TRUE(s.tw.RunUntil([&] { return Own() != nullptr; }, 300));
    s.tw.Step();
    // "3" comes with the dialog; 2 and 1 tick at 4, "GO!!!" at 2 (the one-shot source's volume is 1).
    std::vector<std::pair<std::string, float>> ticks;
    // Clips are recorded with their path, so the part after the last slash is kept. A name without
    // a slash stays whole, as npos + 1 is 0.
    for (const auto& r : audio.Records())
        if (r.kind == "PlayOneShot" && (r.clip.ends_with("snd_readyCountdown") || r.clip.ends_with("snd_go")))
            ticks.emplace_back(r.clip.substr(r.clip.rfind('/') + 1), r.volume);
    const std::vector<std::pair<std::string, float>> expected{{"snd_readyCountdown", 4}, {"snd_readyCountdown", 4}, {"snd_go", 2}};
    EXPECT_EQ(ticks, expected);

    // The own dot is the centre and green; a bot's sits in its direction.
    const MiniMapMarker& mine = *Own()->mapMarker.Get();
    // Addresses are compared: the map must follow this very transform, not one at an equal
    // position.
    EXPECT_EQ(map->Centre(), &Own()->GetTransform());
    ASSERT_NE(map->DotOf(mine), nullptr);
    EXPECT_EQ(map->DotOf(mine)->GetColor(), GameContrants::Colors::Green);
    EXPECT_NEAR(map->DotPosition(mine).x, 0, 1e-3);
    EXPECT_NEAR(map->DotPosition(mine).y, 0, 1e-3);
    CharacterControllerInMatch* bot = nullptr;
    for (auto* f : Match()->Players())
        if (f != Own()) bot = f;
    ASSERT_NE(bot, nullptr);
    // 5 units along x must move the dot to the right and leave its y at 0, which shows that the
    // two axes are not mixed up.
    bot->GetTransform().SetPosition(Own()->GetTransform().Position() + engine::Vec3(5, 0, 0));
    s.tw.Step();
    EXPECT_GT(map->DotPosition(*bot->mapMarker.Get()).x, 1);
    EXPECT_NEAR(map->DotPosition(*bot->mapMarker.Get()).y, 0, 1e-3);
    // Far along negative z the dot has to go down, but no farther than half of 130. The two checks
    // below accept a distance above 45 and up to 65.
    bot->GetTransform().SetPosition(Own()->GetTransform().Position() + engine::Vec3(0, 0, -1000));
    s.tw.Step();
    EXPECT_LE(-map->DotPosition(*bot->mapMarker.Get()).y, 130 / 2.0f) << "a far fighter sits on the edge";
    EXPECT_GT(-map->DotPosition(*bot->mapMarker.Get()).y, 45);

    // A dead fighter's marker switches image until it is back.
    Own()->Dead(bot->data->ID);
    s.tw.Step();
    EXPECT_EQ(mine.SpriteName(), MiniMapMarker::kDead);
    // The dot can show the image only if the resources hold that sprite; otherwise its name is
    // expected to be empty, although the marker itself already says dead.
    EXPECT_EQ(map->DotOf(mine)->SpriteName(), s.tw->GetResources().LoadSprite(MiniMapMarker::kDead) ? MiniMapMarker::kDead : "");
    // Waits for the respawn. LoadPlayer's table sets no PlayerRespawnTime, so the default of 5 s
    // applies.
    ASSERT_TRUE(s.tw.RunUntil([&] { return mine.SpriteName() == std::string(MiniMapMarker::kAlive); }, 30 * 20))
        << "the marker never came back";
    // Gone fighters leave no dot behind.
    const int before = map->VisibleDots();
    // The dots are counted before and after, so only the destroyed bot's may go. `bot` must not be
    // used from here on.
    s.tw->DestroyImmediate(&bot->GetGameObject());
    s.tw.Step();
    EXPECT_EQ(map->VisibleDots(), before - 1);
}

// Runs each TEST_P once per mode and names the run after the mode; googletest needs these names to
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Modes, BattleMatch, ::testing::Values(GameMode::FreeKilling, GameMode::TeamDeathmatch),
                         [](const auto& info) { return std::string(MatchController::GameModeName(info.param)); });
