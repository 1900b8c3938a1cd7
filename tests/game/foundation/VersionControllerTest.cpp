/*
 * Compares the client's version with the one published in the title data record Version, first
 * through the static comparison alone and then through the whole check in a signed-in game world.
 * The fixture gives the client version 1.4.2 and a store link, and its helper publishes a record,
 * runs the check and returns what the success callback reported. The tests then read the
 * controller's state, the dialogs, the opened URLs and the log.
 */
#include "game/foundation/VersionController.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "engine/device/Device.h"
#include "game/foundation/Master.h"

namespace {

using game::VersionController;

TEST(VersionControllerTest, ComparesTheFirstThreePartsAsNumbers) {
    struct Case {
        const char* published;
        const char* client;
        // Empty when the two versions cannot be compared, which is kept apart from false, the
        // answer for equal or older.
        std::optional<bool> newer;
    };
    // A missing part counts as 0, so 1.2 equals 1.2.0 and is older than 1.2.1. A fourth part is
    // ignored, even when it is not a number. 1.10.0 passes 1.9.0 because 10 is greater than 9,
    // where comparing text would order them the other way.
    const std::vector<Case> cases = {
        {"1.2.0", "1.1.9", true},   {"2.0.0", "1.9.9", true},    {"1.10.0", "1.9.0", true},
        {"1.2.3", "1.2.3", false},  {"1.2.3", "1.3.0", false},   {"1.2.3.4", "1.2.3", false},
        {"2", "1.5.0", true},       {"1.2", "2.0.0", false},     {"1.2", "1.2.0", false},
        {"1.2.1", "1.2", true},     {"1.2.4", "1.2.3.9", true},  {"1.2.3.x", "1.2.3", false},
        {"1.2.3b", "1.2.0", std::nullopt},                       {"", "1.0.0", std::nullopt},
        {"1..2", "1.0.0", std::nullopt},                         {"-1.0.0", "1.0.0", std::nullopt},
        {"1.2.3", "1.2.x", std::nullopt},                        {"99999999999999999999.0", "1.0", std::nullopt},
        // Parts the comparison does not reach are never read.
        {"2.x", "1.0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionController::IsNewer(c.published, c.client), c.newer) << c.published << " vs " << c.client;
}

class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        use.emplace(s.W().W());
        VersionController::S().clientVersion = "1.4.2";
        game::Master::Instance()->gameInfo.linkGooglePlay = "https://play.google.com/store/apps/details?id=x";
    }
    // Passing nullopt leaves the record unpublished. The result stays empty if the success
    // callback has not run, so comparing it with true or false also proves that it was called.
    std::optional<bool> Check(std::optional<std::string> published) {
        vtest::GameWorld::SetTitleData("Version", published);
        std::optional<bool> result;
        int fails = 0;
        VersionController::Instance()->CheckVersion([&](bool newer) { result = newer; }, [&] { ++fails; });
        EXPECT_EQ(fails, 0);
        s.W().StepSeconds(0.5f);
        return result;
    }

    vtest::SignedInGame s;
    // Declared after the game so that it is destroyed first, while the world it refers to still
    // exists.
    std::optional<engine::World::Scope> use;
};

TEST_F(VersionCheck, ANewerStoreVersionShowsTheUpdatePrompt) {
    EXPECT_EQ(Check(R"({"CurrentVersion":"1.5.0"})"), true);
    EXPECT_TRUE(VersionController::Instance()->hasNewVersion);
    EXPECT_EQ(VersionController::Instance()->versionOnServer.CurrentVersion, "1.5.0");
    auto& ui = s.ui;
    EXPECT_EQ(ui.ShowingDialogs(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "OK");
    EXPECT_FALSE(ui.Find("ConfirmAlertDialog/Main/NoButton")->ActiveSelf());
    ASSERT_TRUE(ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    auto& opened = s.W()->Service<engine::Device>().OpenedUrls();
    // An assertion that ends the test, since opened[0] would read past the end of an empty list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=x");
    s.W().StepSeconds(0.5f);
    EXPECT_TRUE(ui.ShowingDialogs().empty());
}

TEST_F(VersionCheck, EqualOrOlderStoreVersionsGoOnWithoutAPrompt) {
    EXPECT_EQ(Check(R"({"CurrentVersion":"1.4.2"})"), false);
    EXPECT_EQ(Check(R"({"CurrentVersion":"1.3.9"})"), false);
    EXPECT_FALSE(VersionController::Instance()->hasNewVersion);
    EXPECT_TRUE(s.ui.ShowingDialogs().empty());
}

// 1.4.3b cannot be compared because its third part is not a number. That case, a record without
// CurrentVersion, text that is not JSON and no record at all each report false through the success
// callback.
TEST_F(VersionCheck, AMalformedOrMissingVersionDoesNotStopTheLogin) {
    EXPECT_EQ(Check(R"({"CurrentVersion":"1.4.3b"})"), false);
    EXPECT_TRUE(s.W().Log().HasPart("Version: cannot compare the published version \"1.4.3b\""));
    EXPECT_EQ(Check(R"({"Other":1})"), false);
    EXPECT_EQ(Check("not json"), false);
    EXPECT_TRUE(s.W().Log().HasPart("Version: the published record cannot be read"));
    EXPECT_EQ(Check(std::nullopt), false);
    EXPECT_TRUE(s.W().Log().Has("No Title Data: Version"));
    EXPECT_TRUE(s.ui.ShowingDialogs().empty());
}

TEST_F(VersionCheck, ThePublishedDefaultMatchesTheBuild) {
    // With no client version set, ClientVersion falls back to the device's application version.
    VersionController::S().clientVersion.clear();
    // Starts as true so that a callback that never runs fails the test.
    bool newer = true;
    VersionController::Instance()->CheckVersion([&](bool n) { newer = n; });
    EXPECT_FALSE(newer);
    EXPECT_EQ(VersionController::ClientVersion(), s.W()->Service<engine::Device>().applicationVersion);
}

}  // namespace
