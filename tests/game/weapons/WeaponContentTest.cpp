// The weapon catalogues the game ships: they load without an error line, every weapon the
// reward, shop and match tables name exists in them, their frag boxes draw only frags of known
// weapons; and a catalogue that is missing or malformed ends the login in its alert.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "support/GameFixture.h"
#include "game/backend/UILoginController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace {

using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;

// Every text of a JSON value, depth first.
void Texts(const nlohmann::json& j, std::vector<std::string>& out) {
    // Object keys are not collected, since iterating an object yields its values; numbers,
    // booleans and nulls add nothing.
    if (j.is_string()) out.push_back(j.get<std::string>());
    if (j.is_structured())
        for (const auto& v : j) Texts(v, out);
}

TEST(WeaponContentTest, TheShippedCataloguesLoadAndEveryNamedWeaponExists) {
    vtest::SignedInGame s;
    // Kept for the whole test, as the Instance() calls and the loads below work on the current
    // world.
    auto use = s.W().Use();
    auto* guns = GunDataController::Instance();
    auto* melee = SecondWeaponDataController::Instance();
    // Taken before the loads, so errors logged during sign-in do not count against the catalogues.
    const int errors = s.W().Log().Count(engine::LogLevel::Error);
    s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
    s.Load([&](auto ok, auto fail) { melee->GetAndSetData(ok, fail); });
    s.Settle();
    EXPECT_EQ(s.W().Log().Count(engine::LogLevel::Error), errors);

    // Guns and melee weapons share one set because the tables checked below name both kinds.
    std::set<std::string> weapons;
    for (const auto& g : guns->listGunData) weapons.insert(g->ID);
    for (const auto& m : melee->listSecondWeaponData) weapons.insert(m->ID);
    for (int i = 1; i <= 11; ++i) {
        // Numbers below ten are padded to two digits: 1 gives Gun_01 and 11 gives Gun_11.
        const std::string id = std::string("Gun_") + (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_TRUE(weapons.count(id)) << id;
    }
    int swords = 0, axes = 0;
    // Whatever is not a sword is counted as an axe, so a wrongly prefixed ID would raise the
    // second number.
    for (const auto& m : melee->listSecondWeaponData)
        (m->Type == SecondWeaponDataController::Types::Sword ? swords : axes)++;
    EXPECT_GE(swords, 2);
    EXPECT_GE(axes, 2);
    ASSERT_TRUE(guns->GetGunDataByID("Gun_11")->OtherParameters) << "the beam's damage period";
    EXPECT_GT(guns->GetGunDataByID("Gun_11")->OtherParameters->at(0), 0.0f);

    // A progression: later guns need a higher level and hit harder.
    for (size_t i = 1; i < guns->listGunData.size(); ++i) {
        // Neighbours may share a level but not a base damage. The check follows the order of the
        // list, so a new gun has to be placed by its strength.
        EXPECT_GE(guns->listGunData[i]->LevelRequire, guns->listGunData[i - 1]->LevelRequire);
        EXPECT_GT(guns->listGunData[i]->Damage.Base, guns->listGunData[i - 1]->Damage.Base);
    }

    std::set<std::string> boxes;
    for (const auto& b : guns->listFragsBox) boxes.insert(b.ID);
    for (const auto& b : melee->listFragsBox) boxes.insert(b.ID);
    EXPECT_GE(boxes.size(), 2u);
    for (const auto& b : guns->listFragsBox) EXPECT_NE(b.ID.find("GunFragsBox"), std::string::npos);
    for (const auto& b : melee->listFragsBox) EXPECT_NE(b.ID.find("SecondWeaponFragsBox"), std::string::npos);

    // Every weapon, frag or frag box any shipped table names.
    const std::regex named(R"((GunFrags_|SecondWeaponFrags_)?((Gun|Sword|Axe)_\d+))");
    const std::regex box(R"((Gun|SecondWeapon)FragsBox_\d+)");
    // Reads the files themselves and not the loaded controllers, so tables that no controller here
    // loads are covered too.
    const auto dir = std::filesystem::path(engine::DefaultContentDir()) / "titledata";
    int checked = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(file.path());
        std::vector<std::string> texts;
        // A file that is not valid JSON throws here and fails the test, so everything in this
        // directory has to parse.
        Texts(nlohmann::json::parse(in), texts);
        for (const auto& t : texts) {
            std::smatch m;
            // The whole text has to match, so a sentence that mentions a weapon is passed over.
            // Group 2 drops the frag prefix: "GunFrags_Gun_03" gives "Gun_03", and a plain
            // "Axe_02" gives itself.
            if (std::regex_match(t, m, named)) {
                EXPECT_TRUE(weapons.count(m[2].str())) << file.path().filename() << ": " << t;
                ++checked;
            } else if (std::regex_match(t, box)) {
                EXPECT_TRUE(boxes.count(t)) << file.path().filename() << ": " << t;
                ++checked;
            }
        }
    }
    // Without a lower bound the loop would pass even if the patterns stopped matching anything.
    EXPECT_GT(checked, 20) << "the catalogues' own entries and boxes at least";
}

// The first run of a player on a backend whose weapon catalogue is `value` (null: none).
class WeaponLoginTest : public vtest::GameFixture {
protected:
    // Left empty because every case opens its own backend, with its own catalogue published before
    // the player starts.
    void SetUp() override {}

    bool LoginStopsInItsAlert(const std::string& key, const char* value) {
        vtest::BackendOptions o;
        // The number rises here, so the first call uses backend-0 and data-1. No call shares
        // stored state with an earlier one.
        o.file = "backend-" + std::to_string(run++) + ".sqlite";
        Open(o);
        Publish(key, value ? value : "");
        vtest::PlayerOptions p;
        p.device = "device-weapons";
        p.data = "data-" + std::to_string(run);
        // Signing in is left to the login scene, which is what the case observes.
        p.signIn = false;
        auto g = GameServer::Start(p);
        auto& tw = g->tw;
        auto use = tw.Use();
        auto& s = game::UILoginController::S();
        // Passes on "refused" in place of the backend's own reason; the checks below do not read
        // it.
        s.signIn = [](game::UILoginController::LoginType type, std::function<void()> ok,
                      game::UILoginController::OnFail fail) {
            game::PlayFabManager::Instance()->Login(std::move(ok), [fail](const std::string&) { fail("refused"); }, type);
        };
        // Replaces this one step and leaves the rest of the table alone, so the weapon
        // controllers' steps run as registered.
        s.steps["PlayFabManager.GetAllData"] = [](std::function<void()> ok, game::UILoginController::OnFail fail) {
            game::PlayFabManager::Instance()->GetAllData(std::move(ok), std::move(fail));
        };
        // A display name, a finished tutorial, an accepted policy and a known sign-in type leave
        // no other question to hold the login in its scene.
        s.hasDisplayName = [] { return true; };
        s.isTutorialDone = [](const std::string&) { return true; };
        tw->Prefs().SetInt("AgreedPrivacyPolicy", 1);
        tw->Prefs().SetInt("isLoggedInBefore", 1);
        tw->Prefs().SetString("loggedInType", "CustomID");
        game::UILoginController::RegisterScenes(tw.W());
        tw->Scenes().Load("Login");
        tw.StepSeconds(5);
        // Both halves are needed: a login that moved on is in another scene, and one that merely
        // hangs shows no dialog. A second dialog would also make the comparison fail.
        const bool stopped = tw->Scenes().ActiveName() == "Login" &&
                             g->ui.ShowingDialogs() == std::vector<std::string>{"ConfirmAlertDialog"};
        // Any key other than the gun catalogue's is taken for the melee one, so a new catalogue
        // needs its own case here.
        const std::string step = key == "GunBaseData_2.0" ? "GunDataController" : "SecondWeaponDataController";
        EXPECT_TRUE(tw.Log().HasPart("UILoginController: " + step + ".GetAndSetData failed")) << key;
        return stopped;
    }
    int run = 0;
};

// Each kind is tried without a catalogue and with an unusable one: for guns, valid JSON with an
// object where the list belongs; for melee weapons, text that does not parse.
TEST_F(WeaponLoginTest, AMissingOrMalformedCatalogueEndsInTheFailureAlert) {
    EXPECT_TRUE(LoginStopsInItsAlert("GunBaseData_2.0", nullptr));
    EXPECT_TRUE(LoginStopsInItsAlert("GunBaseData_2.0", R"({"listGun":{"ID":"Gun_01"}})"));
    EXPECT_TRUE(LoginStopsInItsAlert("SecondWeaponBaseData_2.0", nullptr));
    EXPECT_TRUE(LoginStopsInItsAlert("SecondWeaponBaseData_2.0", "not json"));
}

}  // namespace
