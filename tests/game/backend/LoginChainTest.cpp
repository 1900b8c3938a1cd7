// The login as the game runs it: the real gateway on the embedded backend, the real dialogs,
// version check and bundles, no seams set. A player's first start, and a later start.
#include <gtest/gtest.h>

#include "game/backend/GeoDataController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/FoundationSetup.h"
#include "game/foundation/Master.h"
#include "game/foundation/Record.h"
#include "platform/attribution/Attribution.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

class LoginChain : public ::testing::Test {
protected:
    void SetUp() override {
        platform::backend::BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        s.contentDir = engine::DefaultContentDir();
        s.clock = [] { return platform::backend::TimePoint(std::chrono::seconds(1773482400)); };  // 2026-03-14 10:00
        auto r = platform::backend::BackendService::Open(s);
        ASSERT_TRUE(r.Ok()) << r.Err().Report();
        service = r.Value();
    }

    // A run of the game on the player's device: what main() does, then the "Login" scene.
    std::unique_ptr<vtest::TestWorld> StartGame() {
        auto w = std::make_unique<vtest::TestWorld>(vtest::DefaultOptions("device", dir.File("device")));
        auto use = w->Use();
        w->W().Service<platform::backend::BackendClient>().Connect(service);
        FoundationSetup::Install(w->W());
        UILoginController::RegisterScenes(w->W());
        w->W().Scenes().Load("Login");
        w->Step(2);
        return w;
    }

    static std::string Scene(vtest::TestWorld& w) { return w->Scenes().ActiveName(); }
    // The last lines of the log, for a failure message.
    static std::string Dump(vtest::TestWorld& w) {
        const auto& lines = w.Log().Lines();
        std::string out;
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) out += lines[i].text + "\n";
        return out;
    }
    static int ErrorsFrom(vtest::TestWorld& w, const std::string& prefix) {
        int n = 0;
        for (const auto& line : w.Log().Lines())
            if (line.level == engine::LogLevel::Error && line.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    vtest::TempDir dir;
    std::shared_ptr<platform::backend::BackendService> service;
};

}  // namespace

TEST_F(LoginChain, ANewPlayerAgreesSignsInAsGuestNamesTheFighterAndALaterStartGoesStraightOn) {
    {
        auto w = StartGame();
        vtest::Ui ui(*w);
        auto use = w->Use();
        // Nothing starts before consent.
        ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"PrivacyPolicyDialog"});
        EXPECT_TRUE(ui.Find("LoginCanvas/LoginButtons")->ActiveSelf());
        EXPECT_FALSE(ui.Find("LoginCanvas/LoadingBar")->ActiveSelf());
        EXPECT_FALSE(PlayFabManager::Instance()->IsSignedIn());
        EXPECT_EQ(ui.ReadText("PrivacyPolicyDialog/Main/AgreeButton/Text"), "Agree");

        ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
        w->StepSeconds(0.5f);
        // Agreeing opens the language choice; no sign-in is remembered yet.
        ASSERT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"LenguajeDialog"});
        ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
        w->StepSeconds(0.5f);
        EXPECT_TRUE(ui.ShowingDialogs().empty());
        EXPECT_EQ((*w)->Prefs().GetInt("AgreedPrivacyPolicy"), 1);
        EXPECT_FALSE(PlayFabManager::Instance()->IsSignedIn());

        ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
        EXPECT_EQ(Scene(*w), "FirstSetCharacterInfo");
        EXPECT_TRUE(w->Log().Has("GetGeoData"));
        EXPECT_EQ(GeoDataController::Instance()->geoData.countryCode, "US");
        EXPECT_EQ((*w)->Service<platform::attribution::Attribution>().Events().size(), 1u);
        // The bundles of "AssetBundles_New" came down and the zombie table reads from them.
        EXPECT_TRUE(AssetBundleManager::Instance()->GetAssetBundle("JSON", "ZombieMatchBaseData"));
        EXPECT_EQ((*w)->Prefs().GetString("loggedInType"), "CustomID");
        EXPECT_EQ((*w)->Prefs().GetInt("isLoggedInBefore"), 1);
        // The steps not built yet said so, and nothing else stood in for a built one.
        EXPECT_TRUE(w->Log().Has("VIPDataController.GetAndSetData: not built yet, completes at once"));
        EXPECT_FALSE(w->Log().HasPart("StatsDataController.GetDataOnServer: not built yet"));
        EXPECT_EQ(ErrorsFrom(*w, "UILoginController"), 0);

        // The first-time setup, typed and pressed.
        ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Rin"));
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/BtnRightCharacter"));
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
        ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "FirstSetCharacterInfo"; }, 300)) << Dump(*w);
        EXPECT_EQ(Scene(*w), "Map_Training");

        // What the training map stores at its end, so the next start goes to the menu.
        bool saved = false;
        PlayFabManager::Instance()->SetPlayerData("TutorialData", R"({"ListTutorialDone":["Tutorial_Training"]})",
                                                  [&] { saved = true; });
        ASSERT_TRUE(w->RunUntil([&] { return saved; }, 60));
    }

    // The next start: consent and the sign-in are remembered, the name is on the backend, the
    // bundles come from the cache.
    auto w = StartGame();
    vtest::Ui ui(*w);
    auto use = w->Use();
    EXPECT_TRUE(ui.ShowingDialogs().empty() || ui.ShowingDialogs() == std::vector<std::string>{"LoadingAlertDialog"});
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    EXPECT_EQ(Scene(*w), "Menu");
    ASSERT_TRUE(PlayFabManager::Instance()->playerProfile);
    EXPECT_EQ(PlayFabManager::Instance()->playerProfile->DisplayName.value_or(""), "Rin");
    EXPECT_FALSE(w->Log().HasPart("Start Download Bundle"));
    std::string online;
    PlayFabManager::Instance()->GetPlayerData(StatsDataController::KEY_ONLINE_TIME,
                                              [&](const std::string& text) { online = text; });
    EXPECT_NE(online.find("03/14/2026"), std::string::npos) << online;
}
