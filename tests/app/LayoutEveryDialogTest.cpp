// Every dialog and offer panel the menu opens, in every shipped language, as laid out on the
// 1280 x 720 window: each label's text fits its box and no widget reaches outside the screen;
// the menu's help labels too, and they cover no button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "game/backend/UILoginController.h"
#include "platform/i18n/Localization.h"

namespace {

// One language a test, so each stays well inside the runner's time limit.
class EveryDialog : public vtest::OffscreenFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Ilse");
        ASSERT_FALSE(HasFailure());
    }
    bool Showing(const std::string& path) {
        auto use = screen.tw.Use();
        engine::GameObject* go = screen.ui.Find(path);
        return go && go->ActiveInHierarchy();
    }
    void Check(const std::string& language, const std::string& path) {
        checked.push_back(path);
        for (const auto& o : vtest::TextOverflows(screen, path)) ADD_FAILURE() << language << ": text outside: " << o;
        for (const auto& o : vtest::OffScreenWidgets(screen, path)) ADD_FAILURE() << language << ": off screen: " << o;
    }
    // Every dialog showing and every offer panel in front.
    void CheckShowing(const std::string& language) {
        for (const auto& d : screen.ui.ShowingDialogs()) Check(language, "DialogRoot/" + d);
        for (const char* panel : {"MenuCanvas/FirstTopUpPanel(Clone)", "MenuCanvas/TodayPackPanel(Clone)",
                                  "MenuCanvas/MiniGamePanel(Clone)", "MenuCanvas/OpenTreasureChestPanel(Clone)"})
            if (Showing(panel)) Check(language, panel);
    }
    // Escape until the menu is at home again.
    void Back() {
        for (int i = 0; i < 6; ++i) {
            screen.Key(SDLK_ESCAPE, true);
            screen.Key(SDLK_ESCAPE, false);
            screen.Seconds(0.8f);
        }
    }
    // The help labels at home: their texts fit, and none covers a button of the menu.
    void CheckHelpLabels(const std::string& language, const std::vector<std::string>& buttons) {
        Check(language, "MenuCanvas/HelpLabels");
        for (const char* label : {"CharacterHelp", "ZombieHelp", "ShopHelp"}) {
            const std::string path = std::string("MenuCanvas/HelpLabels/") + label + "/Bubble";
            EXPECT_TRUE(Showing(path)) << language << ": " << label;
            const engine::Rect l = screen.ScreenRectOf(path);
            for (const std::string& button : buttons) {
                const engine::Rect b = screen.ScreenRectOf(button);
                const bool apart = l.XMax() <= b.x || b.XMax() <= l.x || l.YMax() <= b.y || b.YMax() <= l.y;
                EXPECT_TRUE(apart) << language << ": " << label << " covers " << button;
            }
        }
    }
    std::vector<std::string> checked;
};

TEST_P(EveryDialog, FitsTheScreenInEveryShippedLanguage) {
    std::vector<std::string> languages;
    {
        auto use = screen.tw.Use();
        for (const auto& l : screen.tw->Service<platform::Localization>().Languages()) languages.push_back(l.name);
    }
    ASSERT_EQ(languages.size(), 7u);
    // Each menu button that opens a dialog or a panel; the shop's tabs are looked at one by one.
    const std::vector<std::string> buttons{
        "MenuCanvas/Upper/GoldButton",          "MenuCanvas/Upper/GemButton",
        "MenuCanvas/Upper/VIPButton",           "MenuCanvas/Upper/SettingsButton",
        "MenuCanvas/Left/GiftCenterButton",     "MenuCanvas/Left/DailyQuestButton",
        "MenuCanvas/Left/AchievementButton",    "MenuCanvas/Left/RankingButton",
        "MenuCanvas/Left/WheelButton",          "MenuCanvas/Left/MiniGamesButton",
        "MenuCanvas/Left/TreasureChestButton",  "MenuCanvas/Right/FirstTopUpButton",
        "MenuCanvas/Right/TodayPackButton",     "MenuCanvas/Right/ShopButton",
        "MenuCanvas/Right/FreeGemButton",       "MenuCanvas/Right/TournamentsButton",
        "MenuCanvas/Right/AchievementsMisionsButton", "MenuCanvas/Bottom/ZombieButton",
        "MenuCanvas/Bottom/BattleButton"};
    {
        const std::string language = languages.at(size_t(GetParam()));
        {
            auto use = screen.tw.Use();
            ASSERT_TRUE(screen.tw->Service<platform::Localization>().SetCurrentLanguage(language));
            // As after a login on a new device: the operators' notices open with the menu.
            game::UILoginController::S().checkNotice = true;
            screen.tw->Prefs().SetString("Notice.Seen", "");
            screen.tw->Scenes().Load("Menu");
        }
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 300, "the menu"));
        screen.Seconds(1.5f);
        // What the menu opens by itself first.
        EXPECT_FALSE(screen.ui.ShowingDialogs().empty()) << language << ": the notices open";
        CheckShowing(language);
        Back();
        ASSERT_TRUE(screen.ui.ShowingDialogs().empty()) << language;
        std::vector<std::string> everyButton = buttons;
        for (const char* b : {"GunButton", "SecondWeaponButton", "CharacterButton", "ChangeWeaponButton"})
            everyButton.push_back(std::string("MenuCanvas/Bottom/") + b);
        CheckHelpLabels(language, everyButton);
        for (const std::string& button : buttons) {
            if (!Showing(button)) continue;
            screen.Click(button);
            screen.Seconds(1.2f);
            CheckShowing(language);
            if (button == "MenuCanvas/Right/ShopButton")
                for (const char* tab : {"GoldTab", "BuffItemsTab", "RezezuvadiTab"}) {
                    screen.Click(std::string("DialogRoot/ShopDialog/Main/") + tab);
                    screen.Frames(3);
                    CheckShowing(language);
                }
            if (button == "MenuCanvas/Bottom/BattleButton")
                for (const char* form : {"CreateMatchButton", "JoinMatchButton"}) {
                    // The battle dialog's create and join forms, each from a fresh battle dialog.
                    Back();
                    screen.Click(button);
                    screen.Seconds(1.2f);
                    screen.Click(std::string("DialogRoot/GoToBattleDialog/Main/") + form);
                    screen.Seconds(1.2f);
                    const auto showing = screen.ui.ShowingDialogs();
                    const std::string opened = form == std::string("CreateMatchButton") ? "CreateMatchDialog" : "JoinMatchDialog";
                    EXPECT_NE(std::find(showing.begin(), showing.end(), opened), showing.end()) << language << ": " << form;
                    CheckShowing(language);
                    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT"))
                        screen.Screenshot(std::string(keep) + "_" + language + "_" + form + ".png");
                }
            Back();
            EXPECT_TRUE(screen.ui.ShowingDialogs().empty()) << language << " after " << button;
        }
    }
    EXPECT_GT(checked.size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryDialog, ::testing::Range(0, 7));

}  // namespace
