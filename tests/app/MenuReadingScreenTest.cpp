// The menu as a player reads and leaves it in the window: prices readable on their buttons, the
// first top-up offer leading to the top-up dialog, the top-up balances after a purchase, and
// Escape closing what is on top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "game/economy/CurrencyController.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

class MenuReading : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Wren");
        ASSERT_FALSE(HasFailure());
    }
    void Keep(const std::string& what) {
        if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) {
            screen.Snap();
            screen.Screenshot(std::string(keep) + "-" + what + ".png");
        }
    }
    bool Showing(const std::string& path) {
        engine::GameObject* go = screen.ui.Find(path);
        return go && go->ActiveInHierarchy();
    }
    void Escape() {
        screen.Key(SDLK_ESCAPE, true);
        screen.Key(SDLK_ESCAPE, false);
        screen.Seconds(1);
    }
    // Pixels inside `r` (screen rectangle) far from `background`.
    int PixelsUnlike(const Rect& r, const vtest::Pixel& background) {
        int n = 0;
        for (int y = int(r.y) + 1; y < int(r.YMax()) - 1; ++y)
            for (int x = int(r.x) + 1; x < int(r.XMax()) - 1; ++x) {
                const vtest::Pixel p = screen.At(float(x), float(y));
                int d = 0;
                for (size_t i = 0; i < 3; ++i) d += std::abs(p[i] - background[i]);
                if (d > 150) ++n;
            }
        return n;
    }
};

TEST_F(MenuReading, TheGunUpgradePriceStandsOutFromItsButton) {
    screen.Click("MenuCanvas/Bottom/GunButton");
    screen.Seconds(1.8f);
    const std::string row = "MenuCanvas/GunPanel(Clone)/Main/ValuesRoot/GunValueItem(Clone)";
    ASSERT_TRUE(screen.ui.Find(row + "/UpgradeButton")) << "the stat rows are showing";
    Keep("gunpanel");
    ASSERT_TRUE(screen.Snap());
    const Rect button = screen.ScreenRectOf(row + "/UpgradeButton");
    const Rect price = screen.ScreenRectOf(row + "/UpgradeButton/PriceRoot/Price");
    ASSERT_GT(button.width, 0);
    ASSERT_GT(price.width, 0);
    EXPECT_FALSE(screen.ui.ReadText(row + "/UpgradeButton/PriceRoot/Price").empty());
    // The button's own colour, at its corner away from the icon and the price.
    const vtest::Pixel face = screen.At(button.x + 3, button.y + 3);
    EXPECT_GT(PixelsUnlike(price, face), 30) << "the price's glyphs are drawn in a colour unlike the button's";
}

TEST_F(MenuReading, FirstTopUpLeadsToTheTopUpDialogAndEscapeClosesIt) {
    screen.Click("MenuCanvas/Right/FirstTopUpButton");
    screen.Seconds(1);
    ASSERT_TRUE(Showing("MenuCanvas/FirstTopUpPanel(Clone)")) << "the offer is showing";
    Keep("firsttopup");
    screen.Click("MenuCanvas/FirstTopUpPanel(Clone)/TopUpButton");
    screen.Seconds(1.5f);
    EXPECT_EQ(screen.ui.ShowingDialogs(), std::vector<std::string>{"TopUpDialog"});

    // Escape is back: the top-up dialog closes, then nothing more happens at home.
    Escape();
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty());
    Escape();
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty());
    EXPECT_EQ(screen.Scene(), "Menu");

    // The offer panel closes on Escape too.
    screen.Click("MenuCanvas/Right/FirstTopUpButton");
    screen.Seconds(1);
    Escape();
    EXPECT_FALSE(Showing("MenuCanvas/FirstTopUpPanel(Clone)"));
}

TEST_F(MenuReading, EscapeClosesOnlyTheDialogOnTop) {
    screen.Click("MenuCanvas/Upper/GemButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/TopUpDialog/Main/FreeGemButton");
    screen.Seconds(1);
    ASSERT_EQ(screen.ui.ShowingDialogs(), (std::vector<std::string>{"TopUpDialog", "GetFreeGemDialog"}));
    Escape();
    EXPECT_EQ(screen.ui.ShowingDialogs(), std::vector<std::string>{"TopUpDialog"});
    Escape();
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty());
}

TEST_F(MenuReading, TheTopUpBalancesFollowAPurchase) {
    screen.Click("MenuCanvas/Upper/GemButton");
    screen.Seconds(1);
    const std::string dialog = "DialogRoot/TopUpDialog/Main/";
    int gem = 0;
    {
        auto use = screen.tw.Use();
        gem = game::economy::CurrencyController::Instance()->Gem();
    }
    EXPECT_EQ(screen.ui.ReadText(dialog + "CurrentGemValue"), std::to_string(gem));
    // The first gem pack, bought through the store with the mouse.
    screen.Click(dialog + "ListPack/ListCurrenyPackItem(Clone)/BuyButton");
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return game::economy::CurrencyController::Instance()->Gem() > gem;
        },
        600, "the gems of the purchase"));
    screen.Seconds(2);
    // Whatever the store's confirmation shows, the dialog's numbers are the balances now.
    int gemNow = 0, goldNow = 0;
    {
        auto use = screen.tw.Use();
        gemNow = game::economy::CurrencyController::Instance()->Gem();
        goldNow = game::economy::CurrencyController::Instance()->Gold();
    }
    EXPECT_EQ(screen.ui.ReadText(dialog + "CurrentGemValue"), std::to_string(gemNow));
    EXPECT_EQ(screen.ui.ReadText(dialog + "CurrentGoldValue"), std::to_string(goldNow));
    Keep("topup-after");
}

}  // namespace
