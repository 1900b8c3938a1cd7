// The settings dialog as a player uses it in the menu after a real login on the embedded
// backend: the switches, the account links, the language, the links out, and log out followed
// by another account's sign-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/menu/SettingsDialog.h"
#include "platform/backend/BackendClient.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/i18n/Localization.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"
#include "platform/sandbox/Sandbox.h"
#include "platform/social/SocialSdk.h"
#include "support/RealLoginFixture.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

// Ends in a slash so a button or text name can be appended as it stands. Paths to the dialog
// object itself are written out in full.
const std::string kDialog = "DialogRoot/SettingsDialog/Main/";

// Each test starts from a player who has already been through the first run, so the login, the
// stored records and the menu are those of a real session. Names are checked through object paths,
// and state through the controllers behind the dialog.
class SettingsDialogTest : public vtest::RealLoginFixture {
protected:
    // A guest who named the fighter `name` and finished the training on `device`; then a later
    // start of the game there, in the menu.
    std::unique_ptr<vtest::TestWorld> ReturningPlayerInMenu(const std::string& device, const std::string& name) {
        {
            // The first start lives in its own block, so its world is gone before the second one
            // is made on the same device. Inside the block `use` is declared after `w` and is
            // therefore released before the world it refers to.
            auto w = StartGame(false, device);
            vtest::Ui ui(*w);
            auto use = w->Use();
            EXPECT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
            w->StepSeconds(0.5f);
            EXPECT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
            w->StepSeconds(0.5f);
            EXPECT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
            // An account without a name is sent here instead of the menu, which is how the first
            // start is told from a return.
            EXPECT_TRUE(w->RunUntil([&] { return Scene(*w) == "FirstSetCharacterInfo"; }, 600)) << Dump(*w);
            EXPECT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", name));
            EXPECT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
            EXPECT_TRUE(w->RunUntil([&] { return Scene(*w) == "Map_Training"; }, 300)) << Dump(*w);
            // Counts the two confirmations below. The callbacks hold it by reference, and the
            // block waits for both, so neither record is still on its way when this world ends.
            int done = 0;
            // Writes the finished tutorial directly instead of playing it. With this record and
            // the name stored, the next start leads to the menu.
            PlayFabManager::Instance()->SetPlayerData("TutorialData", R"({"ListTutorialDone":["Tutorial_Training"]})",
                                                      [&] { ++done; });
            // Gold on top of what a new account gets. The log out test subtracts the same 777 to
            // find the starting amount again.
            PlayFabManager::Instance()->AddCurrency("GO", 777, [&](const auto&) { ++done; });
            EXPECT_TRUE(w->RunUntil([&] { return done == 2; }, 60));
        }
        // Nothing is pressed this time: the device is known, so the game has to sign in and reach
        // the menu by itself.
        auto w = StartGame(false, device);
        auto use = w->Use();
        EXPECT_TRUE(w->RunUntil([&] { return Scene(*w) == "Menu"; }, 600)) << Dump(*w);
        w->StepSeconds(1);
        // The `use` of this function ends with it, so every caller takes its own from the returned
        // world.
        return w;
    }

    // From the menu's settings button, once the dialogs the menu opens by itself are closed.
    static void OpenSettings(vtest::TestWorld& w) {
        // Closing comes first so that the settings dialog is the only one showing afterwards. The
        // waits on both sides let the closing and the opening run out before anything is pressed
        // or read.
        DialogController::CloseAllDialogs();
        w.StepSeconds(0.6f);
        // A failed assertion leaves only this helper, not the test that called it. The caller's
        // own checks then fail on the dialog that is not there.
        ASSERT_TRUE(vtest::Ui(w).PressButton("MenuCanvas/Upper/SettingsButton"));
        w.StepSeconds(0.6f);
    }
    // A missing object counts as not active, so a false answer alone does not show that the path
    // exists. The tests also expect the same path to be active at another moment.
    static bool Active(vtest::Ui& ui, const std::string& path) {
        engine::GameObject* go = ui.Find(kDialog + path);
        return go && go->ActiveInHierarchy();
    }
};

TEST_F(SettingsDialogTest, SwitchesAndAccountLinksShowTheirStateAndFollowEachPress) {
    auto w = ReturningPlayerInMenu("device", "Rin");
    vtest::Ui ui(*w);
    auto use = w->Use();
    OpenSettings(*w);
    ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"SettingsDialog"});

    struct Switch {
        const char* button;
        const char* pref;
        // A pointer to member lets one loop body read either flag from the current controller
        // instance.
        bool AudioController::*flag;
    };
    // Both switches start on, go off with the first press and come back with the second, so each
    // is left as it was found.
    for (const Switch& s : {Switch{"MusicButton", "isBackgroundMusicOn", &AudioController::isBackgroundMusicOn},
                            Switch{"SoundButton", "isSoundOn", &AudioController::isSoundOn}}) {
        SCOPED_TRACE(s.button);
        const std::string b = s.button;
        EXPECT_TRUE(Active(ui, b + "/On"));
        EXPECT_FALSE(Active(ui, b + "/Off"));
        ASSERT_TRUE(ui.PressButton(kDialog + b));
        w->Step(1);
        EXPECT_FALSE(AudioController::Instance()->*s.flag);
        // The default is 1, so a preference that was never written fails here just as a wrong
        // value would.
        EXPECT_EQ((*w)->Prefs().GetInt(s.pref, 1), 0);
        EXPECT_FALSE(Active(ui, b + "/On"));
        EXPECT_TRUE(Active(ui, b + "/Off"));
        ASSERT_TRUE(ui.PressButton(kDialog + b));
        w->Step(1);
        EXPECT_TRUE(AudioController::Instance()->*s.flag);
        EXPECT_TRUE(Active(ui, b + "/On"));
    }

    // Each showing reads the switches anew.
    DialogController::CloseAllDialogs();
    w->StepSeconds(0.6f);
    // Changed while the dialog is closed, so the off state seen next can only come from reading
    // the controller at opening. Music is left on to show that the two switches are read
    // separately.
    AudioController::Instance()->TurnOffSound(true);
    OpenSettings(*w);
    EXPECT_TRUE(Active(ui, "SoundButton/Off"));
    EXPECT_TRUE(Active(ui, "MusicButton/On"));

    auto& client = (*w)->Service<platform::backend::BackendClient>();
    struct Link {
        const char* network;
        const char* request;
        bool PlayFabManager::*linked;
    };
    // Both networks go through the same steps: a cancelled attempt, a successful one, then a press
    // on the connected button.
    for (const Link& l : {Link{"Facebook", "LinkFacebookAccount", &PlayFabManager::isConnectedFacebook},
                          Link{"Google", "LinkGoogleAccount", &PlayFabManager::isConnectedGoogle}}) {
        SCOPED_TRACE(l.network);
        const std::string n = l.network;
        EXPECT_TRUE(Active(ui, n + "NotConnectButton"));
        EXPECT_FALSE(Active(ui, n + "ConnectedButton"));
        // A link the player cancels leaves the button to press again.
        if (n == "Facebook") (*w)->Service<platform::social::SocialSdk>().Script().Next("LogIn", platform::sandbox::Outcome::Cancelled());
        else (*w)->Service<platform::google::GoogleSignIn>().Script().Next("SignIn", platform::sandbox::Outcome::Cancelled());
        // The scripted cancel covers the next call only, so this press is the one it meets.
        ASSERT_TRUE(ui.PressButton(kDialog + n + "NotConnectButton"));
        w->StepSeconds(1);
        EXPECT_FALSE(PlayFabManager::Instance()->*l.linked);
        EXPECT_TRUE(Active(ui, n + "NotConnectButton"));

        // Nothing is scripted now, so the same button goes through to the backend. The link takes
        // a round trip, hence the wait for the connected button instead of a fixed step.
        ASSERT_TRUE(ui.PressButton(kDialog + n + "NotConnectButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Active(ui, n + "ConnectedButton"); }, 120)) << Dump(*w);
        EXPECT_TRUE(PlayFabManager::Instance()->*l.linked);
        EXPECT_FALSE(Active(ui, n + "NotConnectButton"));
        // Linked: the button does nothing.
        int requests = client.CountRequests(l.request);
        // The count was taken just before this press and already includes the successful link. An
        // equal count afterwards means no further request was sent.
        ASSERT_TRUE(ui.PressButton(kDialog + n + "ConnectedButton"));
        w->StepSeconds(1);
        EXPECT_EQ(client.CountRequests(l.request), requests);
    }
}

TEST_F(SettingsDialogTest, TheLanguageListShowsTheCurrentLanguageAndAChoiceRelocalisesTheDialog) {
    auto w = ReturningPlayerInMenu("device", "Rin");
    vtest::Ui ui(*w);
    auto use = w->Use();
    auto& loc = (*w)->Service<platform::Localization>();
    OpenSettings(*w);
    auto* dialog = ui.Find("DialogRoot/SettingsDialog")->GetComponent<SettingsDialog>();
    engine::Dropdown* dropdown = dialog->assignObjects.languageDropdown.Get();
    ASSERT_TRUE(dropdown);
    // One option for each language of the table. The option texts are the table's own language
    // names, which is why the next line can compare them directly.
    ASSERT_EQ(dropdown->options.size(), loc.Languages().size());
    EXPECT_EQ(dropdown->options[size_t(dropdown->Value())].text, loc.CurrentLanguage());

    // The player picks French: the table switches and the dialog reads in it at once.
    int french = -1;
    for (size_t i = 0; i < dropdown->options.size(); ++i)
        if (dropdown->options[i].text == "French") french = int(i);
    ASSERT_GE(french, 0);
    // Setting the value from code has to reach the dialog the way a player's pick does. No method
    // of the dialog is called here.
    dropdown->SetValue(french);
    w->Step(1);
    EXPECT_EQ(loc.CurrentLanguage(), "French");
    EXPECT_EQ(ui.ReadText(kDialog + "Title"), "Paramètres");
    EXPECT_EQ(ui.ReadText(kDialog + "LogoutButton/Text"), "Se déconnecter");

    // A current language the list does not offer: its name in the caption, the choice kept.
    dropdown->options.erase(dropdown->options.begin() + french);
    // Read after the option is erased, so the comparison covers only what SetLanguage does to the
    // choice.
    int before = dropdown->Value();
    dialog->SetLanguage();
    EXPECT_EQ(dropdown->Value(), before);
    EXPECT_EQ(dropdown->captionText.Get()->GetText(), "French");
    EXPECT_EQ(loc.CurrentLanguage(), "French");

    // An option the table does not know changes nothing.
    dropdown->options.push_back({"Klingon", ""});
    // The added option is the last one, so its index is the size less one.
    dropdown->SetValue(int(dropdown->options.size()) - 1);
    w->Step(1);
    EXPECT_EQ(loc.CurrentLanguage(), "French");
}

TEST_F(SettingsDialogTest, AboutMoreGamesAndRateOpenTheGamesLinks) {
    auto w = ReturningPlayerInMenu("device", "Rin");
    vtest::Ui ui(*w);
    auto use = w->Use();
    std::vector<std::string> opened;
    // The hook collects the addresses instead of opening them. It refers to a local of this test,
    // so it must not be called once the test body has ended.
    Master::S().openUrl = [&](const std::string& url) { opened.push_back(url); };
    OpenSettings(*w);
    for (const char* b : {"AboutButton", "MoreGamesButton", "RateButton"}) ASSERT_TRUE(ui.PressButton(kDialog + b));
    w->Step(1);
    // The whole list is compared, so each button must open one link, in the order pressed.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vexmora.example/",
                                                "https://play.google.com/store/apps/developer?id=Vexmora",
                                                "https://play.google.com/store/apps/details?id=com.vexmora.shooter"}));

    // Quit ends the program through the front end's hook.
    int quits = 0;
    SettingsDialog::S().quitApplication = [&] { ++quits; };
    ASSERT_TRUE(ui.PressButton(kDialog + "QuitButton"));
    w->Step(1);
    EXPECT_EQ(quits, 1);
}

// The log out has to tear down the session without losing a write in flight, and the next sign-in
// has to start from nothing. The first half keeps evidence of the old session, and the second
// compares the new account with it.
TEST_F(SettingsDialogTest, LogOutThenAnotherAccountShowsThatAccountAndNothingOfTheFirst) {
    auto w = ReturningPlayerInMenu("device", "Rin");
    vtest::Ui ui(*w);
    auto use = w->Use();
    // Copied out as plain values, because the managers that hold them do not outlive the log out.
    const std::string first = PlayFabManager::Instance()->playFabID;
    const int firstGold = economy::CurrencyController::Instance()->Gold();
    ASSERT_EQ(character::CharacterDataController::Instance()->currentCharacterData.Name, "Rin");

    // Everything alive across scene loads belongs to this session.
    std::vector<engine::Ref<engine::GameObject>> before;
    // These references do not keep the objects alive: once a root is destroyed, its reference
    // gives null, which is what the check after the log out looks for.
    for (engine::GameObject* root : (*w)->Scenes().Survivors().Roots()) before.emplace_back(root);
    // With an empty list the later loop would pass without checking anything.
    ASSERT_FALSE(before.empty());

    // Connected to the rooms under this player's identity.
    auto rooms = std::make_shared<platform::rooms::RoomsService>();
    // The same client is asked again after the log out, to see that the connection under the first
    // identity was dropped.
    auto& roomsClient = platform::rooms::RoomsClient::Of(w->W());
    roomsClient.UseService(rooms);
    ASSERT_TRUE(roomsClient.Connect("1.0"));
    ASSERT_TRUE(w->RunUntil([&] { return roomsClient.IsConnected(); }, 60));

    OpenSettings(*w);
    // A write the player just made is still on its way when the second passes.
    auto& client = (*w)->Service<platform::backend::BackendClient>();
    // Longer than the one second the log out waits. At 1.0 s the write below still has about 0.6 s
    // to go, so the log out has to wait for the confirmation as well.
    client.SetLatency(1.6);
    bool landed = false;
    PlayFabManager::Instance()->SetPlayerData(
        "TutorialData", R"({"ListTutorialDone":["Tutorial_Training","Tutorial_Attack"]})", [&] { landed = true; });
    ASSERT_TRUE(ui.PressButton(kDialog + "LogoutButton"));
    // No frame runs between the two presses, so the second arrives while the first log out is
    // still pending.
    const double pressed = (*w)->GetTime().time;
    ASSERT_TRUE(ui.PressButton(kDialog + "LogoutButton"));  // a second press changes nothing
    // Checked before any step, so both sign-outs must happen within the press itself and not after
    // the wait.
    EXPECT_FALSE((*w)->Service<platform::social::SocialSdk>().IsLoggedIn());
    EXPECT_FALSE((*w)->Service<platform::google::GoogleSignIn>().IsSignedIn());
    // Only the last entry is compared, so it does not matter whether the settings dialog is still
    // listed before it.
    EXPECT_EQ(ui.ShowingDialogs().back(), "LoadingAlertDialog");
    EXPECT_EQ(ui.ReadText("DialogRoot/LoadingAlertDialog/Main/Text"), "Loging out...");
    // Without a cancel button the player cannot back out of a log out that has begun.
    EXPECT_FALSE(ui.Find("DialogRoot/LoadingAlertDialog/Main/CancelButton")->ActiveInHierarchy());

    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "Login"; }, 200)) << Dump(*w);
    EXPECT_GE((*w)->GetTime().time - pressed, 1.0) << "the log out waits its second";
    // The delay has done its work, so the next account signs in at normal speed.
    client.SetLatency(0);
    w->Step(3);
    int logouts = 0;
    // Each comparison adds 0 or 1, so the sum is the number of log lines with exactly this text.
    for (const auto& line : w->Log().Lines()) logouts += line.text == "SettingsDialog: logged out";
    EXPECT_EQ(logouts, 1) << "one log out for two presses";
    // This cleared mark goes with the login buttons shown below: the next start of the login scene
    // must not sign the old player in again.
    EXPECT_EQ((*w)->Prefs().GetInt("isLoggedInBefore", 1), 0);
    for (auto& ref : before) EXPECT_FALSE(ref.Get()) << "an object of the first session lives on";
    // The roots of the first session are all gone by now, so the object found here must be a new
    // one.
    EXPECT_TRUE((*w)->FindObjectOfType<Master>()) << "the login scene runs a fresh app-wide object";
    EXPECT_FALSE(client.IsClientLoggedIn());
    EXPECT_FALSE(roomsClient.IsConnected());
    // The buttons, not the automatic sign-in.
    EXPECT_TRUE(ui.Find("LoginCanvas/LoginButtons")->ActiveInHierarchy());
    EXPECT_FALSE(PlayFabManager::Instance()->IsSignedIn());

    // The write was confirmed to the first account before its session ended.
    EXPECT_TRUE(landed);
    EXPECT_FALSE(w->Log().HasPart("not confirmed at log out"));

    // Another account, through Facebook.
    ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/FacebookButton"));
    // Reaching the name screen shows that the backend made a new account and did not return the
    // named one.
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "FirstSetCharacterInfo"; }, 600)) << Dump(*w);
    EXPECT_NE(PlayFabManager::Instance()->playFabID, first);
    EXPECT_EQ(PlayFabManager::Instance()->playerProfile->DisplayName.value_or(""), "");
    ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Bee"));
    ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "Map_Training"; }, 300)) << Dump(*w);
    EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterData.Name, "Bee");
    // The first account had its starting gold plus 777, so the difference is what a new account
    // starts with. Gold carried over from the first player would break the equality.
    EXPECT_EQ(economy::CurrencyController::Instance()->Gold(), firstGold - 777);
    EXPECT_EQ(PlayFabManager::Instance()->playerProfile->DisplayName.value_or(""), "Bee");
    // Long enough for every periodic save of the new session.
    w->StepSeconds(40);
    // One guest and one Facebook account. The guest's second start reused the first account, and
    // no save of the new session created a third.
    EXPECT_EQ(service->PlayerCount(), 2u);
}

}  // namespace
