// The gemstone dialog as the player sees it in the window: opened from the menu's button, a
// slot tapped with the mouse, the bag gemstone that fits it tapped into it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/character/GemstoneDataController.h"
#include "game/menu/character/GemstoneDialog.h"
#include "OffscreenView.h"

using GemstoneScreen = vtest::OffscreenFixture;

TEST_F(GemstoneScreen, AGemstoneIsSetIntoASlotWithTheMouse) {
    using GDC = game::character::GemstoneDataController;
    screen.StartGame(dir.Path());
    // A player who won a gemstone and comes back to the menu.
    screen.EnterMenuAsGuest([&] { EXPECT_TRUE(GDC::Instance()->AddGemstone("Gemstone_Main_Damage_2_-1", 1)); });

    const std::string dialog = "MenuCanvas/GemstoneDialog(Clone)/Main/";
    screen.Click("MenuCanvas/Right/GemstoneButton");
    screen.Seconds(0.5f);
    EXPECT_EQ(screen.ui.ReadText(dialog + "Left/LeftTitle"), "Gemstone Slots");
    screen.Click(dialog + "Left/GemstonesPage/GemstonesMain/Slot1/Gemstone(Clone)");
    screen.Seconds(0.3f);
    EXPECT_EQ(screen.ui.ReadText(dialog + "Right/RightTitle"), "Gemstones for this slot");
    ASSERT_TRUE(screen.Snap());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + ".list.png");
    screen.Click(dialog + "Right/ListGemstoneToSet/ListGemstone/GemstoneInDetail(Clone)");
    screen.Seconds(0.5f);

    {
        auto use = screen.tw.Use();
        auto* gems = GDC::Instance();
        ASSERT_EQ(gems->listGemstoneSet.size(), 1u);
        EXPECT_EQ(gems->listGemstoneSet[0].ID, "Gemstone_Main_Damage_2_1");
        EXPECT_TRUE(gems->listGemstoneNotSet.empty());
        EXPECT_TRUE(game::menu::GemstoneDialog::Current()->gemstonesAtSlot.at(1)->isSet);
    }
    EXPECT_EQ(screen.ui.ReadText(dialog + "Right/TotalValues/Damage/Value"), "+2.2%");
    EXPECT_EQ(screen.ui.ReadText(dialog + "Right/TotalValues/TotalScore"), "2");
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/gemstones.png"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);

    // The chest offers slide in over the dialog; the hourly chest is free to open.
    screen.Click(dialog + "Left/GetGemstoneButton");
    screen.Seconds(0.5f);
    const std::string offers = "MenuCanvas/GemstoneDialog(Clone)/GetGemstonePanel/Main/ListGemstoneChest/";
    EXPECT_GT(screen.ScreenRectOf(offers + "GemstoneChestSelect(Clone)/OpenFreeButton").width, 0);
    ASSERT_TRUE(screen.Snap());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + ".offers.png");
}
