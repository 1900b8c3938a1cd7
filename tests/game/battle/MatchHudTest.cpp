// The battle match screen: rows, tallies, clock, respawn panel and alerts, driven through a
// match on the manual clock.
#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/battle/KilledEnemyAndDeadAlert.h"
#include "game/battle/ListPlayerInGameMatchItem.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/ReadyDialog.h"
#include "game/battle/UIMatchController.h"

using namespace game;
using GameMode = MatchController::GameMode;
using Ids = std::vector<std::string>;

namespace {

// Checks the match screen by changing the match and reading back what the screen shows. The tests
// set kills, teams and the mode, call the match or the screen, step the clock, and compare texts,
// rows and recorded animation plays. SetUp writes the ID "me" into both the own fighter's data and
// the match record, so the two agree on who the player is. The mode is not part of the fixture, so
// TearDown puts FreeKilling back for whatever runs next.
class MatchHud : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        own->data->ID = "me";
        own->data->Name = "Me";
        Record().ID = "me";
    }
    void TearDown() override {
        MatchController::S().currentGameMode = GameMode::FreeKilling;
        FighterInMatch::TearDown();
    }
    character::CharacterDataController::CharacterDataInMatch& Record() {
        return character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    }
    UIMatchController& Hud() { return *UIMatchController::Instance(); }
    std::string TextOf(const engine::Ref<engine::Text>& t) { return t.Get() ? t.Get()->GetText() : "<none>"; }
    // Removal is immediate, so a later lookup of "Bot_B0" cannot meet a bot from the previous
    // case. The own fighter stays as long as own points to it.
    void ClearBots() {
        for (auto* f : Match()->Players())
            if (f != own) tw->DestroyImmediate(&f->GetGameObject());
    }
    // Bots named B0, B1, ... of these kills and teams.
    void Bots(const std::vector<int>& kills, const std::vector<int>& teams = {}) {
        for (size_t i = 0; i < kills.size(); ++i) {
            // With no teams given, bot i gets team i + 100, so B0 is in 100 and B1 in 101 and no
            // two share one. When teams are given, there must be at least one for each entry of
            // kills.
            auto* b = Bot(teams.empty() ? int(i) + 100 : teams[i], "B" + std::to_string(i));
            b->data->Stats->Kills = kills[i];
        }
    }
};

// How often any animation of the world started the clip or state `name`.
int Played(vtest::TestWorld& tw, const std::string& name) {
    int n = 0;
    for (const auto& r : tw->Service<engine::AnimationRecorder>().Records())
        if (r.kind == "Play" && r.name == name) ++n;
    return n;
}

// What a banner's clip shows now: its scale and the alpha of its group.
std::pair<float, float> Look(engine::GameObject& go) {
    auto* group = go.GetComponent<engine::CanvasGroup>();
    // An alpha of -1 means that the object has no group; real alphas run from 0 to 1.
    return {go.GetTransform().LocalScale().x, group ? group->alpha : -1};
}

}  // namespace

// Each banner pops in, holds and fades out over its life; so does the match-over alert over its
// 1.7 s.
TEST_F(MatchHud, TheBannersAndTheMatchOverAlertPopInHoldAndFadeOut) {
    Match()->ShowKilledEnemyAlert("B0", 12.5f, 30);
    Match()->ShowWereKilledByEnemyAlert("B1");
    EXPECT_EQ(Played(tw, KilledEnemyAndDeadAlert::kKilledEnemyTemplate), 1);
    EXPECT_EQ(Played(tw, KilledEnemyAndDeadAlert::kWereKilledTemplate), 1);
    auto alerts = Hud().assignObjects.killedDeadAlertRoot.Get()->GetComponentsInChildren<KilledEnemyAndDeadAlert>();
    ASSERT_EQ(alerts.size(), 2u);
    // Two frames in, the pop has barely begun: the scale is still above 1 and the banner is more
    // than half transparent.
    tw.Step(2);
    for (auto* alert : alerts) {
        const auto [scale, alpha] = Look(alert->GetGameObject());
        EXPECT_GT(scale, 1.1f);
        EXPECT_LT(alpha, 0.5f);
    }
    // The pair is compared exactly with (1, 1), so this sample must fall in the hold, after the
    // pop has settled and before the fade begins.
    tw.StepSeconds(1.5f);
    for (auto* alert : alerts) EXPECT_EQ(Look(alert->GetGameObject()), std::make_pair(1.0f, 1.0f));
    tw.StepSeconds(2.3f);  // 3.8 s in: the last fifth of a second
    for (auto* alert : alerts) EXPECT_LT(Look(alert->GetGameObject()).second, 0.6f);

    engine::GameObject* over = Hud().assignObjects.matchOverAlert.Get();
    Match()->MatchOver();
    EXPECT_EQ(Played(tw, UIMatchController::kMatchOverAlertClip), 1);
    tw.Step(2);
    EXPECT_GT(Look(*over).first, 1.1f);
    tw.StepSeconds(0.6f);
    EXPECT_EQ(Look(*over), std::make_pair(1.0f, 1.0f));
    tw.StepSeconds(0.85f);  // 1.5 s in
    EXPECT_LT(Look(*over).second, 0.8f);
    // The fade only lowers the alpha: at about 1.5 s of the 1.7 s the object itself is still
    // active.
    EXPECT_TRUE(over->ActiveSelf());
}

TEST_F(MatchHud, ClockShowsMinutesAndTwoDigitSecondsAndFollowsTheMatch) {
    // 187 is 3 * 60 + 7 and gives "3:07": the seconds are padded to two digits and the minutes are
    // not. 600 gives "10:00", so the minutes may grow to two digits.
    const std::pair<int, const char*> cases[] = {{187, "3:07"}, {125, "2:05"}, {45, "0:45"}, {0, "0:00"}, {600, "10:00"}};
    for (const auto& [t, text] : cases) EXPECT_EQ(UIMatchController::ClockText(t), text) << t;

    const int before = Match()->remainingTimeOfThisMatch;
    EXPECT_EQ(TextOf(Hud().assignObjects.timeRemaining), UIMatchController::ClockText(before));
    // The text expected afterwards is worked out from the time left at that moment, so the check
    // does not depend on how many ticks fall within 3.05 s.
    tw.StepSeconds(3.05f);
    EXPECT_LT(Match()->remainingTimeOfThisMatch, before);
    EXPECT_EQ(TextOf(Hud().assignObjects.timeRemaining), UIMatchController::ClockText(Match()->remainingTimeOfThisMatch));
}

TEST_F(MatchHud, RowsFollowTheSubModeAndTheKillOrder) {
    struct Case {
        const char* what;
        GameMode mode;
        int ownTeam, ownKills;
        std::vector<int> botKills, botTeams;
        Ids left, right;
    };
    // In the first team case the player is in team 2, so that team takes the left: B1 with 2
    // kills, then "me" with 1. Team 1 goes right, also in kill order: B2 with 6 before B0 with 4.
    // A player in team 3 belongs to neither side, and both columns stay empty.
    const Case cases[] = {
        {"random: no rows", GameMode::Random, 1, 2, {3, 1}, {}, {}, {}},
        // Own at 0 kills has no place: the leader goes right and the columns alternate.
        {"free, own without kills", GameMode::FreeKilling, 1, 0, {3, 1}, {}, {"Bot_B1"}, {"Bot_B0", "me"}},
        // Own third: first and third on the left, second on the right.
        {"free, own third", GameMode::FreeKilling, 1, 1, {5, 3}, {}, {"Bot_B0", "me"}, {"Bot_B1"}},
        {"team, player in team 2", GameMode::TeamDeathmatch, 2, 1, {4, 2, 6}, {1, 2, 1}, {"Bot_B1", "me"},
         {"Bot_B2", "Bot_B0"}},
        {"team, player in no team", GameMode::TeamDeathmatch, 3, 1, {4}, {1}, {}, {}},
    };
    for (const Case& c : cases) {
        // The old bots go first because each case names its bots from B0 again.
        ClearBots();
        MatchController::S().currentGameMode = c.mode;
        // The own team is held in two places, the fighter's data and the match record, and both
        // are set so that they agree whichever one is read.
        own->data->Team = c.ownTeam;
        Record().Team = c.ownTeam;
        own->data->Stats->Kills = c.ownKills;
        Bots(c.botKills, c.botTeams);
        Hud().FirstSetListPlayers();
        EXPECT_EQ(Hud().ColumnIDs(1), c.left) << c.what;
        EXPECT_EQ(Hud().ColumnIDs(2), c.right) << c.what;
    }
}

TEST_F(MatchHud, RowsShowKillsAndPlaceBadgesAfterARefresh) {
    ClearBots();
    own->data->Stats->Kills = 0;
    Bots({0, 0, 0, 0});  // 5 fighters
    Hud().FirstSetListPlayers();
    // Looks the row up by ID at each use, so no row pointer is held across a rebuild of the list,
    // and passes over references whose row is gone.
    auto rowOf = [&](const std::string& id) -> ListPlayerInGameMatchItem* {
        for (const auto& r : Hud().listPlayerInGameMatchItems)
            if (r.Get() && r.Get()->playerID == id) return r.Get();
        return nullptr;
    };
    ASSERT_NE(rowOf("me"), nullptr);
    EXPECT_FALSE(rowOf("me")->rankRoot.Get()->ActiveSelf()) << "the leader without a kill has no badge";

    own->data->Stats->Kills = 1;
    // Removing B3 leaves four fighters. The list is renewed before the refresh, so that the
    // refresh works on those still present. One kill is enough for the first-place badge even in a
    // match this small.
    tw->DestroyImmediate(&Match()->GetPlayerById("Bot_B3")->GetGameObject());
    Match()->GetListPlayer();
    Match()->RefreshMatchStats();
    EXPECT_TRUE(rowOf("me")->rankRoot.Get()->ActiveSelf());
    EXPECT_EQ(rowOf("me")->rankIcon.Get()->SpriteName(), "rank_1_icon");
    EXPECT_EQ(TextOf(rowOf("me")->txtKilledCount), "1");
    EXPECT_EQ(TextOf(Hud().assignObjects.killedCountLeft), "1");

    // Second place counts only with six fighters or more.
    ClearBots();
    Bots({1, 0, 0, 0});
    Match()->GetPlayerById("Bot_B0")->data->Stats->Kills = 1;
    // "Me" leads with 2 kills and B0 is second with 1. Four bots make five fighters and B0 gets no
    // badge; the bot added below makes six, and the badge appears with the standings unchanged.
    own->data->Stats->Kills = 2;
    Hud().FirstSetListPlayers();
    EXPECT_FALSE(rowOf("Bot_B0")->rankRoot.Get()->ActiveSelf()) << "five fighters";
    Bots({0});
    Hud().FirstSetListPlayers();
    EXPECT_TRUE(rowOf("Bot_B0")->rankRoot.Get()->ActiveSelf()) << "six fighters";
    EXPECT_EQ(rowOf("Bot_B0")->rankIcon.Get()->SpriteName(), "rank_2_icon");

    // A right-hand row shows only its right name.
    ListPlayerInGameMatchItem* right = nullptr;
    for (const auto& r : Hud().listPlayerInGameMatchItems)
        if (r.Get() && r.Get()->side == 2) right = r.Get();
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->txtCharacterNameRight.Get()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(right->txtCharacterNameLeft.Get()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(right->achievementRankLeftIcon.Get()->GetGameObject().ActiveSelf());
}

TEST_F(MatchHud, RespawnPanelCountsDownAndClosesWhenTheBarIsFull) {
    auto& data = MatchDataController::Instance()->baseData;
    data.PlayerRespawnTime = 5;
    // With vipRespawnTime null, PlayerRespawnTime gives the base value; the assertion ends the
    // test here if anything else still decides it.
    MatchDataController::S().vipRespawnTime = nullptr;
    ASSERT_EQ(MatchDataController::Instance()->PlayerRespawnTime(), 5);
    auto& a = Hud().assignObjects;
    Hud().ShowRespawning(true);
    EXPECT_TRUE(a.respawningRoot.Get()->ActiveSelf());
    // The first text is read before any step, so the panel must show 5 as soon as it opens. Four
    // steps of 1 s then give 4, 3, 2 and 1.
    std::vector<std::string> shown{TextOf(a.respawningRemainingTime)};
    for (int i = 0; i < 4; ++i) {
        tw.StepSeconds(1);
        shown.push_back(TextOf(a.respawningRemainingTime));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_TRUE(Hud().isStartedRespawn);
    // A little over a second, so that the total of 5.1 s lies past the 5 s wait and not right on
    // its edge.
    tw.StepSeconds(1.1f);
    EXPECT_FALSE(Hud().isStartedRespawn);
    EXPECT_FALSE(a.respawningRoot.Get()->ActiveSelf());
    EXPECT_EQ(TextOf(a.respawningRemainingTime), "0");

    data.PlayerRespawnTime = 0;
    Hud().ShowRespawning(true);
    tw.Step(1);
    EXPECT_FALSE(Hud().isStartedRespawn) << "no wait closes on the next frame";
}

TEST_F(MatchHud, ASecondTextAlertKeepsItsFullTime) {
    Match()->ShowTextAlert("Energy Full!");
    EXPECT_EQ(Hud().TextAlertShown(), "Energy Full!");
    tw.StepSeconds(3);
    Match()->ShowTextAlert("No Target Found!!!");
    // This is 5.5 s after the first alert but only 2.5 s after the second, whose text must still
    // stand. Another 2.7 s makes 5.2 s after the second, and by then it must be gone.
    tw.StepSeconds(2.5f);
    EXPECT_EQ(Hud().TextAlertShown(), "No Target Found!!!") << "the first alert's hide must not cut the second short";
    tw.StepSeconds(2.7f);
    EXPECT_EQ(Hud().TextAlertShown(), "");
}

TEST_F(MatchHud, KillAndDeathBannersShowTheirValuesAndLeaveAfterFourSeconds) {
    // A whole number loses its decimals, so 10 gives "10", and 1234567 stays in plain digits, with
    // neither an exponent nor separators.
    const std::pair<float, const char*> exps[] = {{12.5f, "12.5"}, {10, "10"}, {0.1f, "0.1"}, {1234567, "1234567"}};
    for (const auto& [v, text] : exps) EXPECT_EQ(KilledEnemyAndDeadAlert::ExpText(v), text);

    Match()->ShowKilledEnemyAlert("B0", 12.5f, 30);
    Match()->ShowWereKilledByEnemyAlert("B1");
    engine::GameObject* root = Hud().assignObjects.killedDeadAlertRoot.Get();
    ASSERT_TRUE(root->ActiveSelf());
    auto alerts = root->GetComponentsInChildren<KilledEnemyAndDeadAlert>();
    ASSERT_EQ(alerts.size(), 2u);
    // The banners come back in the order in which they were shown, so index 0 is the kill and
    // index 1 the death.
    EXPECT_EQ(TextOf(alerts[0]->enemyName), "B0");
    EXPECT_EQ(TextOf(alerts[0]->expEarn), "12.5");
    EXPECT_EQ(TextOf(alerts[0]->goldEarn), "30");
    EXPECT_EQ(TextOf(alerts[1]->enemyName), "B1");
    tw.StepSeconds(4.2f);
    EXPECT_TRUE(root->GetComponentsInChildren<KilledEnemyAndDeadAlert>().empty());
}

TEST_F(MatchHud, ReadyDialogColumnsTopUpToHalfTheRoom) {
    auto* dialog = ReadyDialog::Instance();
    ASSERT_NE(dialog, nullptr);
    auto& config = MatchDataController::Instance()->baseData;
    // The limit is changed through a reference to the shared configuration, so the old value is
    // kept here and put back at the end.
    const int maxPlayers = config.MaxPlayers;
    // The dialog opens before the own fighter stands on the map.
    tw->DestroyImmediate(&own->GetGameObject());
    // ClearBots spares the fighter that own points to. With the object gone the pointer must not
    // stay behind, and as null it lets ClearBots remove every fighter listed.
    own = nullptr;
    struct Case {
        const char* what;
        GameMode mode;
        int maxPlayers, ownTeam;
        std::vector<int> botTeams;
        Ids left, right;
    };
    const std::string E;  // an empty place
    // Each column has half the room's places, rounded down: 10 gives 5, 9 gives 4 and 4 gives 2.
    // In the first case the places are filled in turn, B0 left, B1 right, B2 left, and "me" comes
    // last on the right. In a team match the player joins the column of the own team.
    const Case cases[] = {
        {"free for all, own not listed", GameMode::FreeKilling, 10, 1, {100, 101, 102},
         {"Bot_B0", "Bot_B2", E, E, E}, {"Bot_B1", "me", E, E, E}},
        {"team match", GameMode::TeamDeathmatch, 10, 1, {1, 2, 1, 2, 2},
         {"Bot_B0", "Bot_B2", "me", E, E}, {"Bot_B1", "Bot_B3", "Bot_B4", E, E}},
        {"odd room", GameMode::TeamDeathmatch, 9, 2, {1}, {"me", E, E, E}, {"Bot_B0", E, E, E}},
        {"free for all, nobody yet", GameMode::FreeKilling, 4, 1, {}, {"me", E}, {E, E}},
    };
    for (const Case& c : cases) {
        ClearBots();
        MatchController::S().currentGameMode = c.mode;
        config.MaxPlayers = c.maxPlayers;
        Record().Team = c.ownTeam;
        Bots(std::vector<int>(c.botTeams.size(), 0), c.botTeams);
        // Bots only adds fighters, so the match's list is renewed here before Set fills the
        // columns.
        Match()->GetListPlayer();
        dialog->Set();
        EXPECT_EQ(dialog->Column(1), c.left) << c.what;
        EXPECT_EQ(dialog->Column(2), c.right) << c.what;
    }
    config.MaxPlayers = maxPlayers;
    EXPECT_NE(dialog->assignObjects.matchID.Get()->GetText().find(':'), std::string::npos);
}

// Starts a whole game in a world of its own, so that the opening dialog can be followed from its
// first showing. The waits form a chain: dialog shown, GO!!!, closing state, dialog hidden,
// fighter present. The checks between two waits describe the moment the earlier one ended, so at
// GO!!! the closing state has not started yet.
TEST(MatchHudStart, TheReadyDialogShowsTheCountAndClosesBeforeTheFighterComes) {
    vtest::TestWorld tw;
    vtest::StartGame(tw.W());
    tw->Scenes().Load("Map_City");
    ASSERT_TRUE(tw.RunUntil([&] { return ReadyDialog::Instance() && ReadyDialog::Instance()->IsShown(); }, 300));
    auto* dialog = ReadyDialog::Instance();
    EXPECT_EQ(dialog->assignObjects.timeRemaining.Get()->GetText(), "3");
    EXPECT_FALSE(dialog->Column(1).empty()) << "the own row at least";
    EXPECT_EQ(Played(tw, ReadyDialog::kShowState), 1);
    ASSERT_TRUE(tw.RunUntil([&] { return dialog->assignObjects.timeRemaining.Get()->GetText() == "GO!!!"; }, 300));
    EXPECT_EQ(Played(tw, ReadyDialog::kCountState), 4) << "3, 2, 1 and GO!!! beat once each";
    EXPECT_EQ(Played(tw, ReadyDialog::kCloseState), 0);
    ASSERT_TRUE(tw.RunUntil([&] { return Played(tw, ReadyDialog::kCloseState) == 1; }, 100));
    EXPECT_TRUE(dialog->IsShown()) << "the closing state shrinks and fades it first";
    ASSERT_TRUE(tw.RunUntil([&] { return !dialog->IsShown(); }, 100));
    EXPECT_FALSE(MatchController::Instance()->characterController) << "closed before the fighter comes";
    ASSERT_TRUE(tw.RunUntil([&] { return bool(MatchController::Instance()->characterController); }, 100));
}

TEST_F(MatchHud, TheMatchOverAlertShowsForItsTimeBeforeTheCardPick) {
    EXPECT_FALSE(Hud().MatchOverAlertShown());
    Match()->MatchOver();
    EXPECT_TRUE(Hud().MatchOverAlertShown());
    auto* pick = PickRandomBonusRewardDialog::Instance();
    ASSERT_NE(pick, nullptr);
    // Samples 0.15 s before the end of the alert and, after the next 0.3 s, 0.15 s past it. The
    // times are built on the constant, so the test follows a change of the duration.
    tw.StepSeconds(UIMatchController::kMatchOverAlertSeconds - 0.15f);
    EXPECT_TRUE(Hud().MatchOverAlertShown());
    EXPECT_FALSE(pick->IsShown());
    tw.StepSeconds(0.3f);
    EXPECT_FALSE(Hud().MatchOverAlertShown());
    EXPECT_TRUE(pick->IsShown()) << "the card pick follows the alert";
}

// The scene's bindings: a head display taken off the gameplay layer, and the canvas moved onto
// the HUD's camera.
TEST_F(MatchHud, ASceneBindingRemovesAHeadDisplayAndMovesTheCanvasOntoItsCamera) {
    Bot(100, "B0");
    auto& elements = Hud().listUIGameplayElement;
    ASSERT_GE(elements.size(), 2u) << "the own fighter's and the bot's head displays";
    engine::GameObject* head = &own->uiRoot.Get()->GetGameObject();
    // Climbs from the fighter's own display to the object directly under the gameplay layer,
    // because that top object is the one to take off the list. Without such a layer above it, the
    // climb ends at the topmost parent.
    while (head->GetTransform().Parent() &&
           head->GetTransform().Parent() != &Hud().assignObjects.uiGameplayRoot.Get()->GetTransform())
        head = &head->GetTransform().Parent()->GetGameObject();
    const size_t before = elements.size();
    // The reference reads as null once the object is destroyed, so it can still be asked after the
    // removal, when the plain pointer may no longer be used.
    engine::Ref<engine::GameObject> gone(head);
    Hud().RemoveUIGameplayElement(head);
    // Null must change nothing: the two calls together take just one entry off the list.
    Hud().RemoveUIGameplayElement(nullptr);
    tw.Step(1);
    EXPECT_FALSE(gone.Get()) << "destroyed";
    EXPECT_EQ(elements.size(), before - 1);
    for (const auto& e : elements) EXPECT_TRUE(e.Get());

    engine::Canvas* canvas = nullptr;
    // Searches from the screen's own object upwards and stops at the nearest canvas.
    for (engine::Transform* t = &Hud().GetTransform(); t && !canvas; t = t->Parent())
        canvas = t->GetGameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceOverlay);
    auto* camera = tw.Make("HudCamera")->AddComponent<engine::Camera>();
    // Assigned before the message is sent, because the canvas is expected to take this very
    // camera.
    Hud().assignObjects.camera = camera;
    // The method is reached by its name as text, so renaming it shows up here as a count other
    // than 1 and not as a build error.
    EXPECT_EQ(Hud().GetGameObject().SendMessage("ChangeUICameraToScreenSpaceCamera"), 1);
    EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
}
