// A zombie level in the window from the menu's zombie button to the level's result: the team
// comes in, the player walks with the keys, the screen shows the clock, the wave, the fighters'
// panels and the minimap with the zombies' dots; the clock runs out, the results show the
// team's rows, and their Menu button brings the player back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "game/foundation/LoadScene.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "OffscreenView.h"

using ZombieMatchPlayScreen = vtest::OffscreenFixture;

namespace {

// Asked for on each use instead of being kept, since the tests move between scenes and a stored
// pointer could outlive its level.
game::zombie::ZombieMatchController* Director() { return game::zombie::ZombieMatchController::Instance(); }

// A text of the zombie screen, by its path under the screen.
std::string TextOf(vtest::OffscreenView& screen, const std::string& path) {
    // A missing screen, path or text component each ends in an empty string, so a caller compares
    // text and never follows a null pointer.
    auto use = screen.tw.Use();
    auto* s = game::zombie::ZombieUIMatchController::Instance();
    engine::Transform* t = s ? s->GetTransform().Find(path) : nullptr;
    auto* text = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "";
}

bool Showing(vtest::OffscreenView& screen, const std::string& path) {
    // An object that does not exist counts as not showing, so the polls below can ask for a dialog
    // before it has been created. A hidden parent also makes the answer false, because the whole
    // hierarchy is tested.
    auto use = screen.tw.Use();
    engine::GameObject* go = screen.ui.Find(path);
    return go && go->ActiveInHierarchy();
}

}  // namespace

TEST_F(ZombieMatchPlayScreen, ATeamLevelRunsFromTheZombieButtonToItsResultAndBackToTheMenu) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    ASSERT_EQ(screen.Scene(), "Menu");
    screen.Click("MenuCanvas/Bottom/ZombieButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelGrid/Zombie_Level_Forest");
    screen.Frames(2);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/TeamButton");
    // The budget of 1200 frames has to cover everything between the click and the start of the
    // match, including the change of scene.
    ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsStarted(); }, 1200, "the count-in"));
    engine::Vec3 start;
    size_t fighters = 0;
    {
        auto use = screen.tw.Use();
        // The count and the start position are copied out here, so the position can be compared
        // with a fresh one after the walk.
        fighters = Director()->Players().size();
        start = Director()->characterController->GetTransform().Position();
    }
    // The player is one of the fighters, so a count of 2 already means one team-mate.
    EXPECT_GT(fighters, 1u) << "bot team-mates came in";

    // The player walks right for a second.
    screen.Key(SDLK_d, true);
    screen.Seconds(1);
    screen.Key(SDLK_d, false);
    screen.Seconds(1.2f);
    {
        auto use = screen.tw.Use();
        const engine::Vec3 now = Director()->characterController->GetTransform().Position();
        // Walking right is along positive x. More than half a unit is asked for, so a start at 2.0
        // must end beyond 2.5 and a slight drift does not pass as walking.
        EXPECT_GT(now.x - start.x, 0.5f) << "the D key moved the player";
    }
    // Searching backwards from position 0 makes this a "starts with" test: "Wave 1/5" gives 0,
    // while "Wave 10/12" gives npos because the slash does not follow the 1. The total number of
    // waves is left open.
    EXPECT_EQ(TextOf(screen, "MatchInfo/CurrentWave").rfind("Wave 1/", 0), 0u);
    EXPECT_NE(TextOf(screen, "MatchInfo/TimeRemaining"), "00:00");
    ASSERT_TRUE(screen.Screenshot(dir.File("zombie-level.png")));
    // The variable is a prefix, not a file name: with "/tmp/z" this picture becomes
    // "/tmp/z-level.png", and the later ones add their own endings.
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-level.png");

    // The first zombies come: each shows as a red dot on the minimap, upper right.
    ASSERT_TRUE(screen.FramesUntil([&] { return !Director()->listZombieAlive.empty(); }, 600, "the first zombie"));
    // Leaves time for the minimap to show the new zombie before its dot is looked for.
    screen.Seconds(1.5f);
    EXPECT_GT(screen.ScreenRectOf("UIZombieMatch/ZombieUIMatchController/MiniMap").width, 0);
    {
        auto use = screen.tw.Use();
        game::MiniMap* map = game::MiniMap::Instance();
        ASSERT_NE(map, nullptr);
        // Addresses are compared: the map must follow the player's own transform, not merely one
        // at the same position.
        EXPECT_EQ(map->Centre(), &Director()->characterController->GetTransform());
        int red = 0;
        // A zombie's handle, its controller, its marker and its dot may each be missing; such a
        // zombie is passed over. The colour comparison yields 0 or 1, so the sum is the number of
        // red dots.
        for (const auto& z : Director()->listZombieAlive)
            if (auto* zombie = z.Get() ? z->GetComponent<game::zombie::ZombieController>() : nullptr)
                if (const engine::Image* dot = zombie->mapMarker.Get() ? map->DotOf(*zombie->mapMarker.Get()) : nullptr)
                    red += dot->GetColor() == game::GameContrants::Colors::Red;
        EXPECT_GT(red, 0) << "the zombies' dots";
    }
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-zombies.png");

    // The clock runs out: game over, then the result.
    {
        auto use = screen.tw.Use();
        // Set to 1 and not to 0, so the level's own countdown still takes the last step and ends
        // the match by its normal route.
        Director()->currentTime = 1;
    }
    ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsOver(); }, 120, "the end of the level"));
    const std::string results = "UIZombieMatch/MatchOverDialog/Main/Results/";
    // A width above zero is taken as the sign that the button is laid out on screen and can be
    // clicked.
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.ScreenRectOf(results + "ContinueButton").width > 0; }, 400,
                                   "the results' Continue"));
    EXPECT_GT(screen.ScreenRectOf("UIZombieMatch/MatchOverDialog/Main/ListPlayerLeftRoot").width, 0);
    EXPECT_FALSE(Showing(screen, "UIZombieMatch/PickRandomBonusRewardDialog/Main")) << "a defeat has no cards";
    ASSERT_TRUE(screen.Screenshot(dir.File("zombie-result.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-result.png");
    screen.Click(results + "ContinueButton");
    // This condition also acts: on each poll it closes a congratulation that is showing, however
    // many come one after another, and it ends once the Menu button has a width. Waiting for the
    // button alone would leave such a dialog open.
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            if (Showing(screen, "DialogRoot/CongratulationDialog/Main/CloseButton"))
                screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
            return screen.ScreenRectOf(results + "Buttons/MenuButton").width > 0;
        },
        900, "the way home"));
    EXPECT_GT(screen.ScreenRectOf(results + "Buttons/ReplayButton").width, 0);
    // Passes both when the button is hidden and when it does not exist.
    EXPECT_FALSE(Showing(screen, results + "Buttons/QuickMatchButton"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-buttons.png");
    screen.Click(results + "Buttons/MenuButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 900, "the menu"));
}

TEST_F(ZombieMatchPlayScreen, AWonSoloLevelEndsOnTheZombieBonusCardsThenTheResults) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    screen.Click("MenuCanvas/Bottom/ZombieButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelGrid/Zombie_Level_Forest");
    screen.Frames(2);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/SoloButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsStarted(); }, 1200, "the count-in"));
    {
        // Straight to the last wave: the first wave's zombies are the last to fall.
        auto use = screen.tw.Use();
        // Wave indices start at 0, so with five waves this sets 4.
        Director()->currentWaveIndex = Director()->NumberOfWaves() - 1;
    }
    const std::string cards = "UIZombieMatch/PickRandomBonusRewardDialog/Main/";
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            // The clearing is repeated on each poll because zombies come in over time: those that
            // appear after one pass are destroyed in a later one. A handle may already be empty,
            // hence the check before Destroy. The loop ends when the first bonus card shows.
            auto use = screen.tw.Use();
            for (auto& z : Director()->listZombieAlive)
                if (z.Get()) screen.tw->Destroy(z.Get());
            return Showing(screen, cards + "ListRandomBonusRewardItems/Card0");
        },
        3000, "the bonus cards"));
    // Gives the cards time to settle before one is picked; Card1 is the second, as the names count
    // from 0.
    screen.Seconds(1.5f);
    screen.Click(cards + "ListRandomBonusRewardItems/Card1");
    screen.Seconds(0.5f);
    ASSERT_TRUE(screen.Screenshot(dir.File("zombie-cards.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-cards.png");
    // The cards' Continue is waited for after the pick, so the click on it cannot come too early.
    ASSERT_TRUE(screen.FramesUntil([&] { return Showing(screen, cards + "ContinueButton"); }, 600, "the cards' Continue"));
    screen.Click(cards + "ContinueButton");
    // One level higher than the path of the same name in the team test, because VictoryTitle lies
    // beside Results and not inside it.
    const std::string results = "UIZombieMatch/MatchOverDialog/Main/";
    ASSERT_TRUE(screen.FramesUntil([&] { return Showing(screen, results + "Results/ContinueButton"); }, 400,
                                   "the results' Continue"));
    EXPECT_TRUE(Showing(screen, results + "VictoryTitle"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-won.png");
    screen.Click(results + "Results/ContinueButton");
    // As in the team level, congratulations are closed by the poll itself until the Menu button
    // shows.
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            if (Showing(screen, "DialogRoot/CongratulationDialog/Main/CloseButton"))
                screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
            return Showing(screen, results + "Results/Buttons/MenuButton");
        },
        900, "the way home"));
    screen.Click(results + "Results/Buttons/MenuButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 900, "the menu"));
}

// The three zones each play on their own map, chosen from the selection dialog.
TEST_F(ZombieMatchPlayScreen, EachZonePlaysOnItsOwnMap) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    struct Zone {
        const char* level;
        const char* scene;
    };
    // The zones run one after another in the same game, so each round must begin and end in the
    // menu.
    for (const Zone& zone : {Zone{"Zombie_Level_City", "Zombie_Map_City"}, Zone{"Zombie_Level_Forest", "Zombie_Map_Forest"},
                             Zone{"Zombie_Level_Desert", "Zombie_Map_Desert"}}) {
        SCOPED_TRACE(zone.level);
        ASSERT_EQ(screen.Scene(), "Menu");
        {
            // A player far enough on to open every zone, with the energy for it.
            auto use = screen.tw.Use();
            // Written again before each zone, so whatever the previous round changed in level or
            // energy cannot keep the next zone shut.
            game::character::CharacterDataController::Instance()->currentCharacterData.Level = 30;
            game::economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = 100;
        }
        screen.Click("MenuCanvas/Bottom/ZombieButton");
        screen.Seconds(1);
        screen.Click(std::string("DialogRoot/ZombieMatchSelectionDialog/Main/LevelGrid/") + zone.level);
        screen.Frames(2);
        screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/SoloButton");
        ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsStarted(); }, 1200, "the count-in"));
        // Checked only once the match has started, when the change of scene is over.
        EXPECT_EQ(screen.Scene(), zone.scene);
        screen.Seconds(0.5f);
        ASSERT_TRUE(screen.Screenshot(dir.File(std::string(zone.scene) + ".png")));
        if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT"))
            screen.Screenshot(std::string(keep) + "-" + zone.scene + ".png");
        {
            auto use = screen.tw.Use();
            // Leaves the running level by loading the menu directly; the results are covered by
            // the other tests and are not needed here.
            game::LoadScene::Load("Menu");
        }
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 900, "the menu"));
        // The scene is already named Menu while the loading screen may still be closing, and the
        // next round starts with a click on the menu.
        screen.Seconds(3);  // the loading screen's closing time
    }
}
