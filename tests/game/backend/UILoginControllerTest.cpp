/*
 * Runs the login scene from consent to the first scene of the game, with sign-in, alerts and
 * loaders replaced by functions that record the call and mostly answer at once. Remembered
 * preferences decide whether a sign-in starts by itself or waits for a button. After it the chain
 * of named steps loads the data, and the player's name and training decide where the login lands.
 * Tests replace a single hook or step to hold, fail or count it, and must do so before the scene
 * is opened. The smaller dialogs around the login are checked at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/PrivacyPolicyDialog.h"
#include "game/backend/LoginSteps.h"
#include "game/backend/RateGameDialog.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogController.h"
#include "game/Game.h"
#include "game/foundation/LanguageItem.h"
#include "game/foundation/LanguageSelectionDialog.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

using namespace game;
using LoginType = UILoginController::LoginType;

namespace {

// A login scene over stand-in services, counting what the chain asked for.
struct LoginFixture {
    vtest::TestWorld tw;
    // The least the chain needs to get through: empty tables are enough where only their presence
    // matters here.
    std::map<std::string, std::string> titleData{{"GameInfoData", R"({"linkGooglePlay":"https://play.example/v"})"},
                                                 {"Notices", R"({"listNotice":[]})"},
                                                 {"MatchBaseData_2.0", "{}"}};
    // One entry for each sign-in asked for, in order, so both the method and the number of
    // attempts can be checked.
    std::vector<LoginType> signIns;
    std::vector<std::string> events;
    // Stays empty until the scene asks for consent, so testing it tells whether the dialog was
    // requested; calling it plays the player's agreement.
    std::function<void()> agree;
    // Holds the alert's Yes without running it. Empty means that no connection alert was raised.
    std::function<void()> connectFailYes;
    bool alertShown = false;
    std::string alertText;
    bool newerVersion = false;
    bool hasName = true;
    bool tutorialDone = true;
    // Stays at -1 if the step that records it is never reached.
    float amountAtLastStep = -1;
    int publishes = 0;

    LoginFixture() {
        auto use = tw.Use();
        // Comes before the replacements: installing the game registers its real loaders, and what
        // is set afterwards takes their place.
        Game::Install(tw.W());
        auto& s = UILoginController::S();
        s.signIn = [this](LoginType t, std::function<void()> ok, UILoginController::OnFail) {
            signIns.push_back(t);
            ok();
        };
        s.showPrivacyPolicyDialog = [this](std::function<void()> onAgree) { agree = std::move(onAgree); };
        s.isLoadingAlertShown = [this] { return alertShown; };
        s.showLoadingAlert = [this](const std::string& text) {
            alertShown = true;
            alertText = text;
        };
        s.closeLoadingAlert = [this] { alertShown = false; };
        s.checkVersion = [this](std::function<void(bool)> onResult, UILoginController::OnFail) { onResult(newerVersion); };
        s.trackEvent = [this](const std::string& e) { events.push_back(e); };
        s.hasDisplayName = [this] { return hasName; };
        s.isTutorialDone = [this](const std::string& t) { return tutorialDone && t == "Tutorial_Training"; };
        // The gateway's steps answer at once (the notices stay real: they read the title data
        // above).
        for (const std::string& step : UILoginController::ChainSteps())
            if (UILoginController::HasLoader(step) && step != "NoticeDataController.GetBaseDataOnServer")
                s.steps[step] = [](std::function<void()> ok, UILoginController::OnFail) { ok(); };
        // The amount is taken inside the step because the controller is gone once the next scene
        // is loaded.
        s.steps["StatsDataController.StartCountDailyOnlineTime"] = [this](std::function<void()> ok, auto) {
            auto found = tw->FindObjectsOfType<UILoginController>();
            if (!found.empty()) amountAtLastStep = found.front()->loadingAmount;
            ok();
        };
        // Counted so that a test can see whether the login got as far as publishing; without a
        // display name it does not.
        s.steps["CharacterDataController.SetPublisherData"] = [this](std::function<void()> ok, auto) {
            ++publishes;
            ok();
        };
        // Answers within the call. A table missing from the map fails with NoData, so a test
        // unpublishes one by erasing its key.
        Master::S().getTitleData = [this](const std::string& key, std::function<void(const std::string&)> ok,
                                          std::function<void(const std::string&)> fail) {
            auto it = titleData.find(key);
            if (it == titleData.end()) fail("NoData");
            else ok(it->second);
        };
        Master::S().showConnectFailAlert = [this](const std::string&, const std::string&, std::function<void()> yes) {
            connectFailYes = std::move(yes);
        };
    }
    // Writes what an earlier run would have left behind. It has to be called before Open, because
    // the scene acts on these values as it starts.
    void Remember(int before, const std::string& type, bool agreed = true) {
        auto use = tw.Use();
        tw->Prefs().SetInt("AgreedPrivacyPolicy", agreed ? 1 : 0);
        tw->Prefs().SetInt("isLoggedInBefore", before);
        tw->Prefs().SetString("loggedInType", type);
    }
    void Open() {
        auto use = tw.Use();
        tw->Scenes().Load("Login");
        tw.Step(2);
    }
    // Null once the login has landed, as the controller belongs to the Login scene.
    UILoginController* Login() {
        auto found = tw->FindObjectsOfType<UILoginController>();
        return found.empty() ? nullptr : found.front();
    }
    std::string Scene() { return tw->Scenes().ActiveName(); }
    // True as soon as another scene is active. If the login gets stuck, the whole log is reported
    // as failures, which shows the step it stopped at.
    bool Landed() {
        bool landed = tw.RunUntil([&] { return Scene() != "Login"; }, 300);
        if (!landed)
            for (const auto& line : tw.Log().Lines()) ADD_FAILURE() << line.text;
        return landed;
    }
};

}  // namespace

TEST(UILoginController, WithoutConsentNothingStartsUntilTheAgreementThenTheRememberedSignInRuns) {
    LoginFixture f;
    // A sign-in is remembered here, yet consent is missing, and consent has to win.
    f.Remember(1, "", false);
    f.Open();
    ASSERT_TRUE(f.agree);
    // Gives the scene time to start a sign-in wrongly before the check that none was made.
    f.tw.Step(30);
    EXPECT_TRUE(f.signIns.empty());
    EXPECT_FALSE(UILoginController::S().checkNotice);
    {
        auto use = f.tw.Use();
        f.tw->Prefs().SetInt("AgreedPrivacyPolicy", 1);
        f.agree();
    }
    EXPECT_TRUE(UILoginController::S().checkNotice);
    ASSERT_TRUE(f.Landed());
    // An empty remembered method signs in with the device identity.
    ASSERT_EQ(f.signIns.size(), 1u);
    EXPECT_EQ(f.signIns[0], LoginType::CustomID);
    EXPECT_EQ(f.Scene(), "Menu");
    EXPECT_EQ(f.events, std::vector<std::string>{"af_login"});
    // The bar stands at 30/32, or 0.9375, when this step runs.
    EXPECT_FLOAT_EQ(f.amountAtLastStep, 30.0f / 32);
    EXPECT_EQ(f.publishes, 1);
    EXPECT_EQ(f.tw->Prefs().GetInt("isLoggedInBefore"), 1);
    // The empty method is replaced by the name of the one really used, so the next start finds a
    // proper value.
    EXPECT_EQ(f.tw->Prefs().GetString("loggedInType"), "CustomID");
    EXPECT_FALSE(f.alertShown);
}

TEST(UILoginController, NoRememberedSignInWaitsForAButtonAndEachButtonRemembersItsMethod) {
    const std::pair<const char*, LoginType> cases[] = {
        {"LoginCanvas/LoginButtons/FacebookButton", LoginType::Facebook},
        {"LoginCanvas/LoginButtons/GoogleButton", LoginType::Google},
        {"LoginCanvas/LoginButtons/GuestButton", LoginType::CustomID}};
    for (auto [button, type] : cases) {
        SCOPED_TRACE(button);
        LoginFixture f;
        // A method is remembered but no earlier login is, and the method alone must not start a
        // sign-in.
        f.Remember(0, "Google");
        f.Open();
        f.tw.Step(10);
        EXPECT_TRUE(f.signIns.empty());
        {
            auto use = f.tw.Use();
            vtest::Ui ui(f.tw);
            // The buttons and the loading bar take turns: while the scene waits for a choice, the
            // bar is hidden.
            EXPECT_TRUE(ui.Find("LoginCanvas/LoginButtons")->ActiveSelf());
            EXPECT_FALSE(ui.Find("LoginCanvas/LoadingBar")->ActiveSelf());
            ASSERT_TRUE(ui.PressButton(button));
        }
        ASSERT_TRUE(f.Landed());
        ASSERT_EQ(f.signIns.size(), 1u);
        EXPECT_EQ(f.signIns[0], type);
        // The method is stored by name, whatever was there before: the Google left by Remember is
        // overwritten.
        EXPECT_EQ(f.tw->Prefs().GetString("loggedInType"), UILoginController::LoginTypeName(type));
    }
}

TEST(UILoginController, TheFirstSceneDependsOnTheNameAndTheTraining) {
    struct Case {
        bool hasName, tutorialDone;
        const char* scene;
        int publishes;
    };
    // The missing name is looked at first: without one the setup scene opens whether or not the
    // training is done, and nothing is published. With a name, the training alone decides between
    // the menu and the training map.
    const Case cases[] = {{true, true, "Menu", 1}, {true, false, "Map_Training", 1},
                          {false, true, "FirstSetCharacterInfo", 0}, {false, false, "FirstSetCharacterInfo", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LoginFixture f;
        f.hasName = c.hasName;
        f.tutorialDone = c.tutorialDone;
        {
            auto use = f.tw.Use();
            // Starts from another mode, so finding Training later shows that the login set it.
            Master::S().currentGameMode = Master::GameMode::Zombie;
        }
        f.Remember(1, "Google");
        f.Open();
        ASSERT_TRUE(f.Landed());
        EXPECT_EQ(f.Scene(), c.scene);
        EXPECT_EQ(f.publishes, c.publishes);
        EXPECT_EQ(f.signIns, std::vector<LoginType>{LoginType::Google});
        auto use = f.tw.Use();
        if (std::string(c.scene) == "Map_Training") {
            EXPECT_EQ(Master::S().currentGameMode, Master::GameMode::Training);
        }
    }
}

TEST(UILoginController, ASecondAttemptWhileOneRunsIsIgnoredAndTheAlertKeepsItsText) {
    LoginFixture f;
    UILoginController::OnFail held;
    std::function<void()> heldOk;
    {
        auto use = f.tw.Use();
        // The sign-in is left unanswered: its success callback is kept, which holds the attempt
        // open until the test calls it.
        UILoginController::S().signIn = [&](LoginType t, std::function<void()> ok, UILoginController::OnFail) {
            f.signIns.push_back(t);
            heldOk = std::move(ok);
        };
    }
    f.Remember(1, "CustomID");
    f.Open();
    f.tw.Step(5);
    ASSERT_EQ(f.signIns.size(), 1u);
    EXPECT_EQ(f.alertText, "Signing in as a guest...");
    {
        auto use = f.tw.Use();
        // A different method on purpose of the check: had the second attempt been let in, the
        // alert would have changed to the text for Google.
        f.Login()->LoginWithGoogle();
    }
    f.tw.Step(5);
    EXPECT_EQ(f.signIns.size(), 1u);
    EXPECT_EQ(f.alertText, "Signing in as a guest...");
    {
        auto use = f.tw.Use();
        // The first attempt must still be able to finish after the ignored one.
        heldOk();
    }
    ASSERT_TRUE(f.Landed());
}

TEST(UILoginController, AFreshLoginAfterALostConnectionLeavesTheLeftOverRoomFirst) {
    for (bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect);
        LoginFixture f;
        std::vector<std::string> order;
        {
            auto use = f.tw.Use();
            auto& s = UILoginController::S();
            // A room is reported throughout, even at the first login, so the flag passed to
            // ReLogin is what makes the difference below.
            s.inRoom = [] { return true; };
            s.leaveRoom = [&] { order.push_back("leaveRoom"); };
            s.signIn = [&](LoginType, std::function<void()> ok, UILoginController::OnFail) {
                order.push_back("signIn");
                ok();
            };
        }
        f.Remember(1, "CustomID");
        f.Open();
        ASSERT_TRUE(f.Landed());
        // The first login leaves no room although one is reported, because it is not a reconnect.
        EXPECT_EQ(order, std::vector<std::string>{"signIn"});
        // Cleared so that the next check sees the second login alone.
        order.clear();
        {
            auto use = f.tw.Use();
            Master::Instance()->ReLogin(reconnect);
        }
        ASSERT_TRUE(f.tw.RunUntil([&] { return !order.empty() && order.back() == "signIn"; }, 60));
        // With a reconnect the room is left before the new sign-in; the order is part of the
        // check. Without one, the room is not touched.
        EXPECT_EQ(order, reconnect ? (std::vector<std::string>{"leaveRoom", "signIn"}) : std::vector<std::string>{"signIn"});
        EXPECT_EQ(UILoginController::S().isReconnect, reconnect);
    }
}

TEST(UILoginController, AFailedSignInReturnsToTheButtons) {
    LoginFixture f;
    {
        auto use = f.tw.Use();
        UILoginController::S().signIn = [&](LoginType t, std::function<void()>, UILoginController::OnFail fail) {
            f.signIns.push_back(t);
            fail("AccountNotFound");
        };
    }
    f.Remember(0, "");
    f.Open();
    {
        auto use = f.tw.Use();
        f.Login()->LoginWithGoogle();
        f.tw.Step(5);
        // A failure has to undo all of the attempt: alert closed, nothing pending, buttons back.
        // If the attempt stayed pending, the guest sign-in below would be ignored like any second
        // one.
        EXPECT_FALSE(f.alertShown);
        EXPECT_FALSE(f.Login()->attemptPending());
        EXPECT_TRUE(f.Login()->loginButtonsShown);
        f.Login()->LoginWithCustomID();
        f.tw.Step(5);
    }
    // The second entry proves that a new attempt was accepted after the failure.
    EXPECT_EQ(f.signIns, (std::vector<LoginType>{LoginType::Google, LoginType::CustomID}));
    EXPECT_EQ(f.Scene(), "Login");
}

TEST(UILoginController, AFacebookSignInWaitsForTheSdkWithALimit) {
    {
        LoginFixture f;
        bool ready = false;
        {
            auto use = f.tw.Use();
            // Asked again on each check rather than read once, so the test can turn the answer to
            // true while the login is waiting.
            UILoginController::S().facebookInitialised = [&] { return ready; };
        }
        f.Remember(1, "Facebook");
        f.Open();
        // Long enough for several checks that find the SDK not ready; the alert is already up
        // while nothing has been sent.
        f.tw.StepSeconds(2.5f);
        EXPECT_TRUE(f.signIns.empty());
        EXPECT_EQ(f.alertText, "Signing in with Facebook...");
        ready = true;
        // The readiness is noticed within about a second, not at once; the extra 0.05 leaves room
        // for the frame in which the check falls.
        f.tw.StepSeconds(1.05f);
        EXPECT_EQ(f.signIns, std::vector<LoginType>{LoginType::Facebook});
    }
    {
        LoginFixture f;
        {
            auto use = f.tw.Use();
            UILoginController::S().facebookInitialised = [] { return false; };
            // Shortened so that 4 seconds of game time pass the limit.
            UILoginController::S().facebookWaitLimit = 3;
        }
        f.Remember(1, "Facebook");
        f.Open();
        f.tw.StepSeconds(4);
        // Running out of time never reaches the sign-in; the attempt is dropped and the player
        // gets an alert of its own.
        EXPECT_TRUE(f.signIns.empty());
        EXPECT_FALSE(f.alertShown);
        auto use = f.tw.Use();
        EXPECT_FALSE(f.Login()->attemptPending());
        EXPECT_TRUE(f.tw.Log().HasPart("the Facebook SDK did not get ready in time"));
        vtest::Ui ui(f.tw);
        EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"});
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "FACEBOOK IS NOT AVAILABLE");
    }
}

TEST(UILoginController, ANewerVersionStopsTheChainAtTheUpdatePrompt) {
    LoginFixture f;
    f.newerVersion = true;
    f.Remember(1, "Google");
    f.Open();
    f.tw.StepSeconds(3);
    EXPECT_EQ(f.Scene(), "Login");
    auto use = f.tw.Use();
    EXPECT_TRUE(f.Login()->downloadingAssetBarShown);
    EXPECT_EQ(f.Login()->downloadingProgress, "Checking game data...");
    EXPECT_FALSE(f.Login()->loadingBarShown);
    // Waiting for the update is not a failure, so no connection alert may be raised, and the asset
    // bar stands in place of the loading bar.
    EXPECT_FALSE(f.connectFailYes);
}

TEST(UILoginController, FailedStepsEndInTheConnectFailAlertWhoseYesIsAFreshLogin) {
    const char* failing[] = {"AssetBundleManager.GetBaseDataAndCheck", "PlayFabManager.GetAllData",
                             "GunDataController.GetAndSetData", "NoticeDataController.GetBaseDataOnServer",
                             "Master.GetBaseDataOnServer"};
    for (const char* step : failing) {
        SCOPED_TRACE(step);
        LoginFixture f;
        // This step is failed through its source: with no title data, getTitleData answers NoData.
        // The others are replaced in the step table. For the notices that is the only way here, as
        // their real loader lets a missing table pass.
        if (std::string(step) == "Master.GetBaseDataOnServer")
            f.titleData.clear();
        else {
            auto use = f.tw.Use();
            UILoginController::S().steps[step] = [](std::function<void()>, UILoginController::OnFail fail) {
                fail("download failed");
            };
        }
        f.Remember(1, "Google");
        f.Open();
        f.tw.StepSeconds(3);
        EXPECT_EQ(f.Scene(), "Login");
        // Has to stop the test if empty, since calling an empty std::function throws.
        ASSERT_TRUE(f.connectFailYes);
        EXPECT_TRUE(f.tw.Log().HasPart(std::string("UILoginController: ") + step + " failed"));
        // Forgets the first sign-in, so that the later check counts only the fresh login.
        f.signIns.clear();
        {
            auto use = f.tw.Use();
            f.connectFailYes();
        }
        // The fresh login reopens the scene and signs in again.
        f.tw.Step(3);
        EXPECT_EQ(f.signIns, std::vector<LoginType>{LoginType::Google});
    }
}

TEST(UILoginController, GoWaitsEverySecondForALateLoaderAndRunsOnce) {
    LoginFixture f;
    std::function<void()> lateOk;
    int characterReads = 0;
    {
        auto use = f.tw.Use();
        // Keeps the callback and does not answer, so one loader stays open while the others are
        // done.
        UILoginController::S().steps["EnergyDataController.GetAndSetData"] = [&](std::function<void()> ok, auto) {
            lateOk = std::move(ok);
        };
        UILoginController::S().steps["CharacterDataController.GetAndSetData"] = [&](std::function<void()> ok, auto) {
            ++characterReads;
            ok();
        };
    }
    f.Remember(1, "Google");
    f.Open();
    // Several one-second checks pass in this time, each finding the loader still open.
    f.tw.StepSeconds(3.5f);
    ASSERT_TRUE(lateOk);
    EXPECT_EQ(f.Scene(), "Login");
    // The character data is read only after the other loaders have answered, so it must not have
    // been asked for yet.
    EXPECT_EQ(characterReads, 0);
    {
        auto use = f.tw.Use();
        EXPECT_TRUE(f.Login()->loadingBarShown);
        // The drawn bar follows the amount and must not run ahead of it; the small margin allows
        // for float rounding.
        EXPECT_LT(f.Login()->loadingForcegroundFill, f.Login()->loadingAmount + 1e-6f);
        lateOk();
    }
    ASSERT_TRUE(f.Landed());
    // Exactly one read, although the wait was checked several times: the repeated checks must not
    // start the rest of the chain more than once.
    EXPECT_EQ(characterReads, 1);
    EXPECT_FLOAT_EQ(f.amountAtLastStep, 30.0f / 32);
}

TEST(UILoginController, AfterStartUpEveryChainStepIsRegisteredOrAPlaceholderAndTheRegisteredAreTheBuiltLoaders) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    Game::Install(tw.W());
    // The loaders that have to be registered. A step added to the chain or given a loader must be
    // added here as well.
    const std::set<std::string> built = {
        "PlayFabManager.GetAllData", "AssetBundleManager.GetBaseDataAndCheck", "PlayFabManager.GetPlayerProfile",
        "PlayFabManager.GetUserAccountInfo", "StatsDataController.SetLastLoginTime",
        "StatsDataController.GetDataOnServer", "StatsDataController.GetDailyOnlineTimeOnServer",
        "NoticeDataController.GetBaseDataOnServer", "ItemDataController.GetAndSetData",
        "CurrencyController.GetAndSetData", "EnergyDataController.GetAndSetData", "MatchDataController.GetAndSetData",
        "TopUpDataController.GetAndSetData", "VIPDataController.GetAndSetData", "IAPController.GetAndSetData",
        "AdsController.GetBaseDataOnServer", "RewardDataController.GetAndSetData",
        "CharacterSkinDataController.GetAndSetData", "GunDataController.GetAndSetData",
        "SecondWeaponDataController.GetAndSetData", "MiniGameDataController.GetAndSetData",
        "GemstoneDataController.GetAndSetData", "AchievementDataController.GetAndSetData",
        "CharacterDataController.GetAndSetData", "StatsDataController.StartCountDailyOnlineTime",
        "CharacterDataController.SetPublisherData",
        "TutorialDataController.GetDataOnServer", "DailyQuestDataController.GetAndSetData",
        "GiftCenterDataController.GetAndSetData", "RankingDataController.GetAndSetData",
        "ZombieMatchDataController.GetAndSetData", "ZombieDataController.GetAndSetData"};
    std::set<std::string> registered;
    for (const std::string& step : UILoginController::ChainSteps()) {
        // Comparing two bools for inequality means exactly one holds: a step with neither would
        // have nothing to run, and one with both would be called a placeholder while it has a
        // loader.
        EXPECT_NE(LoginSteps::IsPlaceholder(step), UILoginController::HasLoader(step)) << step;
        if (!LoginSteps::IsPlaceholder(step)) registered.insert(step);
    }
    EXPECT_EQ(registered, built);
    // Nothing registered under a name the chain never reaches (a misspelt step would be lost).
    const auto names = LoginSteps::Names();
    // The check in the other direction: the set above was gathered from the chain's names, so it
    // could not show a loader registered under a name outside it.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), built);
}

TEST(UILoginController, PlaceholderStepsAreNamedInTheLog) {
    LoginFixture f;
    {
        // Every step of the chain is built: take one away to see how a missing one shows.
        auto use = f.tw.Use();
        // Registered again with no loader, which is what makes the step count as not built.
        LoginSteps::Register(f.tw.W(), {"ZombieDataController.GetAndSetData", nullptr, true, ""});
        // The fixture put an answering function under this name, so it has to go too, or the chain
        // would still find a loader and log nothing.
        UILoginController::S().steps.erase("ZombieDataController.GetAndSetData");
    }
    f.Remember(1, "Google");
    f.Open();
    ASSERT_TRUE(f.Landed());
    EXPECT_TRUE(f.tw.Log().Has("ZombieDataController.GetAndSetData: not built yet, completes at once"));
    // The menu is built: the login lands in it, not in a stand-in.
    EXPECT_FALSE(f.tw.Log().Has("Scene \"Menu\" is a placeholder: not built yet"));
}

TEST(UILoginController, TheNoticesAreReadInTheChainAndAMissingOrMalformedTableNeverStopsIt) {
    {
        LoginFixture f;
        // Region and IsActive are given values that differ from an empty record's, so finding them
        // later shows that the row was really parsed.
        f.titleData["Notices"] = R"({"listNotice":[{"Content":"Hi","ImageLink":"","AccessLink":"https://x.example","Region":"VN","IsActive":true}]})";
        f.Remember(1, "Google");
        f.Open();
        ASSERT_TRUE(f.Landed());
        auto use = f.tw.Use();
        auto& list = NoticeDataController::Instance()->notices.listNotice;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Region, "VN");
        EXPECT_TRUE(list[0].IsActive);
    }
    // The table is optional: whatever it holds, the login lands; a damaged one reads as no
    // notices, a missing one keeps the list as it was.
    struct Case {
        const char* text;  // null: not published
        const char* logged;
        bool errorLine;
    };
    // Text that is no JSON, JSON with a string where a bool belongs, and no table at all. The two
    // damaged ones are logged as errors; the missing one is logged without an error.
    const Case cases[] = {{"{not json", "title data \"Notices\" is malformed", true},
                          {R"({"listNotice":[{"IsActive":"yes"}]})", "title data \"Notices\" is malformed", true},
                          {nullptr, "title data \"Notices\" is missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        LoginFixture f;
        if (c.text) f.titleData["Notices"] = c.text;
        else f.titleData.erase("Notices");
        {
            auto use = f.tw.Use();
            // Two entries are put in beforehand so that the outcomes can be told apart: 0
            // afterwards means cleared, 2 means left alone.
            NoticeDataController::Instance()->notices.listNotice.resize(2);
        }
        f.Remember(1, "Google");
        f.Open();
        ASSERT_TRUE(f.Landed());
        EXPECT_EQ(f.Scene(), "Menu");
        // The failure stays inside the step: neither the connection alert nor the chain's own
        // failure line may appear.
        EXPECT_FALSE(f.connectFailYes);
        EXPECT_TRUE(f.tw.Log().HasPart(c.logged));
        EXPECT_FALSE(f.tw.Log().HasPart("NoticeDataController.GetBaseDataOnServer failed"));
        // Looks at every line, as the level is what matters: the text alone is matched by the
        // check above.
        bool errorLine = false;
        for (const auto& line : f.tw.Log().Lines())
            errorLine = errorLine || (line.level == engine::LogLevel::Error && line.text.find("Notices") != std::string::npos);
        EXPECT_EQ(errorLine, c.errorLine);
        auto use = f.tw.Use();
        EXPECT_EQ(NoticeDataController::Instance()->notices.listNotice.size(), c.errorLine ? 0u : 2u);
    }
}

TEST(NoticeDataController, OnlyWebLinksPass) {
    const std::pair<const char*, bool> cases[] = {{"https://a.example/x.png", true}, {"HTTP://a.example", true},
                                                  {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                                                  {"", false}, {"https://", false}};
    for (auto [url, ok] : cases) EXPECT_EQ(NoticeDataController::IsWebLink(url), ok) << url;
}

TEST(PrivacyPolicyDialog, AgreeingRecordsConsentRunsTheLoginThenOpensTheLanguageDialog) {
    LoginFixture f;
    std::vector<std::string> order;
    {
        auto use = f.tw.Use();
        UILoginController::S().showPrivacyPolicyDialog = nullptr;
        // Never answers, so the login stays at the sign-in and adds nothing further to the order.
        UILoginController::S().signIn = [&](LoginType, std::function<void()>, UILoginController::OnFail) {
            order.push_back("signIn");
        };
        PrivacyPolicyDialog::S().showLanguageDialog = [&] { order.push_back("LenguajeDialog"); };
        // The alert writes its text into the same list, which lets one comparison cover alert,
        // language dialog and sign-in.
        UILoginController::S().showLoadingAlert = [&](const std::string& text) { order.push_back(text); };
    }
    f.Remember(1, "Google", false);
    f.Open();
    auto use = f.tw.Use();
    auto dialogs = f.tw->FindObjectsOfType<PrivacyPolicyDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // Checked before the press, so the true answer after it comes from the button.
    EXPECT_FALSE(PrivacyPolicyDialog::CheckAgreePrivacyPolicy());
    EXPECT_TRUE(order.empty());
    vtest::Ui ui(f.tw);
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"PrivacyPolicyDialog"});
    ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
    EXPECT_TRUE(PrivacyPolicyDialog::CheckAgreePrivacyPolicy());
    // The remembered sign-in starts first, then the language dialog opens over its alert.
    EXPECT_EQ(order, (std::vector<std::string>{"Signing in with Google...", "LenguajeDialog", "signIn"}));
    EXPECT_TRUE(f.tw->FindObjectsOfType<PrivacyPolicyDialog>().empty());
}

TEST(RateGameDialog, PromptRuleAndTheRateButton) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    // Games played, the interval, and whether to ask. 10 is a multiple of 5 and 3 of 1, while 7
    // leaves 2 over. An interval of 0 is answered with no rather than divided by, and 0 games do
    // not count as a multiple.
    const std::tuple<int, int, bool> cases[] = {{5, 0, false}, {0, 5, false}, {10, 5, true}, {7, 5, false}, {3, 1, true}};
    for (auto [played, times, shown] : cases) EXPECT_EQ(RateGameDialog::ShouldShow(played, times), shown) << played << "/" << times;
    Game::Install(tw.W());
    std::vector<std::string> opened;
    // Replaced so that the link is recorded instead of opened.
    Master::S().openUrl = [&](const std::string& url) { opened.push_back(url); };
    Master::Instance()->gameInfo.linkGooglePlay = "https://play.example/vexmora";
    ASSERT_TRUE(DialogController::Show("RateGameDialog"));
    tw.StepSeconds(0.5f);
    vtest::Ui ui(tw);
    EXPECT_EQ(ui.ReadText("RateGameDialog/Main/RateButton/Text"), "Rate");
    ASSERT_TRUE(ui.PressButton("RateGameDialog/Main/RateButton"));
    EXPECT_EQ(tw->Prefs().GetInt("RatedGame"), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/vexmora"});
    // The same numbers gave true above; the stored RatedGame now keeps the prompt away.
    EXPECT_FALSE(RateGameDialog::ShouldShow(10, 5));
}

TEST(UILoginController, ALanguageSwitchReReadsTheLoginScreensTextsWithoutLeavingIt) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    auto& loc = tw->Service<platform::Localization>();
    // One header row with a column for each language, then a row for each text. Both keys are
    // needed: one is shown by the scene and the other by the dialog over it.
    loc.Load("Key,English[en],Spanish[es]\nLogin/Guest,Play as guest,Jugar como invitado\n"
             "PrivacyPolicy/Agree,Agree,Aceptar\n");
    // Chosen before the scene loads, so the first texts read are the English ones.
    loc.SetCurrentLanguage("English");
    Game::Install(tw.W());
    // No consent is stored in this world, so the privacy dialog opens too, and the switch is
    // checked on a scene and on an open dialog.
    tw->Scenes().Load("Login");
    tw.Step(2);
    vtest::Ui ui(tw);
    EXPECT_EQ(ui.ReadText("LoginCanvas/LoginButtons/GuestButton/Text"), "Play as guest");
    EXPECT_EQ(ui.ReadText("PrivacyPolicyDialog/Main/AgreeButton/Text"), "Agree");

    auto* dialog = DialogController::Show(LanguageSelectionDialog::kTemplate)->GetComponent<LanguageSelectionDialog>();
    tw.StepSeconds(0.5f);
    // The click on the row already switches the texts; the checks below read them before OK is
    // pressed.
    for (LanguageItem* row : tw->FindObjectsOfType<LanguageItem>())
        if (row->languageName == "Spanish") row->OnClick();
    EXPECT_EQ(ui.ReadText("LoginCanvas/LoginButtons/GuestButton/Text"), "Jugar como invitado");
    EXPECT_EQ(ui.ReadText("PrivacyPolicyDialog/Main/AgreeButton/Text"), "Aceptar");
    ASSERT_TRUE(ui.PressButton("LanguageSelectionDialog/Main/OKButton"));
    tw.StepSeconds(0.5f);
    // Outside the menu the choice stays and the scene is not reloaded under its chain.
    EXPECT_FALSE(dialog->isShowing);
    EXPECT_EQ(loc.CurrentLanguage(), "Spanish");
    EXPECT_EQ(tw->Scenes().ActiveName(), "Login");
    // Only the language dialog has closed: the privacy dialog from before is still waiting for its
    // answer.
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"PrivacyPolicyDialog"});
}
