// The battle match screen in the window: the ready dialog, then a few seconds of an offline
// match played with keys and the mouse, with the clock, tallies and rows drawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/battle/MatchController.h"
#include "game/battle/ReadyDialog.h"
#include "game/battle/UIMatchController.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

// Plays an offline quick match through real key and mouse input and checks it from two sides: the
// state of the game's dialogs and HUD, and the rectangles and pixels drawn in the window. Both
// tests start from the menu of a new player and wait for the own fighter before touching the HUD.
// One follows the ready dialog into play, the other opens and closes the weapon panel and then
// quits through the settings.
class MatchHudScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Rook");
        ASSERT_FALSE(HasFailure());
    }
    std::string Clock() {
        auto use = screen.tw.Use();
        auto* hud = game::UIMatchController::Instance();
        // Gives an empty string while the HUD or its time text is absent, so it can be called at
        // any point of the match.
        return hud && hud->assignObjects.timeRemaining.Get() ? hud->assignObjects.timeRemaining.Get()->GetText() : "";
    }
};

}  // namespace

TEST_F(MatchHudScreen, AnOfflineMatchShowsTheReadyDialogThenTheHud) {
    screen.Click("MenuCanvas/Bottom/BattleButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/GoToBattleDialog/Main/QuickMatchButton");
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            auto* d = game::ReadyDialog::Instance();
            return d && d->IsShown();
        }, 1800, "the ready dialog"));
    screen.Seconds(0.5f);
    ASSERT_TRUE(screen.Snap());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-ready.png");
    const Rect panel = screen.ScreenRectOf("UIMatch/ReadyDialog/Root/Panel");
    EXPECT_GT(panel.width, 0);

    auto match = [&] {
        auto use = screen.tw.Use();
        return game::MatchController::Instance();
    };
    // The match controller can exist before its fighter does, so both are waited for.
    ASSERT_TRUE(screen.FramesUntil([&] { return match() && match()->characterController; }, 900, "the own fighter"));
    {
        auto use = screen.tw.Use();
        // The hidden dialog is still reached through Instance(), so it has to stay alive after the
        // countdown.
        EXPECT_FALSE(game::ReadyDialog::Instance()->IsShown());
    }
    // Read before the input below, which runs at least three seconds of frames, enough for a clock
    // shown in seconds to change.
    const std::string startClock = Clock();
    // Run right for a second, aim and shoot with the mouse, then the arrows back.
    screen.Key(SDLK_d, true);
    screen.Seconds(1);
    screen.Key(SDLK_d, false);
    const Rect view = screen.ScreenRectOf("UIMatch");
    // The point is relative to the match screen's rectangle, so it follows the window size: a view
    // of 1000 by 500 at the origin is clicked at (700, 300).
    screen.ClickAt({view.x + view.width * 0.7f, view.y + view.height * 0.6f});
    screen.Key(SDLK_LEFT, true);
    screen.Seconds(1);
    screen.Key(SDLK_LEFT, false);
    screen.Seconds(1);
    EXPECT_NE(Clock(), startClock) << "the clock runs on screen";
    {
        auto use = screen.tw.Use();
        auto* hud = game::UIMatchController::Instance();
        ASSERT_NE(hud, nullptr);
        EXPECT_FALSE(hud->ColumnIDs(1).empty()) << "the player's row";
        // The two columns are added up because only column 1 is known to hold someone, the player;
        // the other fighters may be split in different ways.
        EXPECT_GE(hud->ColumnIDs(1).size() + hud->ColumnIDs(2).size(), 3u);
    }
    ASSERT_TRUE(screen.Snap());
    const Rect clock = screen.ScreenRectOf("UIMatch/UIMatchController/MatchStats");
    ASSERT_GT(clock.width, 0);
    // The stats box is drawn dark over the map.
    const auto px = screen.At(clock.x + 4, clock.y + clock.height / 2);
    // The sum of the three channels must stay under 360, an average of 120: (100, 110, 90) gives
    // 300 and passes, (130, 130, 130) gives 390 and fails. The pixel lies 4 in from the left edge
    // at half height, just inside the box.
    EXPECT_LT(px[0] + px[1] + px[2], 3 * 120);
    const Rect rows = screen.ScreenRectOf("UIMatch/UIMatchController/ListPlayerLeft");
    EXPECT_GT(rows.width, 0);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-hud.png");
}

TEST_F(MatchHudScreen, TheWeaponPanelAndTheSettingsAreReachedWithTheMouseAndEscape) {
    screen.Click("MenuCanvas/Bottom/BattleButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/GoToBattleDialog/Main/QuickMatchButton");
    // The ready dialog is not awaited separately here, so this one limit has to cover loading the
    // map and the countdown together.
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            auto* m = game::MatchController::Instance();
            return m && m->characterController;
        },
        2400, "the own fighter"));
    auto panelShown = [&] {
        auto use = screen.tw.Use();
        auto* p = game::WeaponSelectionDialog::Instance();
        // False for a panel that does not exist as well as for a hidden one, so the check after
        // closing holds in either case.
        return p && p->IsShown();
    };
    screen.Click("UIMatch/UIMatchController/GunSelectionButton");
    screen.Seconds(0.5f);
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.ScreenRectOf("UIMatch/WeaponSelectionDialog/Main/Frame").width, 0);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-weapons.png");
    screen.Click("UIMatch/WeaponSelectionDialog/Main/Frame/CloseButton");
    screen.Seconds(0.5f);
    EXPECT_FALSE(panelShown());

    // Escape: the settings; its quit button, then "Yes", back to the menu.
    screen.Key(SDLK_ESCAPE, true);
    screen.Key(SDLK_ESCAPE, false);
    screen.Seconds(1);
    ASSERT_TRUE(screen.Snap());
    // The settings lie under DialogRoot, unlike the weapon panel, which belongs to UIMatch.
    EXPECT_GT(screen.ScreenRectOf("DialogRoot/SettingsInMatchDialog/Main").width, 0);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-settings.png");
    screen.Click("DialogRoot/SettingsInMatchDialog/Main/QuitButton");
    screen.Seconds(1);
    // Quitting asks for confirmation first; the match is left only after this click, and the
    // second before it gives the question time to appear.
    screen.Click("DialogRoot/ConfirmAlertDialog/Main/YesButton");
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return screen.tw->Scenes().ActiveName() == "Menu";
        },
        1200, "the menu"));
}
