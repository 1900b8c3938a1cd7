// The gun panel as a player uses it in the window: from the main menu's gun button, an upgrade,
// a look at the frag boxes, then a buy and the equip of the bought gun, every step a mouse click.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/weapons/GunDataController.h"
#include "OffscreenView.h"

using GunPanelScreen = vtest::OffscreenFixture;

TEST_F(GunPanelScreen, AGunIsUpgradedBoughtAndEquippedWithTheMouse) {
    screen.StartGame(dir.Path());
    screen.Frames(2);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the first-time setup"));
    // Signed in with every record loaded: straight to the menu, as a returning player lands.
    {
        auto use = screen.tw.Use();
        screen.tw->Scenes().Load("Menu");
    }
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 60, "the menu"));
    screen.Seconds(1);
    // What greets a player in the menu (the operators' notice, the tournaments) is closed first.
    for (int i = 0; i < 4 && !screen.ui.ShowingDialogs().empty(); ++i) {
        const std::string top = screen.ui.ShowingDialogs().back();
        screen.Click("DialogRoot/" + top + "/Main/CloseButton");
        screen.Seconds(0.6f);
    }
    ASSERT_TRUE(screen.ui.ShowingDialogs().empty());

    auto use = screen.tw.Use();
    auto* guns = game::weapons::GunDataController::Instance();
    // What the player has earned so far: gold for an upgrade, level 5 and Gun_04's 30 frags.
    bool paid = false;
    game::economy::CurrencyController::Instance()->SetGold(500, [&] { paid = true; });
    ASSERT_TRUE(screen.FramesUntil([&] { return paid; }, 120, "the gold"));
    game::character::CharacterDataController::Instance()->dataOnServer.Level = 5;
    guns->AddGunFrags("Gun_04", 30, true);

    screen.Click("MenuCanvas/Bottom/GunButton");
    screen.Seconds(1.8f);
    const std::string panel = "MenuCanvas/GunPanel(Clone)/Main";
    ASSERT_TRUE(screen.ui.Find(panel)->ActiveInHierarchy()) << "the gun panel is open";
    EXPECT_EQ(screen.ui.ReadText(panel + "/WeaponName"), "LASE GUN");

    // Upgrade the damage of the equipped gun.
    screen.Click(panel + "/ValuesRoot/GunValueItem(Clone)/UpgradeButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return (*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0] == 1; }, 120,
                                   "the upgrade"));
    EXPECT_EQ(game::economy::CurrencyController::Instance()->Gold(), 400);
    screen.Frames(2);
    EXPECT_EQ(screen.ui.ReadText(panel + "/ValuesRoot/GunValueItem(Clone)/UpgradedTimesRoot/UpgradedTimes"), "+1");

    // The frag boxes open from the panel and close again.
    screen.Click(panel + "/Side/FragsButton");
    screen.Seconds(0.6f);
    const std::string frags = "MenuCanvas/GunPanel(Clone)/GetGunFragsPanel/Main";
    ASSERT_TRUE(screen.ui.Find(frags)->ActiveInHierarchy());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT_FRAGS")) {
        screen.Snap();
        screen.Screenshot(keep);
    }
    screen.Click(frags + "/CloseButton");
    screen.Seconds(0.6f);
    EXPECT_FALSE(screen.ui.Find(frags)->ActiveInHierarchy());

    // Three steps right to Gun_04, then buy it.
    for (int i = 0; i < 3; ++i) screen.Click(panel + "/NextButton");
    auto* gunPanel = game::weaponmenus::GunPanelController::Current();
    ASSERT_EQ(gunPanel->currentID, "Gun_04");
    screen.Seconds(0.5f);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT_PANEL")) {
        screen.Snap();
        screen.Screenshot(keep);
    }
    screen.Click(panel + "/Side/BuyButton");
    screen.Seconds(1.2f);
    EXPECT_TRUE(guns->GetGunDataByID("Gun_04")->IsUnlocked);
    ASSERT_TRUE(screen.ui.Find("DialogRoot/BuyGunCompleteDialog/Main")->ActiveInHierarchy());
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/gunpanel.png"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);
    screen.Click("DialogRoot/BuyGunCompleteDialog/Main/EquipButton");
    screen.Seconds(1);
    EXPECT_EQ(guns->dataOnServer.EquippedGunID, "Gun_04");
    EXPECT_TRUE(screen.ui.Find(panel + "/Side/EquipedButton")->ActiveSelf());
}
