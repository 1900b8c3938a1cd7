// A zombie level in the window: the player starts it from the menu, the first wave comes and
// its zombies are drawn on the map in their kind's colour.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frontend/MatchView.h"
#include "app/frontend/SceneView.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/shop/TopUpDataController.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieMatchController.h"
#include "OffscreenView.h"

using ZombieMatchScreen = vtest::OffscreenFixture;

namespace {

// Takes a freshly started game from its first dialogs to a quiet Menu scene, through the guest
// sign-in. It returns void because gtest's ASSERT macros leave the enclosing function with a bare
// return.
void EnterMenu(vtest::OffscreenView& screen) {
    screen.Frames(2);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() != "Login"; }, 600, "the sign-in"));
    {
        auto use = screen.tw.Use();
        // Cleared before the load, so the menu already finds the flag off when its scene starts.
        game::shop::TopUpDataController::Instance()->MainMenuFirstTime = false;
        screen.tw->Scenes().Load("Menu");
    }
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 60, "the menu"));
    screen.Seconds(1.5f);
    // Closes notices one at a time for as long as one is the last entry; another dialog in that
    // place ends the loop. The empty test must come first, since back() on an empty list is
    // undefined.
    while (!screen.ui.ShowingDialogs().empty() && screen.ui.ShowingDialogs().back() == "NoticeDialog") {
        screen.Click("DialogRoot/NoticeDialog/Main/CloseButton");
        screen.Seconds(1);
    }
}

// Compares red, green and blue only, each within the tolerance. A wanted channel of 0.5 becomes
// int(127.5 + 0.5) = 128, so with the default tolerance any byte from 120 to 136 passes.
bool Near(const vtest::Pixel& a, engine::Color c, int tolerance = 8) {
    auto byte = [](float v) { return int(v * 255.0f + 0.5f); };
    const int want[3] = {byte(c.r), byte(c.g), byte(c.b)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[size_t(i)] - want[i]) > tolerance) return false;
    return true;
}

}  // namespace

TEST_F(ZombieMatchScreen, TheFirstWavesZombiesAreDrawnWhereTheyStand) {
    screen.view.Scene()->SetModelsDir(dir.File("no-models"));  // their stand-in figures
    screen.StartGame(dir.Path());
    EnterMenu(screen);
    screen.Click("MenuCanvas/Bottom/ZombieButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelGrid/Zombie_Level_Forest");
    screen.Frames(2);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/SoloButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsStarted(); }, 900, "the count-in"));
    // The null test makes a controller that does not exist yet count as "not yet", so polling goes
    // on for up to 600 frames.
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            auto* d = game::zombie::ZombieMatchController::Instance();
            return d && d->ZombiesAlive() > 0;
        },
        600, "the first wave"));
    screen.Seconds(1.5f);  // risen from the ground
    {
        // The wave comes from the edges of the level: bring one into the player's view.
        auto use = screen.tw.Use();
        auto* d = game::zombie::ZombieMatchController::Instance();
        const engine::Vec3 own = d->characterController->GetTransform().Position();
        // front() needs a non-empty list, which the wait for a living zombie provides. The new
        // place is 4 units along x from the player.
        d->listZombieAlive.front()->GetComponent<engine::NavMeshAgent>()->Warp(own + engine::Vec3(4, 0, 0));
    }
    // One frame has to run after the warp so that the picture shows the new place. No frame runs
    // between Snap and the reading of the positions below, so the two belong to the same moment.
    screen.Frames(1);
    ASSERT_TRUE(screen.Snap());
    std::vector<engine::Vec3> zombies;
    std::string kind;
    {
        auto use = screen.tw.Use();
        for (auto& ref : game::zombie::ZombieMatchController::Instance()->listZombieAlive)
            if (ref.Get()) {
                zombies.push_back(ref->GetTransform().Position());
                // Overwritten on each pass: the last live zombie's id decides the one colour
                // looked for at every position.
                kind = ref->GetComponent<game::zombie::ZombieController>()->zombieID;
            }
    }
    ASSERT_FALSE(zombies.empty());
    int seen = 0;
    for (const engine::Vec3& at : zombies) {
        // The top of its figure, lit from above in its own colour.
        const engine::Vec2 p = screen.view.MapPoint(at + engine::Vec3(0, frontend::kZombieMarkHeight, 0));
        // A point outside the window has no pixel to read, so it is passed over and not counted as
        // a miss. The upper bounds are exclusive: a window 800 wide has columns 0 to 799.
        if (p.x < 0 || p.y < 0 || p.x >= float(screen.width) || p.y >= float(screen.height)) continue;
        if (Near(screen.AtWindow(int(p.x), int(p.y)), frontend::ZombieColour(kind))) ++seen;
    }
    // One match is enough, because the rest of the wave may still stand outside the view.
    EXPECT_GT(seen, 0) << "a zombie of the wave drawn in its kind's colour";
    ASSERT_TRUE(screen.Screenshot(dir.File("zombies.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_ZOMBIE_SCREENSHOT")) screen.Screenshot(keep);
}
