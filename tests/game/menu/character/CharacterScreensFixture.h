#pragma once
// A signed-in player with every record a reward reaches loaded, in the main menu, with the
// character and gemstone screens found by path.
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/shop/TopUpDataController.h"
#include "support/GameFixture.h"

namespace vtest {

class CharacterScreensTest : public ::testing::Test {
protected:
    static constexpr const char* kPanel = "MenuCanvas/CharacterPanel(Clone)";
    static constexpr const char* kDialog = "MenuCanvas/GemstoneDialog(Clone)";

    SignedInGame g;

    void SetUp() override { g.LoadRewardOwners(); }

    // Player records stored before the loaders read them.
    void LoadGemstones(const std::string& json) {
        g.StoreRecord("GemstoneData", json);
        ASSERT_TRUE(g.ReadAll());
        auto use = g.Use();
        g.Load([](auto ok, auto fail) { game::character::GemstoneDataController::Instance()->GetAndSetData(ok, fail); });
    }

    void OpenMenu() {
        auto use = g.Use();
        // Not the first menu of the run: no tournaments notice over the screens.
        game::shop::TopUpDataController::Instance()->MainMenuFirstTime = false;
        g.W()->Scenes().Load("Menu");
        g.W().Step(3);
        ASSERT_NE(g.ui.Find("MenuCanvas"), nullptr);
    }

    // The character panel as the player opens it: the bottom button, the camera's flight.
    void OpenCharacterPanel() {
        ASSERT_TRUE(g.Press("MenuCanvas/Bottom/CharacterButton"));
        g.W().StepSeconds(1.4f);
        ASSERT_TRUE(g.ui.Find(std::string(kPanel) + "/Main")->ActiveInHierarchy()) << "the panel is shown";
    }

    void OpenGemstoneDialog() {
        ASSERT_TRUE(g.Press("MenuCanvas/Right/GemstoneButton"));
        g.W().StepSeconds(0.5f);
        ASSERT_TRUE(g.ui.Find(std::string(kDialog) + "/Main")->ActiveInHierarchy()) << "the dialog is shown";
    }

    std::string Path(const char* root, const std::string& rest) { return std::string(root) + "/" + rest; }
    game::character::GemstoneDataController& Gems() { return *game::character::GemstoneDataController::Instance(); }
};

}  // namespace vtest
