// The character through a real first start: the guest signs in, the login loads and saves the
// new player's records, the first-time setup names the fighter, and the public profile the
// backend then keeps is read back.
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

#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"

using namespace game;

namespace {

// Adds nothing to the shared login fixture; it gives this suite a name of its own.
class CharacterLogin : public vtest::RealLoginFixture {};

}  // namespace

TEST_F(CharacterLogin, AFirstStartPublishesTheNineProfileTextsAndTheRecordCarriesTheAccount) {
    auto w = StartGame();
    vtest::Ui ui(*w);
    auto use = w->Use();
    // The first start shows its dialogs in a fixed order, privacy policy and then language, and
    // the guest button is pressed once both are confirmed. The half seconds let the next screen
    // appear.
    ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
    w->StepSeconds(0.5f);
    ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
    w->StepSeconds(0.5f);
    ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
    // Waits for any scene other than the login, so a wrong destination is reported by the next
    // check at once and not as a timeout.
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    ASSERT_EQ(Scene(*w), "FirstSetCharacterInfo");
    EXPECT_FALSE(w->Log().HasPart("CharacterDataController.GetAndSetData: not built yet"));
    EXPECT_FALSE(w->Log().HasPart("CharacterDataController.SetPublisherData: not built yet"));
    EXPECT_FALSE(w->Log().HasPart("CharacterSkinDataController.GetAndSetData: not built yet"));
    EXPECT_EQ(ErrorsFrom(*w, "CharacterDataController"), 0);
    EXPECT_EQ(ErrorsFrom(*w, "CharacterSkinDataController"), 0);

    // The new player's records were written by the login.
    std::optional<platform::backend::DataMap> stored;
    (*w)->Service<platform::backend::BackendClient>().GetUserData(
        PlayFabManager::Instance()->playFabID, {"Character", "CharacterSkins"},
        [&](const platform::backend::Result<platform::backend::DataMap>& r) {
            // A failed request leaves the value empty, so the wait below runs out and the test
            // stops there.
            if (r) stored = r.Value();
        });
    ASSERT_TRUE(w->RunUntil([&] { return stored.has_value(); }, 60));
    // Checked first because at() throws on a missing key.
    ASSERT_TRUE(stored->count("Character"));
    ASSERT_TRUE(stored->count("CharacterSkins"));
    // Compares the stored text exactly, so the order of the fields and the lack of spaces count
    // too. The 0 for DefaultWeapon is the gun, as confirmed below.
    EXPECT_EQ(stored->at("Character").value, R"({"Level":1,"EXP":0,"Points":0,"UpgradedHealth":0,)"
                                             R"("UpgradedMoveSpeed":0,"UpgradedArmor":0,"UpgradedDodge":0,"DefaultWeapon":0})");
    auto* c = character::CharacterDataController::Instance();
    EXPECT_EQ(c->dataOnServer.Level, 1);
    EXPECT_EQ(c->dataOnServer.DefaultWeapon, GameContrants::WeaponTypes::Gun);

    ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Rin"));
    ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "FirstSetCharacterInfo"; }, 300)) << Dump(*w);

    // The match record rooms announce is the signed-in account with its chosen name.
    const std::string id = PlayFabManager::Instance()->playFabID;
    // Without this, an empty account ID would equal an equally empty one in the match record and
    // the next check would mean nothing.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(c->currentCharacterDataInMatch.ID, id);
    EXPECT_EQ(c->currentCharacterDataInMatch.Name, "Rin");
    EXPECT_EQ(c->currentCharacterDataInMatch.CountryCode, GeoDataController::Instance()->geoData.countryCode);

    std::optional<platform::backend::TextMap> published;
    (*w)->Service<platform::backend::BackendClient>().GetUserPublisherData(
        id, [&](const platform::backend::Result<platform::backend::TextMap>& r) {
            // A fatal check inside a callback leaves only the callback. The value then stays
            // empty, and the wait below ends the test itself.
            ASSERT_TRUE(r) << r.Err().Report();
            published = r.Value();
        });
    ASSERT_TRUE(w->RunUntil([&] { return published.has_value(); }, 60));
    // The profile is stored as text throughout, so numbers are compared as strings. A new player
    // has zero in all the match statistics.
    const platform::backend::TextMap expected = {
        {"DisplayName", "Rin"}, {"CountryCode", GeoDataController::Instance()->geoData.countryCode},
        {"Level", "1"},         {"AchievementRank", std::to_string(c->currentCharacterData.AchievementRank)},
        {"Kills", "0"},         {"Dead", "0"},
        {"Wins", "0"},          {"Losses", "0"},
        {"Scores", "0"}};
    EXPECT_EQ(*published, expected);
    // The map comparison says nothing about sequence, so the order of the nine entries is checked
    // on the list they are published from.
    std::vector<std::string> order;
    for (const auto& [key, value] : c->PublisherProfile()) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"DisplayName", "CountryCode", "Level", "AchievementRank", "Kills",
                                               "Dead", "Wins", "Losses", "Scores"}));

    // A level gained publishes the new level.
    published.reset();
    // 100 experience is enough to take a new character from level 1 to level 2.
    c->GotEXP(100, -1, false);
    // Lets the publishing get through before the profile is read back, since a read sent too early
    // could still return level 1.
    w->StepSeconds(0.5f);
    (*w)->Service<platform::backend::BackendClient>().GetUserPublisherData(
        id, [&](const platform::backend::Result<platform::backend::TextMap>& r) {
            if (r) published = r.Value();
        });
    ASSERT_TRUE(w->RunUntil([&] { return published.has_value(); }, 60));
    EXPECT_EQ(published->at("Level"), "2");
}
