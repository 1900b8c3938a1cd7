// The login as the game runs it: the real gateway on the embedded backend, the real dialogs,
// version check and bundles, no seams set. A player's first start, and a later start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/web/WebClient.h"
#include "game/backend/EnterCharacterNameDialog.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "game/Game.h"
#include "game/foundation/Master.h"
#include "game/foundation/Record.h"
#include "platform/attribution/Attribution.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "platform/google/GoogleAccounts.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/sandbox/Sandbox.h"
#include "platform/sandbox/SandboxTokenVerifier.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSdk.h"
#include "support/Harness.h"
#include "support/RealLoginFixture.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

// Adds nothing to the fixture, which supplies StartGame, OpenService and the helpers Scene, Dump
// and ErrorsFrom, besides the backend and data folder the tests replace between cases. The empty
// class only gives these tests a suite name of their own.
class LoginChain : public vtest::RealLoginFixture {};

}  // namespace

// Two starts share one backend and one stored device. The inner block ends the first world before
// the second begins, so what the second start knows can come only from stored preferences, the
// bundle cache and the backend, not from objects left in memory.
TEST_F(LoginChain, ANewPlayerAgreesSignsInAsGuestNamesTheFighterAndALaterStartGoesStraightOn) {
    {
        auto w = StartGame();
        vtest::Ui ui(*w);
        // The returned guard is kept in a variable so that it lasts to the end of the block. The
        // Instance() calls below are meant for this world.
        auto use = w->Use();
        // Nothing starts before consent.
        ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"PrivacyPolicyDialog"});
        // The buttons already stand behind the consent dialog, while the bar that belongs to a
        // running login is still hidden.
        EXPECT_TRUE(ui.Find("LoginCanvas/LoginButtons")->ActiveSelf());
        EXPECT_FALSE(ui.Find("LoginCanvas/LoadingBar")->ActiveSelf());
        EXPECT_FALSE(PlayFabManager::Instance()->IsSignedIn());
        EXPECT_EQ(ui.ReadText("PrivacyPolicyDialog/Main/AgreeButton/Text"), "Agree");

        // Dialogs close and open over game time, so each press is followed by half a second of
        // steps before the next dialog is looked at.
        ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
        w->StepSeconds(0.5f);
        // Agreeing opens the language choice; no sign-in is remembered yet.
        ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"LenguajeDialog"});
        ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
        w->StepSeconds(0.5f);
        // With no remembered sign-in the chain stops here and waits for a button; the later start,
        // which has one, goes on without any press.
        EXPECT_TRUE(ui.ShowingDialogs().empty());
        // The stored 1 is what keeps the consent dialog away at the second start. Consent alone
        // must not sign anybody in, hence the check that follows.
        EXPECT_EQ((*w)->Prefs().GetInt("AgreedPrivacyPolicy"), 1);
        EXPECT_FALSE(PlayFabManager::Instance()->IsSignedIn());

        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
        // Ends as soon as the scene changes; 600 is only the limit. If it is reached, the dump in
        // the failure message shows where the login stood.
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        // An account without a display name is sent to the setup scene, not to the menu.
        EXPECT_EQ(Scene(*w), "FirstSetCharacterInfo");
        EXPECT_TRUE(w->Log().Has("GetGeoData"));
        EXPECT_EQ(GeoDataController::Instance()->geoData.countryCode, "US");
        // Exactly one event: a login step that ran twice would show here as 2.
        EXPECT_EQ((*w)->Service<platform::attribution::Attribution>().Events().size(), 1u);
        // The bundles of "AssetBundles_New" came down and the zombie table reads from them.
        EXPECT_TRUE(AssetBundleManager::Instance()->GetAssetBundle("JSON", "ZombieMatchBaseData"));
        // These two preferences carry the sign-in over to the next start: the method used, and
        // that a login has succeeded.
        EXPECT_EQ((*w)->Prefs().GetString("loggedInType"), "CustomID");
        EXPECT_EQ((*w)->Prefs().GetInt("isLoggedInBefore"), 1);
        // Every step is built: none stood in for a loader, and the zombie tables came in.
        EXPECT_FALSE(w->Log().HasPart("not built yet, completes at once"));
        EXPECT_TRUE(zombie::ZombieMatchDataController::Instance()->baseData);
        EXPECT_FALSE(zombie::ZombieDataController::Instance()->baseData.ListZombieData.empty());
        EXPECT_FALSE(w->Log().HasPart("StatsDataController.GetDataOnServer: not built yet"));
        EXPECT_FALSE(w->Log().HasPart("RankingDataController.GetAndSetData: not built yet"));
        EXPECT_FALSE(w->Log().HasPart("GiftCenterDataController.GetAndSetData: not built yet"));
        EXPECT_FALSE(w->Log().HasPart("DailyQuestDataController.GetAndSetData: not built yet"));
        // Reaching the next scene is not proof enough, since a step could log an error and the
        // login still move on.
        EXPECT_EQ(ErrorsFrom(*w, "UILoginController"), 0);

        // The first-time setup, typed and pressed.
        ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Rin"));
        // One press to the right moves the choice to the second look. The last check of this test
        // finds it again as CharacterSkin_02 in the stored skin record.
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/BtnRightCharacter"));
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "FirstSetCharacterInfo"; }, 300)) << Dump(*w);
        // No tutorial record exists yet for this account, so the setup leads to the training map.
        EXPECT_EQ(Scene(*w), "Map_Training");

        // What the training map stores at its end, so the next start goes to the menu.
        bool saved = false;
        // Written straight through the gateway because the test does not play the map. The entry
        // Tutorial_Training is the one that decides where the next login lands.
        PlayFabManager::Instance()->SetPlayerData("TutorialData", R"({"ListTutorialDone":["Tutorial_Training"]})",
                                                  [&] { saved = true; });
        // The wait for the reply matters: the world ends with this block, and a write still under
        // way might not have reached the backend.
        ASSERT_TRUE(w->RunUntil([&] { return saved; }, 60));
    }

    // The next start: consent and the sign-in are remembered, the name is on the backend, the
    // bundles come from the cache.
    auto w = StartGame();
    vtest::Ui ui(*w);
    auto use = w->Use();
    // Depending on how far the remembered sign-in has come, the loading alert may or may not be
    // up. Any other dialog, consent above all, is a failure.
    EXPECT_TRUE(ui.ShowingDialogs().empty() || ui.ShowingDialogs() == std::vector<std::string>{"LoadingAlertDialog"});
    // No button is pressed in this start, so leaving the Login scene proves that the stored
    // sign-in ran by itself.
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    // The menu needs both results of the first start: the name "Rin" and the finished training.
    EXPECT_EQ(Scene(*w), "Menu");
    ASSERT_TRUE(PlayFabManager::Instance()->playerProfile);
    EXPECT_EQ(PlayFabManager::Instance()->playerProfile->DisplayName.value_or(""), "Rin");
    // The log belongs to this world, so the downloads of the first start do not count here.
    EXPECT_FALSE(w->Log().HasPart("Start Download Bundle"));
    std::string online;
    // Player data is answered from the login-time cache during the call, so the text can be
    // checked without stepping the world.
    PlayFabManager::Instance()->GetPlayerData(StatsDataController::KEY_ONLINE_TIME,
                                              [&](const std::string& text) { online = text; });
    EXPECT_NE(online.find("03/14/2026"), std::string::npos) << online;
    // The look chosen at the first start is in the skin record the backend keeps.
    std::string skins;
    PlayFabManager::Instance()->GetPlayerData("CharacterSkins", [&](const std::string& text) { skins = text; });
    // A failed read leaves the text empty, the search then finds nothing, and the check fails as
    // it should.
    EXPECT_NE(skins.find(R"("FirstCharacterID":"CharacterSkin_02")"), std::string::npos) << skins;
}

// Operators' title data that stops the login: each case ends on the screen it names, never on a
// silent bar.
TEST_F(LoginChain, PublishedDataThatStopsTheLoginEndsInItsAlert) {
    // One case overwrites a single title data file with the given text, then expects the given
    // alert title and a piece of log text. The log text is matched as a part of a line, so it need
    // not be complete.
    struct Case {
        const char* file;
        const char* text;
        const char* title;  // the alert on screen
        const char* logged;
    };
    // Version 99.0.0 is higher than the running game's, which stops the login at the version
    // check. The second case passes that check and fails later, when its one listed bundle cannot
    // be downloaded.
    const Case cases[] = {
        {"Version.json", R"({"CurrentVersion":"99.0.0"})", "NEW VERSION", "a newer version is published"},
        {"AssetBundles_New.json",
         R"({"listAssetBundle":[{"name":"Weapons","linkToAssetBundleOnServer":"https://cdn.vexmora.test/w","version":2,"type":"Asset"}]})",
         "CONNECTION FAILED", "Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case edits a copy of its own, so the shared default content stays untouched and the
        // change of one case does not leak into the next.
        vtest::TempDir content;
        // Without the recursive option the copy creates the target folder and takes the files
        // directly inside it, but no subfolders.
        std::filesystem::copy(std::filesystem::path(engine::DefaultContentDir()) / "titledata",
                              std::filesystem::path(content.Path()) / "titledata");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the backend is opened on it.
        std::ofstream(std::filesystem::path(content.Path()) / "titledata" / c.file, std::ios::trunc) << c.text;
        // The order counts: the running service is released first, then its database file is
        // removed, then a new service opens on the edited content. The new backend therefore
        // starts without the accounts of the case before.
        service.reset();
        std::filesystem::remove(dir.File("backend.sqlite"));
        OpenService(content.Path());

        // The argument true starts the game with consent and a sign-in already remembered, so the
        // login runs with no dialog and no press.
        auto w = StartGame(true);
        vtest::Ui ui(*w);
        auto use = w->Use();
        // A fixed time instead of waiting for a scene change, because the expected result is that
        // the scene does not change.
        w->StepSeconds(5);
        EXPECT_EQ(Scene(*w), "Login");
        EXPECT_TRUE(w->Log().HasPart(c.logged)) << Dump(*w);
        ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"}) << Dump(*w);
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), c.title);
        // The title is a plain character pointer; making it a std::string compares the text, not
        // the address.
        if (std::string(c.title) == "NEW VERSION") {
            // The login halted at its check: the asset bar is up with its first message, and no
            // bundle download was begun for a game that is too old.
            EXPECT_TRUE(ui.Find("LoginCanvas/DownloadingAssetBar")->ActiveSelf());
            EXPECT_FALSE(ui.Find("LoginCanvas/LoadingBar")->ActiveSelf());
            EXPECT_FALSE(w->Log().HasPart("Start Download Bundle"));
            EXPECT_EQ(ui.ReadText("LoginCanvas/DownloadingAssetBar/Progress"), "Checking game data...");
            // The rest of the loop is about retrying after a lost connection, which the version
            // alert does not offer here.
            continue;
        }
        // Yes is a fresh login: the scene opens again and the remembered sign-in runs again.
        int loads = 0;
        // Each comparison adds 1 or 0, which counts the matching lines. The log already holds the
        // earlier load, so only the difference tells: with 1 before the press, 2 are needed after
        // it.
        for (const auto& line : w->Log().Lines()) loads += line.text == "Scene loaded: Login";
        ASSERT_TRUE(ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
        w->StepSeconds(1);
        int after = 0;
        for (const auto& line : w->Log().Lines()) after += line.text == "Scene loaded: Login";
        EXPECT_EQ(after, loads + 1);
    }
}

// Two players share one backend, one per button. The order of the cases matters: Facebook comes
// first and so gets the name "Ace", and Google has to settle for "Bee".
TEST_F(LoginChain, TheFacebookAndGoogleButtonsSignInThroughTheirSdksAndATakenNameIsRefused) {
    // The second word of each pair is used three times: as the device name, which keeps the
    // players apart, as the expected loggedInType, and to pick the expected display name.
    const std::pair<const char*, const char*> cases[] = {{"FacebookButton", "Facebook"}, {"GoogleButton", "Google"}};
    for (auto [button, method] : cases) {
        SCOPED_TRACE(button);
        auto w = StartGame(false, method);
        vtest::Ui ui(*w);
        auto use = w->Use();
        ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
        w->StepSeconds(0.5f);
        ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
        w->StepSeconds(0.5f);
        ASSERT_TRUE(ui.PressButton(std::string("LoginCanvas/LoginButtons/") + button));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        EXPECT_EQ(Scene(*w), "FirstSetCharacterInfo");
        EXPECT_EQ((*w)->Prefs().GetString("loggedInType"), method);
        EXPECT_TRUE(PlayFabManager::Instance()->IsSignedIn());

        // Both want the name "Ace"; the backend gives it to the first, the second picks another.
        auto* field = ui.Find("FirstSetCharacterInfoCanvas/NickNameInput")->GetComponent<engine::InputField>();
        // The first player leaves the scene with "Ace" and breaks out at once. The second is
        // refused "Ace", sees the message, and comes round again with "Bee".
        for (const char* name : {"Ace", "Bee"}) {
            // Emptied first, so that text left over from a refused try cannot run together with
            // the new name.
            field->SetText("");
            ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", name));
            ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
            // The result is not asserted, since a refused name keeps the scene and lets this wait
            // run to its limit. The next line tells the two outcomes apart.
            w->RunUntil([&] { return Scene(*w) != "FirstSetCharacterInfo"; }, 60);
            if (Scene(*w) != "FirstSetCharacterInfo") break;
            EXPECT_EQ(ui.ReadText("FirstSetCharacterInfoCanvas/AlertText"), "That nick name is already taken.");
            w->StepSeconds(0.5f);  // the loading alert closes
        }
        EXPECT_EQ(Scene(*w), "Map_Training");
        EXPECT_EQ(PlayFabManager::Instance()->playerProfile->DisplayName.value_or(""),
                  std::string(method) == "Facebook" ? "Ace" : "Bee");
    }
    // One account for each button; the refused name did not create another.
    EXPECT_EQ(service->PlayerCount(), 2u);
}

// A social sign-in never leaves the player under the loading alert: an SDK that never answers
// is given up on, and a sign-in the service is not set up for says so instead of blaming the
// connection. Either way the buttons work again.
TEST_F(LoginChain, ASocialSignInThatCannotFinishReturnsToTheButtonsWithItsOwnMessage) {
    // A failed assertion inside this helper leaves only the helper, not the test, which then goes
    // on and fails at its next press.
    auto consent = [](vtest::Ui& ui, vtest::TestWorld& w) {
        ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
        w.StepSeconds(0.5f);
        ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
        w.StepSeconds(0.5f);
    };
    {
        auto w = StartGame(false, "silent");
        vtest::Ui ui(*w);
        auto use = w->Use();
        consent(ui, *w);
        (*w)->Service<platform::google::GoogleSignIn>().Script().Next("SignIn", platform::sandbox::Outcome::Dropped());
        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GoogleButton"));
        // 20 seconds are still inside the 30 second limit, so the loading alert must be up.
        w->StepSeconds(20);
        EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"LoadingAlertDialog"});
        // 12 more make 32 seconds, past the limit: the alert is gone and the attempt is given up.
        w->StepSeconds(12);
        EXPECT_TRUE(ui.ShowingDialogs().empty()) << Dump(*w);
        EXPECT_TRUE(w->Log().HasPart("the Google sign-in gave no answer within 30 s"));
        // Without an answer from the SDK there is nothing to sign in with, so no request may reach
        // the backend.
        EXPECT_EQ(w->W().Service<platform::backend::BackendClient>().CountRequests("LoginWithGoogle"), 0);
        // A complete guest login proves that the abandoned attempt does not block a new one.
        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    }
    service.reset();
    std::filesystem::remove(dir.File("backend.sqlite"));
    // The argument false opens the backend without the social sign-ins set up, the state the alert
    // below describes.
    OpenService(engine::DefaultContentDir(), false);
    for (const char* button : {"FacebookButton", "GoogleButton"}) {
        SCOPED_TRACE(button);
        // Each button gets its own device name. On a shared one the guest login that ends the
        // first pass would be remembered, and the second would not start at the consent dialog.
        auto w = StartGame(false, std::string("unset-") + button);
        vtest::Ui ui(*w);
        auto use = w->Use();
        consent(ui, *w);
        ASSERT_TRUE(ui.PressButton(std::string("LoginCanvas/LoginButtons/") + button));
        // The comparison covers the whole list, so the loading alert must also have closed before
        // the wait ends.
        ASSERT_TRUE(w->RunUntil([&] { return ui.ShowingDialogs() == std::vector<std::string>{"ConfirmAlertDialog"}; }, 300))
            << Dump(*w);
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "SIGN-IN NOT AVAILABLE");
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Content"),
                  "This way of signing in is not set up on the game server. Play as a guest or choose another way.");
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "OK");
        w->StepSeconds(0.6f);  // the alert has opened
        ASSERT_TRUE(ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
        w->StepSeconds(1);
        EXPECT_EQ(Scene(*w), "Login");
        EXPECT_TRUE(ui.ShowingDialogs().empty());
        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    }
}

// Dialogs and scenes are found by name at run time, so a forgotten registration would otherwise
// show only when a player opens that screen. Each missing name is reported separately.
TEST_F(LoginChain, TheTwoStartUpCallsRegisterEveryScreenTheGameOpensByName) {
    auto w = StartGame();
    auto use = w->Use();
    for (const char* name :
         {"DialogRoot", "ConfirmAlertDialog", "LoadingAlertDialog", "ProgressingAlertDialog", "LoadSceneRoot",
          "BlockTouchRoot", "LenguajeDialog", "LanguageSelectionDialog", "LanguageItem", "Eff_Congratulation",
          "PrivacyPolicyDialog", "RateGameDialog", "NoticeDialog", "EnterCharacterNameDialog",
          "NotEnoughCurrencyDialog", "PurchaseCompletedDialog", "BuyEnergyDialog", "ShopDialog", "ItemsDialog_1",
          "ItemItem", "BuffItemItem", "GoldPackItem", "ListCurrenyPackItem"})
        EXPECT_TRUE(w->W().GetResources().HasTemplate(name)) << name;
    for (const char* scene : {"Login", "FirstSetCharacterInfo", "Menu", "Map_Training"})
        EXPECT_TRUE(w->W().Scenes().Has(scene)) << scene;
}

// The tutorial record the backend keeps chooses where a named player's login lands.
TEST_F(LoginChain, TheStoredTutorialRecordOpensTheTrainingMapUntilTheTrainingIsDone) {
    // One case is a stored tutorial record, the scene where the login must land with it, and the
    // player's name.
    struct Case {
        const char* stored;
        const char* scene;
        const char* name;
    };
    // What decides is the entry Tutorial_Training, not the number of entries. Both lists have two,
    // but the first lacks that entry and opens the training map, while the second has it and opens
    // the menu.
    const Case cases[] = {
        {R"({"ListTutorialDone":["Tutorial_MoveCharacter","Tutorial_Attack"]})", "Map_Training", "Rin"},
        {R"({"ListTutorialDone":["Tutorial_MoveCharacter","Tutorial_Training"]})", "Menu", "Aya"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The scene name makes a separate device, and so a separate account, for each case. The
        // player names differ as well, because both cases use one backend and it refuses a name
        // already taken.
        const std::string device = std::string("device-") + c.scene;
        {
            // A first run names the player and stores the record, as earlier play would have.
            auto w = StartGame(true, device);
            auto use = w->Use();
            ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
            ASSERT_EQ(Scene(*w), "FirstSetCharacterInfo");
            bool named = false, saved = false;
            // Both requests are sent without waiting in between, so each has its own flag and the
            // wait below needs both.
            PlayFabManager::Instance()->UpdateDisplayName(c.name, [&] { named = true; });
            PlayFabManager::Instance()->SetPlayerData("TutorialData", c.stored, [&] { saved = true; });
            ASSERT_TRUE(w->RunUntil([&] { return named && saved; }, 60));
        }
        // The same device again, so the same account, now with a name and a tutorial record.
        auto w = StartGame(true, device);
        auto use = w->Use();
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        EXPECT_EQ(Scene(*w), c.scene);
        EXPECT_FALSE(w->Log().HasPart("TutorialDataController.GetDataOnServer: not built yet"));
        EXPECT_EQ(ErrorsFrom(*w, "UILoginController"), 0) << Dump(*w);
    }
}

// An unreadable tutorial record is no sign of an unfinished training: the login stops in its
// alert and the record stays as it was.
TEST_F(LoginChain, AnUnreadableTutorialRecordStopsTheLoginAndIsKept) {
    // This is valid JSON, but the entry holds a text where a list belongs. The training it
    // mentions must not be taken as done, nor the record as empty.
    const char* stored = R"({"ListTutorialDone":"Tutorial_Training"})";
    {
        auto w = StartGame(true, "device-unreadable");
        auto use = w->Use();
        // The first login passes because the account has no tutorial record yet; the broken one is
        // stored only afterwards.
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        bool named = false, saved = false;
        PlayFabManager::Instance()->UpdateDisplayName("Kai", [&] { named = true; });
        PlayFabManager::Instance()->SetPlayerData("TutorialData", stored, [&] { saved = true; });
        ASSERT_TRUE(w->RunUntil([&] { return named && saved; }, 60));
    }
    auto w = StartGame(true, "device-unreadable");
    vtest::Ui ui(*w);
    auto use = w->Use();
    // The login has to stay where it is, so a fixed time passes instead of a wait for another
    // scene.
    w->StepSeconds(5);
    EXPECT_EQ(Scene(*w), "Login");
    EXPECT_TRUE(w->Log().HasPart("TutorialDataController.GetDataOnServer failed")) << Dump(*w);
    ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"}) << Dump(*w);
    std::string now;
    PlayFabManager::Instance()->GetPlayerData("TutorialData", [&](const std::string& t) { now = t; });
    // The text must be identical, so replacing the record with a fresh empty one would fail here.
    EXPECT_EQ(now, stored);
}
