// The main menu as a player meets it: the top bar filled from the backend, each button opening
// its screen by name, the timed notices of the first menu of a run.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/i18n/Localization.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UILoginController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/rooms/PhotonNetworkManager.h"
#include "support/GameFixture.h"
#include "MenuFixture.h"

using namespace game;
using game::menu::UIMenuController;

namespace {

// These tests look at the menu from outside: texts, dialogs and panels found by path. Dialogs open
// and close over time, so most looks come after a short wait.
class MenuTest : public vtest::MenuFixture {
protected:
    std::string Text(const std::string& path) { return g.ui.ReadText(path); }
    void CloseDialogs() {
        DialogController::CloseAllDialogs();
        // The dialogs need time to go, or the next look at the dialog list could meet those just
        // closed.
        g.W().StepSeconds(0.6f);
    }
};

TEST_F(MenuTest, TheTopBarShowsThePlayersRecordsAndFollowsTheirChanges) {
    OpenMenu();
    auto use = g.Use();
    // A reference and not a copy: the checks after the reward read the changed values through it.
    const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
    EXPECT_EQ(Text("MenuCanvas/Upper/CharacterBaseInfo/CharacterName"), c.Name);
    EXPECT_EQ(Text("MenuCanvas/Upper/CharacterBaseInfo/CharacterLevel"), "Level " + std::to_string(c.Level));
    {
        // The level word is a term, written again at a language switch.
        auto& loc = g.W()->Service<platform::Localization>();
        // No step follows: the label has to change within the language switch itself.
        ASSERT_TRUE(loc.SetCurrentLanguage("French"));
        EXPECT_EQ(Text("MenuCanvas/Upper/CharacterBaseInfo/CharacterLevel"), "Niveau " + std::to_string(c.Level));
        ASSERT_TRUE(loc.SetCurrentLanguage("English"));
    }
    EXPECT_EQ(Text("MenuCanvas/Upper/CharacterBaseInfo/EXPBar/EXPValues"),
              std::to_string(c.CurrentEXP) + "/" + std::to_string(c.MaxEXP));
    EXPECT_EQ(Text("MenuCanvas/Upper/GoldButton/Text"), "1234");
    EXPECT_EQ(Text("MenuCanvas/Upper/GemButton/Text"), "56");
    auto* energy = economy::EnergyDataController::Instance();
    EXPECT_EQ(Text("MenuCanvas/Upper/Energy/EnergyBar/EnergyValue"),
              std::to_string(energy->dataOnServer.CurrentEnegies) + "/" + std::to_string(energy->baseData.MaxEnergies));
    auto* icon = g.ui.Find("MenuCanvas/Upper/CharacterBaseInfo/CharacterIcon")->GetComponent<engine::Image>();
    EXPECT_EQ(icon->SpriteName(), "CharacterSkin_01_Icon");

    bool music = false;
    for (const auto& r : g.W()->Service<engine::AudioRecorder>().Records())
        music |= r.kind == "Play" && r.clip.find("msc_menu") != std::string::npos;
    EXPECT_TRUE(music);
    EXPECT_EQ(StatsDataController::OpenMenuTimes(), 1);

    // A reward lands in the top bar at once: gold through the balances, experience in the box.
    g.GrantRewards({{"Gold", 100}, {"EXP", 10}}, false);
    g.W().Step(2);
    // 1234 from set-up plus the reward of 100.
    EXPECT_EQ(Text("MenuCanvas/Upper/GoldButton/Text"), "1334");
    EXPECT_EQ(Text("MenuCanvas/Upper/CharacterBaseInfo/EXPBar/EXPValues"),
              std::to_string(c.CurrentEXP) + "/" + std::to_string(c.MaxEXP));
    // With no experience at level 1 the sum is 1. The ten points either raise CurrentEXP or, if
    // the bar fills, raise Level, and in both cases the sum passes 1.
    EXPECT_GT(c.CurrentEXP + c.Level, 1);
}

TEST_F(MenuTest, TheTournamentsNoticeOpensHalfASecondIntoTheFirstMenuOfARunOnly) {
    OpenMenu(true);
    auto use = g.Use();
    g.W().StepSeconds(0.3f);
    EXPECT_TRUE(g.DialogNames().empty());
    // The looks at 0.3 s and 0.7 s lie on either side of the half second.
    g.W().StepSeconds(0.4f);
    EXPECT_EQ(g.DialogNames(), (std::vector<std::string>{"TournamentsDialog"}));
    // Kept in the preferences, so the count outlives the scene; the second menu brings it to 2.
    EXPECT_EQ(g.W()->Prefs().GetInt("timesMenuShowed"), 1);

    // Its info button opens the tournaments page; a link that is no https page is refused.
    std::vector<std::string> opened;
    // Replaces the opening of a page by a list, so no browser starts and each accepted link can be
    // compared.
    Master::S().openUrl = [&](const std::string& url) { opened.push_back(url); };
    Master::Instance()->gameInfo.linkWebsiteTournaments = "https://vexmora.example/tournaments";
    ASSERT_TRUE(g.Press("DialogRoot/TournamentsDialog/Main/InfoButton"));
    // The link is read at each press, so changing it between two presses tries both kinds in one
    // dialog.
    Master::Instance()->gameInfo.linkWebsiteTournaments = "javascript:alert(1)";
    ASSERT_TRUE(g.Press("DialogRoot/TournamentsDialog/Main/InfoButton"));
    // Still one entry after two presses: the second link was dropped.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vexmora.example/tournaments"}));
    CloseDialogs();

    // Back from a match: the next menu of the run stays quiet.
    g.W()->Scenes().Load("Empty");
    g.W().Step(2);
    // Loaded directly and not through OpenMenu, which would set the first-menu flag itself and
    // hide whether the first menu cleared it.
    g.W()->Scenes().Load("Menu");
    g.W().StepSeconds(1);
    EXPECT_TRUE(g.DialogNames().empty());
    // Both counters go up with each menu, whether or not the notice opens.
    EXPECT_EQ(StatsDataController::OpenMenuTimes(), 2);
    EXPECT_EQ(g.W()->Prefs().GetInt("timesMenuShowed"), 2);
}

TEST_F(MenuTest, EveryButtonOpensItsScreenByNameOrSaysItIsNotBuiltYet) {
    OpenMenu();
    auto use = g.Use();
    struct Case {
        const char* button;
        // A dialog's name with its parameters; the two shop rows differ only in the parameter.
        vtest::Shown opens;  // empty name: a screen not built yet, or a panel of the menu
        const char* notBuilt;
        const char* panel = nullptr;       // a panel of the menu canvas shown in place of a dialog
        const char* panelClose = nullptr;  // its close button
    } cases[] = {
        {"Bottom/BattleButton", {"GoToBattleDialog", {}}, nullptr},
        {"Upper/GemButton", {"TopUpDialog", {}}, nullptr},
        {"Upper/GoldButton", {"ShopDialog", {"Gold"}}, nullptr},
        {"Right/ShopButton", {"ShopDialog", {"Items"}}, nullptr},
        {"Upper/VIPButton", {"VIPDialog", {}}, nullptr},
        {"Right/FreeGemButton", {"GetFreeGemDialog", {}}, nullptr},
        {"Bottom/ZombieButton", {"ZombieMatchSelectionDialog", {}}, nullptr},
        {"Left/GiftCenterButton", {"GiftCenterDialog", {}}, nullptr},
        {"Left/DailyQuestButton", {"DailyQuestsDialog", {}}, nullptr},
        {"Left/AchievementButton", {"AchievementDialog", {}}, nullptr},
        {"Right/AchievementsMisionsButton", {"AchievementsMisionsDialog", {}}, nullptr},
        {"Left/RankingButton", {"RankingDialog", {}}, nullptr},
        {"Left/WheelButton", {"WheelDialog", {}}, nullptr},
        {"Left/MiniGamesButton", {}, nullptr, "MiniGamePanel(Clone)", "MiniGamePanel(Clone)/Content/CloseButton"},
        {"Left/TreasureChestButton", {"OpenTreasureChestDialog", {}}, nullptr},
        {"Right/GemstoneButton", {}, nullptr, "GemstoneDialog(Clone)/Main", "GemstoneDialog(Clone)/Main/CloseButton"},
    };
    // One menu serves all the rows, so each has to leave no dialog and no open panel behind for
    // the next press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(g.Press(std::string("MenuCanvas/") + c.button));
        g.W().StepSeconds(0.5f);
        if (c.panel) {
            EXPECT_TRUE(g.DialogNames().empty());
            engine::GameObject* panel = vtest::Ui(g.W()).Find(std::string("MenuCanvas/") + c.panel);
            // Asks for the parents as well, since a panel can be switched on and still be out of
            // sight.
            ASSERT_TRUE(panel && panel->ActiveInHierarchy());
            // Shown, it covers the buttons below it.
            ASSERT_TRUE(g.Press(std::string("MenuCanvas/") + c.panelClose));
            g.W().StepSeconds(0.5f);
        } else if (c.notBuilt) {
            EXPECT_TRUE(g.DialogNames().empty());
            const std::string line = std::string("UIMenuController: \"") + c.notBuilt + "\" is not built yet";
            int lines = 0;
            for (const auto& l : g.W().Log().Lines()) lines += l.text == line;
            EXPECT_EQ(lines, 1);
        } else {
            // Compares the whole list, so a second dialog or a wrong parameter fails as well.
            EXPECT_EQ(g.Dialogs(), (std::vector<vtest::Shown>{c.opens}));
        }
        CloseDialogs();
    }
    // The settings button asks for the settings dialog by name, whoever builds it.
    ASSERT_TRUE(g.Press("MenuCanvas/Upper/SettingsButton"));
    g.W().StepSeconds(0.5f);
    // With a template registered the dialog must open; without one the menu must log that it is
    // not built. Either way the press has an answer.
    EXPECT_TRUE(g.W()->GetResources().HasTemplate("SettingsDialog")
                    ? g.DialogNames() == std::vector<std::string>{"SettingsDialog"}
                    : g.W().Log().Has("UIMenuController: \"SettingsDialog\" is not built yet"));
    CloseDialogs();

    // The offer panels are out of sight until their buttons show them.
    EXPECT_FALSE(Active("MenuCanvas/FirstTopUpPanel(Clone)"));
    ASSERT_TRUE(g.Press("MenuCanvas/Right/FirstTopUpButton"));
    g.W().StepSeconds(0.5f);
    EXPECT_TRUE(Active("MenuCanvas/FirstTopUpPanel(Clone)"));
    ASSERT_TRUE(g.Press("MenuCanvas/FirstTopUpPanel(Clone)/CloseButton"));
    g.W().StepSeconds(0.5f);
    EXPECT_FALSE(Active("MenuCanvas/FirstTopUpPanel(Clone)"));
    ASSERT_TRUE(g.Press("MenuCanvas/Right/TodayPackButton"));
    g.W().StepSeconds(0.5f);
    EXPECT_TRUE(Active("MenuCanvas/TodayPackPanel(Clone)"));
}

TEST_F(MenuTest, TheEnergyCountdownShowsOnlyWhileRechargingWithItsWholeMinutes) {
    OpenMenu();
    auto use = g.Use();
    auto* energy = economy::EnergyDataController::Instance();
    struct Case {
        int current, maximum, remaining;
        // True only when energy is below the maximum and time remains: the fourth row is below it
        // with no time left, the last has time but nothing to fill.
        bool recharging;
        // Minutes and seconds: 125 is 2 times 60 plus 5, and 3725 is 62 times 60 plus 5, with no
        // hours split off.
        const char* countdown;
        // Current over maximum, so 40 of 100 gives 0.4. The last row has a maximum of 0, where a
        // plain division would give no usable value, and expects 1.
        float fill;
    } cases[] = {
        {100, 100, 300, false, "05:00", 1},  // full: whatever the stored time remaining
        {40, 100, 125, true, "02:05", 0.4f},
        {40, 100, 3725, true, "62:05", 0.4f},  // past an hour the minutes go on counting
        {40, 100, 0, false, "00:00", 0.4f},
        {3, 0, 10, false, "00:10", 1},  // a table without a maximum shows a full bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        energy->dataOnServer.CurrentEnegies = c.current;
        energy->baseData.MaxEnergies = c.maximum;
        energy->dataOnServer.TimeRemainingToTheNextRecharge = c.remaining;
        // Called by hand after the three fields are set, so the row does not depend on when the
        // menu next refreshes.
        Menu()->SetEnergy();
        EXPECT_EQ(Active("MenuCanvas/Upper/Energy/EnergyTimeRemaining"), c.recharging);
        EXPECT_EQ(Active("MenuCanvas/Upper/Energy/EnergyButton"), c.recharging);
        // The text is written even while its object is hidden, as the 05:00 of the full row shows.
        EXPECT_EQ(Text("MenuCanvas/Upper/Energy/EnergyTimeRemaining"), c.countdown);
        EXPECT_FLOAT_EQ(g.ui.Find("MenuCanvas/Upper/Energy/EnergyBar/Forceground")->GetComponent<engine::Image>()->FillAmount(),
                        c.fill);
    }
}

TEST_F(MenuTest, TheWheelTextKeepsTheSpinsOrCountsDownToTheNextFreeSpin) {
    auto use = g.Use();
    auto* wheel = liveops::MiniGameDataController::Instance();
    wheel->dataOnServer.WheelOfPownTimes = 2;
    OpenMenu();
    // 500 s are pending, yet with spins left the text keeps their number and shows no countdown.
    wheel->secondsRemaining = 500;
    g.W().Step(3);
    EXPECT_EQ(Text("MenuCanvas/Left/WheelButton/WheelText"), "Spins: 2");

    wheel->dataOnServer.WheelOfPownTimes = 0;
    // 3661 is 3600 plus 60 plus 1: one hour, one minute and one second.
    wheel->secondsRemaining = 3661;
    // One step only: a longer wait would let the timer count seconds off the expected text.
    g.W().Step(1);
    EXPECT_EQ(Text("MenuCanvas/Left/WheelButton/WheelText"), "01:01:01");
    wheel->secondsRemaining = 0;
    g.W().Step(1);
    // With no spins and no time left the text is a single space, neither a zero count nor a zero
    // clock.
    EXPECT_EQ(Text("MenuCanvas/Left/WheelButton/WheelText"), " ");
    // The free spin comes back while the menu is open (the wheel's one-second timer).
    wheel->CheckNewDay();
    g.W().Step();
    EXPECT_EQ(wheel->dataOnServer.WheelOfPownTimes, 1);
    EXPECT_EQ(Text("MenuCanvas/Left/WheelButton/WheelText"), "Spins: 1");
    g.W().Step(3);
    EXPECT_EQ(Text("MenuCanvas/Left/WheelButton/WheelText"), "Spins: 1");
}

TEST_F(MenuTest, ReturningFromAMatchDisconnectsAndChecksTheRankRewardsAgain) {
    OpenMenu();
    auto use = g.Use();
    auto* ranking = liveops::RankingDataController::Instance();
    g.W()->Scenes().Load("Empty");
    g.W().Step(2);
    auto& rooms = PhotonNetworkManager::Client();
    // Offline mode counts as connected without a network, which gives the returning menu something
    // to disconnect.
    ASSERT_TRUE(rooms.SetOfflineMode(true));  // the match's room
    ASSERT_TRUE(rooms.IsConnected());
    // Set while no menu exists, so it is the creation of the next one that has to clear them.
    ranking->isCanGetRankingRewardsPVP = true;
    ranking->isCanGetRankingRewardsZombie = true;
    g.W()->Scenes().Load("Menu");
    // No step lies between the load and this check: the disconnect happens while the scene is
    // being loaded.
    EXPECT_FALSE(rooms.IsConnected());
    EXPECT_FALSE(ranking->isCanGetRankingRewardsPVP) << "cleared when the menu is created";
    EXPECT_FALSE(ranking->isCanGetRankingRewardsZombie);

}

// The operators' notices, once after a login: the active ones for the player's country.
TEST_F(MenuTest, TheNoticesOfThePlayersCountryShowOnceAfterALogin) {
    auto use = g.Use();
    auto& notices = NoticeDataController::Instance()->notices.listNotice;
    auto notice = [](const char* content, const char* region, bool active) {
        NoticeDataController::Notice n;
        n.Content = content;
        n.Region = region;
        n.IsActive = active;
        return n;
    };
    // Of the four, "everyone" names no region and passes for any country, "here" matches vn
    // against VN without regard to case, "elsewhere" names another country and "old" is switched
    // off.
    notices = {notice("everyone", "", true), notice("here", "vn", true), notice("elsewhere", "US", true),
               notice("old", "", false)};
    GeoDataController::Instance()->geoData.countryCode = "VN";
    // The login raises this flag and the menu takes it down, so a menu opened for another reason
    // asks for no notices.
    UILoginController::S().checkNotice = true;
    OpenMenu();
    g.W().StepSeconds(0.6f);
    // The later notice in the list comes first: "here" before "everyone". The content is the first
    // of the three parameters.
    EXPECT_EQ(g.Dialogs(), (std::vector<vtest::Shown>{{"NoticeDialog", {"here", "", ""}},
                                                      {"NoticeDialog", {"everyone", "", ""}}}));
    EXPECT_FALSE(UILoginController::S().checkNotice);
    CloseDialogs();

    // The flag stays down for this load, so the same notices do not open again.
    g.W()->Scenes().Load("Menu");
    g.W().StepSeconds(0.6f);
    EXPECT_TRUE(g.DialogNames().empty());
}

// A notice seen at one login stays closed at the next; a new or changed one still shows.
TEST_F(MenuTest, ANoticeAlreadySeenDoesNotOpenAgainAtTheNextLogin) {
    OpenMenu();
    auto use = g.Use();
    CloseDialogs();
    auto& notices = NoticeDataController::Instance()->notices.listNotice;
    auto notice = [](const char* content) {
        NoticeDataController::Notice n;
        n.Content = content;
        n.IsActive = true;
        return n;
    };
    // Imitates a login by raising the flag and loading the menu again, and returns the first
    // parameter of each notice in the order of the dialogs.
    auto login = [&] {
        UILoginController::S().checkNotice = true;
        g.W()->Scenes().Load("Menu");
        g.W().StepSeconds(0.6f);
        std::vector<std::string> shown;
        for (const auto& d : g.Dialogs())
            if (d.name == "NoticeDialog") shown.push_back(d.params.empty() ? "" : d.params[0]);
        // Closed before returning, so the next login does not find these still open and take them
        // for new.
        CloseDialogs();
        return shown;
    };
    notices = {notice("maps"), notice("sale")};
    EXPECT_EQ(login(), (std::vector<std::string>{"sale", "maps"}));
    EXPECT_TRUE(login().empty()) << "both were seen";
    // "maps" is known by its text and stays closed; the changed sale text no longer matches the
    // seen one and counts as new, like "event".
    notices = {notice("maps"), notice("sale ends friday"), notice("event")};
    EXPECT_EQ(login(), (std::vector<std::string>{"event", "sale ends friday"}));
    // Kept across a restart: the list lives in the device's preferences.
    g.W()->Prefs().Save();
    EXPECT_NE(g.W()->Prefs().GetString("Notice.Seen"), "");
    // The list is unchanged since the last login, so all three notices are now seen.
    EXPECT_TRUE(login().empty());
}

}  // namespace
