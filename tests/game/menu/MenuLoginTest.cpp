// A returning player's start as the device runs it: the real login chain on the embedded
// backend lands in the menu, whose top bar shows what the backend keeps for that player.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/economy/EnergyDataController.h"
#include "game/menu/UIMenuController.h"
#include "platform/backend/BackendClient.h"
#include "support/RealLoginFixture.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

class MenuLogin : public vtest::RealLoginFixture {};

// Two runs of the game: the first creates the player and leaves records on the backend, the second
// must reach the menu from those alone, with no button pressed.
TEST_F(MenuLogin, AReturningPlayersLoginLandsInTheMenuWithTheTopBarFromTheBackend) {
    {
        // The first start: consent, the guest sign-in, the fighter's name.
        auto w = StartGame();
        vtest::Ui ui(*w);
        auto use = w->Use();
        ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
        w->StepSeconds(0.5f);
        ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
        w->StepSeconds(0.5f);
        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
        // The wait is bounded, so a stuck login fails here with a dump of the world instead of
        // hanging.
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        ASSERT_EQ(Scene(*w), "FirstSetCharacterInfo");
        ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Rin"));
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "FirstSetCharacterInfo"; }, 300)) << Dump(*w);
        // The training done, and gold the backend granted meanwhile.
        int writes = 0;
        // Both callbacks count through a reference to a local, so the wait below also keeps that
        // local alive until the answers have come.
        PlayFabManager::Instance()->SetPlayerData("TutorialData", R"({"ListTutorialDone":["Tutorial_Training"]})",
                                                  [&] { ++writes; });
        (*w)->Service<platform::backend::BackendClient>().AddUserVirtualCurrency(
            "GO", 777, [&](const platform::backend::Result<platform::backend::CurrencyResult>& r) { writes += r ? 1 : 0; });
        // A refused currency grant adds nothing to the count, so the wait runs out and the test
        // stops here. The block then ends and takes the first run with it before the second
        // starts.
        ASSERT_TRUE(w->RunUntil([&] { return writes == 2; }, 60));
    }

    auto w = StartGame(true);
    vtest::Ui ui(*w);
    auto use = w->Use();
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "Menu"; }, 600)) << Dump(*w);
    w->Step(3);
    // -1 stands for no answer yet; a failed request leaves it there and the wait below fails.
    int gold = -1;
    (*w)->Service<platform::backend::BackendClient>().GetUserInventory(
        [&](const platform::backend::Result<platform::backend::Inventory>& r) {
            if (r) gold = r.Value().virtualCurrency.at("GO");
        });
    ASSERT_TRUE(w->RunUntil([&] { return gold >= 0; }, 60));
    // At least 777, since the player may hold other gold besides the grant; the top bar is
    // compared with the exact balance.
    EXPECT_GE(gold, 777);
    EXPECT_EQ(ui.ReadText("MenuCanvas/Upper/CharacterBaseInfo/CharacterName"), "Rin");
    EXPECT_EQ(ui.ReadText("MenuCanvas/Upper/CharacterBaseInfo/CharacterLevel"), "Level 1");
    EXPECT_EQ(ui.ReadText("MenuCanvas/Upper/GoldButton/Text"), std::to_string(gold));
    auto* energy = economy::EnergyDataController::Instance();
    EXPECT_EQ(ui.ReadText("MenuCanvas/Upper/Energy/EnergyBar/EnergyValue"),
              std::to_string(energy->dataOnServer.CurrentEnegies) + "/" + std::to_string(energy->baseData.MaxEnergies));
    EXPECT_EQ(ErrorsFrom(*w, "UIMenuController"), 0);
    EXPECT_EQ(ErrorsFrom(*w, "Resources"), 0) << Dump(*w);
    // An animator asked for a state it lacks only logs the fact, so the log is searched for it.
    EXPECT_FALSE(w->Log().HasPart("Animator.Play: no state")) << Dump(*w);
}

}  // namespace
