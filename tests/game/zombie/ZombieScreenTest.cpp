// The zombie level's screen: clock and wave texts, the wave announcement, the respawn panel the
// player's death opens, the fighter panels with their rank badges and dead mark, the item bar's
// filter, the text alert and the level's result rows.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/zombie/ListPlayerInZombieMatchItem.h"
#include "game/zombie/PlayerInfoInZombieMatch.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using engine::GameObject;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

// Waves whose groups are due long after the tests are done.
std::string QuietWaves(int waves) {
    std::string out = "[";
    // The comma goes before each entry but the first, so 2 gives two entries and 0 gives "[]". The
    // number of entries is the total shown in texts such as "Wave 1/4".
    for (int i = 0; i < waves; ++i)
        out += std::string(i ? "," : "") + R"({"ListSequence":[{"Time":1000,"ZombieID":"Walker","Amount":1}]})";
    return out + "]";
}

ZombieUIMatchController* Screen() { return ZombieUIMatchController::Instance(); }

// The path is relative to the screen's own object. Gives null when there is no screen, no such
// child or no text on it.
const engine::Text* TextAt(const std::string& path) {
    GameObject* root = Screen() ? &Screen()->GetGameObject() : nullptr;
    engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
    return t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

// Finds the panel by the fighter's ID and not by index, because ranking changes the order of the
// fighters. Empty references are skipped, and a fighter without a panel gives null.
PlayerInfoInZombieMatch* PanelOf(const CharacterControllerInMatch* f) {
    for (const auto& ref : Screen()->listPlayerInfo)
        if (ref.Get() && ref->playerID == f->data->ID) return ref.Get();
    return nullptr;
}

// A hidden badge reads as "" whatever sprite its image holds, so the tests compare what the player
// sees.
std::string RankShown(const PlayerInfoInZombieMatch* p) {
    const engine::Image* rank = p->assignObjects.rank.Get();
    return rank->GetGameObject().ActiveSelf() ? rank->SpriteName() : "";
}

}  // namespace

TEST(ZombieScreen, TheClockAndWaveCounterFollowTheDirectorEverySecond) {
    struct Case {
        int seconds;
        const char* shown;
    };
    // A level of an hour or more keeps its minutes.
    for (const Case& c : {Case{75, "01:15"}, Case{0, "00:00"}, Case{59, "00:59"}, Case{3600, "60:00"}, Case{-3, "00:00"}})
        EXPECT_EQ(ZombieUIMatchController::ClockText(c.seconds), c.shown) << c.seconds;

    ZombieLevel z(TestLevel(300, QuietWaves(5)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    d->CancelInvoke("TimeInterval");  // the test holds the clock
    d->currentTime = 75;
    // The index counts from zero while the text counts from one, so index 4 is the last of five
    // waves.
    d->currentWaveIndex = 4;
    // Slightly more than one second, so that the screen's once-a-second refresh is sure to have
    // run after the fields were set.
    z.W().StepSeconds(1.05f);
    EXPECT_EQ(TextAt("MatchInfo/TimeRemaining")->GetText(), "01:15");
    EXPECT_EQ(TextAt("MatchInfo/CurrentWave")->GetText(), "Wave 5/5");
}

TEST(ZombieScreen, TheWaveAnnouncementNamesTheCurrentOrGivenWaveForFourSeconds) {
    ZombieLevel z(TestLevel(300, QuietWaves(4)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    // The director announces the first wave as the level starts.
    EXPECT_EQ(Screen()->WaveAlertShown(), "Wave 1/4");
    z.W().StepSeconds(4.1f);
    EXPECT_EQ(Screen()->WaveAlertShown(), "");
    // -1 stands for the director's current wave, which is still the first because no time has
    // passed to move it on.
    Screen()->ShowWaveAlert(-1);
    EXPECT_EQ(Screen()->WaveAlertShown(), "Wave 1/4");
    // A given number is shown as it is, counted from one. It replaces the announcement still on
    // screen and gets four seconds of its own: it is there after 3.9 and gone after 4.1.
    Screen()->ShowWaveAlert(3);
    EXPECT_EQ(Screen()->WaveAlertShown(), "Wave 3/4");
    z.W().StepSeconds(3.9f);
    EXPECT_EQ(Screen()->WaveAlertShown(), "Wave 3/4");
    z.W().StepSeconds(0.2f);
    EXPECT_EQ(Screen()->WaveAlertShown(), "");
}

TEST(ZombieScreen, ThePlayersDeathOpensTheRespawnPanelWhichFillsOverTheRespawnTime) {
    ZombieLevel z(TestLevel(300, QuietWaves(1)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    // Set before the death, because the panel and its bar are measured against this time.
    ZombieMatchDataController::Instance()->baseData->PlayerRespawnTime = 10;
    CharacterControllerInMatch* own = z.Director()->characterController.Get();
    ASSERT_NE(own, nullptr);
    auto& a = Screen()->assignObjects;
    // One point more than the health left, so a single hit kills.
    own->GetHit(own->data->CurrentHealth + 1, "", false);
    ASSERT_TRUE(own->IsDead());
    EXPECT_TRUE(a.respawningRoot->ActiveSelf());
    EXPECT_EQ(a.respawningRemainingTime->GetText(), "10");
    // Just past half of the ten seconds, so the bar is about half full. Some 4.98 seconds remain
    // and read as "5", so the text is not cut down to whole seconds.
    z.W().StepSeconds(5.02f);
    EXPECT_NEAR(a.respawningBar->FillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(a.respawningRemainingTime->GetText(), "5");
    // Brings the total to about 10.1 seconds, just past the respawn time.
    z.W().StepSeconds(5.1f);
    EXPECT_FALSE(a.respawningRoot->ActiveSelf());
    EXPECT_FALSE(Screen()->isStartedRespawn);
    EXPECT_EQ(a.respawningRemainingTime->GetText(), "0");
    // The fighter has come back and closed it once more; a further close changes nothing.
    EXPECT_FALSE(own->IsDead());
    Screen()->ShowRespawning(false);
    EXPECT_FALSE(a.respawningRoot->ActiveSelf());
    EXPECT_EQ(a.respawningRemainingTime->GetText(), "0");
}

TEST(ZombieScreen, PanelsRankByScoreWithBadgesOnlyForPointsAndShowTheDeadAtZeroHealth) {
    ZombieLevel z(TestLevel(300, QuietWaves(1)));
    ASSERT_TRUE(z.Play(3));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    // A copy, so f keeps the starting order while ranking reorders what Players() returns.
    const std::vector<CharacterControllerInMatch*> f = d->Players();  // two bots, then the player
    ASSERT_EQ(f.size(), 3u);
    ASSERT_EQ(Screen()->listPlayerInfo.size(), 3u);
    // The player's own panel has a root to itself, and the two bots share the other one.
    EXPECT_EQ(Screen()->assignObjects.playerRoot->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(Screen()->assignObjects.listOtherPlayerRoot->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(PanelOf(f[2])->GetTransform().Parent(), &Screen()->assignObjects.playerRoot->GetTransform());

    // Nobody has scored: the first place shows no badge.
    Screen()->SetListPlayer();
    // The position is given out even without points; only the badge depends on the score.
    EXPECT_EQ(f[0]->data->RankPosition, 1);
    for (auto* p : f) EXPECT_EQ(RankShown(PanelOf(p)), "") << p->data->ID;

    // Equal scores keep their order; only the first two places get badges.
    f[0]->data->Stats->Score = 10;
    f[1]->data->Stats->Score = 40;
    f[2]->data->Stats->Score = 10;
    Screen()->SetListPlayer();
    // Scores of 10, 40 and 10 put f[1] first. f[0] stays ahead of f[2] because it was ahead
    // before, which takes a stable sort.
    EXPECT_EQ(d->Players(), (std::vector<CharacterControllerInMatch*>{f[1], f[0], f[2]}));
    EXPECT_EQ(RankShown(PanelOf(f[1])), "rank_1_icon");
    EXPECT_EQ(RankShown(PanelOf(f[0])), "rank_2_icon");
    EXPECT_EQ(RankShown(PanelOf(f[2])), "");
    // Equal scores don't share a place: f[2] has as many points as f[0] but is third, and so gets
    // no badge.
    EXPECT_EQ(f[2]->data->RankPosition, 3);
    EXPECT_EQ(PanelOf(f[1])->assignObjects.playerScore->GetText(), "40");

    // The dead mark at exactly no health, not a hair above.
    struct Case {
        float health;
        bool dead;
    };
    for (const Case& c : {Case{0, true}, Case{0.01f, false}, Case{-5, true}}) {
        // Health is written directly, without a hit, so the mark is shown to follow the health
        // value on each refresh and not an event at the moment of death.
        f[0]->data->CurrentHealth = c.health;
        Screen()->SetListPlayer();
        EXPECT_EQ(PanelOf(f[0])->assignObjects.dead->GetGameObject().ActiveSelf(), c.dead) << c.health;
    }
}

TEST(ZombieScreen, EnergyInAnyLetterCaseGetsNoItemButton) {
    // The bare "eNeRgY" is dropped as well, so the match is on that word within the ID and not on
    // one full ID. The remaining items keep their order and spelling.
    EXPECT_EQ(ZombieUIMatchController::ItemButtonIDs({"Item_Bomb", "Item_Energy", "ITEM_ENERGY", "item_rocket", "eNeRgY"}),
              (std::vector<std::string>{"Item_Bomb", "item_rocket"}));
    EXPECT_TRUE(ZombieUIMatchController::ItemButtonIDs({}).empty());
}

TEST(ZombieScreen, ASecondTextAlertKeepsItsFullFiveSeconds) {
    ZombieLevel z(TestLevel(300, QuietWaves(1)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    z.W().StepSeconds(5.5f);  // the count-in's alerts are gone
    Screen()->ShowTextAlert("No Target Found!!!");
    z.W().StepSeconds(3);
    Screen()->ShowTextAlert("Energy Full!");
    // The first alert is now 5.5 seconds old and the second 2.5. If the first one's timer were
    // still running, it would have hidden the second by now.
    z.W().StepSeconds(2.5f);
    EXPECT_EQ(Screen()->TextAlertShown(), "Energy Full!");
    // 5.1 seconds after the second alert, so its own time is up.
    z.W().StepSeconds(2.6f);
    EXPECT_EQ(Screen()->TextAlertShown(), "");
}

TEST(ZombieScreen, HeadElementsSitOnTheGameplayLayerUntilRemoved) {
    ZombieLevel z(TestLevel(300, QuietWaves(1)));
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    // Each fighter placed its name and health bar there.
    const auto* layer = &Screen()->assignObjects.uiGameplayRoot->GetTransform();
    // One element for each of the two fighters.
    EXPECT_EQ(Screen()->listUIGameplayElement.size(), 2u);
    for (CharacterControllerInMatch* f : z.Director()->Players()) {
        ASSERT_NE(f->uiRoot.Get(), nullptr);
        EXPECT_EQ(f->uiRoot->GetTransform().Parent(), layer);
    }
    // The screen keeps count of what it adds: the list goes from 2 to 3, and back to 2 when the
    // object is handed back for removal.
    GameObject* extra = Screen()->AddUIGameplayElement(CharacterControllerInMatch::kHeadElement, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(Screen()->listUIGameplayElement.size(), 3u);
    Screen()->RemoveUIGameplayElement(extra);
    EXPECT_EQ(Screen()->listUIGameplayElement.size(), 2u);
    // An unknown template gives null, so callers must be ready for it.
    EXPECT_EQ(Screen()->AddUIGameplayElement("NoSuchTemplate", nullptr), nullptr);
}

TEST(ZombieScreen, ALostSoloLevelEndsOnTheResultsWithOneFilledRowAndFourEmptyOnes) {
    // The level lasts three seconds and its only group is due at 1000, so it ends by the clock and
    // counts as a defeat.
    ZombieLevel z(TestLevel(3, QuietWaves(1)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ASSERT_TRUE(z.W().RunUntil([] { return MatchContext::IsOver(); }, 300));
    auto& a = Screen()->assignObjects;
    MatchOverDialog* results = MatchOverDialog::Instance();
    ASSERT_NE(results, nullptr);
    // The results already sit under the screen's root and are filled while the alert still covers
    // them, so they can appear complete when it goes.
    EXPECT_EQ(results->GetTransform().Parent(), &a.uiRoot->GetTransform());
    EXPECT_TRUE(a.gameOverAlert->ActiveSelf());
    EXPECT_TRUE(results->isSet) << "filled under the alert";
    EXPECT_FALSE(results->isVictory);
    // The alert stays for about a second and then gives way to the results.
    z.W().StepSeconds(1.05f);
    EXPECT_FALSE(a.gameOverAlert->ActiveSelf());
    EXPECT_TRUE(results->IsShown());
    EXPECT_FALSE(PickRandomBonusRewardDialog::Instance()->IsShown()) << "a defeat has no cards";
    // A child without the component is stored as null, which is why each row is checked before it
    // is read.
    std::vector<ListPlayerInZombieMatchItem*> rows;
    for (engine::Transform* t : results->assignObjects.listPlayerLeftRoot->GetTransform().Children())
        rows.push_back(t->GetGameObject().GetComponent<ListPlayerInZombieMatchItem>());
    ASSERT_EQ(rows.size(), 5u);
    // The zombie results use the left list alone.
    EXPECT_EQ(results->assignObjects.listPlayerRightRoot->GetTransform().ChildCount(), 0u);
    ASSERT_NE(rows[0], nullptr);
    EXPECT_TRUE(rows[0]->filled);
    EXPECT_EQ(rows[0]->playerName->GetText(), z.Director()->characterController->data->Name);
    EXPECT_FALSE(rows[0]->rankRoot->ActiveSelf()) << "no points, no badge";
    // The four places without a player are still drawn: a faint background with an alpha of
    // 60/255, about 0.24, and the "no player" mark.
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_NE(rows[i], nullptr);
        EXPECT_FALSE(rows[i]->filled);
        EXPECT_FLOAT_EQ(rows[i]->bg->GetColor().a, 60.0f / 255.0f);
        EXPECT_TRUE(rows[i]->noPlayer->GetGameObject().ActiveSelf());
    }
}

TEST(ZombieScreen, TheWeaponButtonsSwitchTheDefaultWeaponAndOpenTheSelectionOnItsTab) {
    ZombieLevel z(TestLevel(300, QuietWaves(1)));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    const std::string hud = "UIZombieMatch/ZombieUIMatchController/";
    CharacterControllerInMatch* own = z.Director()->characterController.Get();
    // Only a change from this value is checked, so the test doesn't depend on which weapon is the
    // default at the start.
    const auto before = own->data->DefaultWeapon;
    ASSERT_TRUE(z.Press(hud + "ChangeDefaultWeaponButton"));
    z.W().Step();
    EXPECT_NE(own->data->DefaultWeapon, before);
    auto* panel = WeaponSelectionDialog::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(z.Press(hud + "SecondWeaponSelectionButton"));
    z.W().StepSeconds(0.5f);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->currentShowWeaponType, GameContrants::WeaponTypes::SecondWeapon);
    // Closed in between so that the second button has to open the panel again. Left open, it would
    // already count as shown and prove only the change of tab.
    panel->Close();
    z.W().StepSeconds(0.5f);
    ASSERT_TRUE(z.Press(hud + "GunSelectionButton"));
    z.W().StepSeconds(0.5f);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->currentShowWeaponType, GameContrants::WeaponTypes::Gun);
}
