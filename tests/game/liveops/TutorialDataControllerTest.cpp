// The tutorial record on the embedded backend: a new player's default, the round trip, saves
// that fail, and a stored record that does not read.
#include <gtest/gtest.h>

#include "game/backend/LoginSteps.h"
#include "game/backend/PlayFabManager.h"
#include "game/liveops/LiveOpsSetup.h"
#include "game/liveops/TutorialDataController.h"
#include "platform/backend/BackendClient.h"
#include "support/GameFixture.h"

using game::liveops::TutorialDataController;
using TutorialID = TutorialDataController::TutorialID;

namespace {

// Fixture for the record tests. It neither loads the record nor puts a world in use, so each test
// opens its own scope and can store a record or go offline before the loader runs.
struct TutorialData : ::testing::Test {
    vtest::SignedInGame s;

    // Runs the loader; 1 completed, 2 failed.
    int Load() { return Load(s.W()); }
    // The result stays 0 until one of the callbacks runs. A timeout is reported but does not end
    // the test, and the 0 returned then matches neither outcome.
    int Load(vtest::TestWorld& w) {
        int result = 0;
        TutorialDataController::Instance()->GetDataOnServer([&] { result = 1; }, [&](const std::string&) { result = 2; });
        EXPECT_TRUE(w.RunUntil([&] { return result != 0; }, 60));
        return result;
    }
    // What the backend keeps under "TutorialData", read by a later run of the game.
    std::string Stored() {
        // Starts another run for the same player, so the text comes from the backend and not from
        // the memory of the run under test. Its scope lasts only for this call.
        auto later = s.NextRun("player");
        auto use = later->tw.Use();
        std::string text = "(none)";
        // Nothing is stepped before the return, so the answer has to arrive within the call;
        // "(none)" means that it did not.
        game::PlayFabManager::Instance()->GetPlayerData("TutorialData", [&](const std::string& t) { text = t; });
        return text;
    }
    int Saves() { return Saves(s.W()); }
    // Reads the log of the given world only, so saves made by other runs do not count.
    int Saves(vtest::TestWorld& w) {
        int n = 0;
        for (const auto& line : w.Log().Lines()) n += line.text == "Save Data";
        return n;
    }
    // Writes the text as it is, past the tutorial controller, so that a malformed record can be
    // planted. The first run's world must be in use, since that is the one stepped until the save
    // is confirmed.
    void Store(const std::string& json) {
        bool saved = false;
        game::PlayFabManager::Instance()->SetPlayerData("TutorialData", json, [&] { saved = true; });
        ASSERT_TRUE(s.W().RunUntil([&] { return saved; }, 60));
    }
};

}  // namespace

// The loader itself writes the empty record: it is already stored before any tutorial is done.
TEST_F(TutorialData, ANewPlayerGetsTheEmptyRecordStoredAndTheDoneListGoesToALaterRun) {
    auto use = s.W().Use();
    ASSERT_EQ(Load(), 1);
    auto* tutorial = TutorialDataController::Instance();
    EXPECT_TRUE(tutorial->dataOnServer.ListTutorialDone.empty());
    EXPECT_FALSE(tutorial->IsTutorialDone(TutorialID::Tutorial_Training));
    EXPECT_EQ(Stored(), R"({"ListTutorialDone":[]})");

    // The two calls follow each other without a step between them; neither save may lose the
    // other's entry, and the list keeps the order of the calls.
    tutorial->DoneTutorial(TutorialID::Tutorial_MoveCharacter);
    tutorial->DoneTutorial(TutorialID::Tutorial_Training);
    s.W().StepSeconds(1);
    EXPECT_TRUE(tutorial->IsTutorialDone(TutorialID::Tutorial_Training));
    EXPECT_FALSE(tutorial->IsTutorialDone(TutorialID::Tutorial_Attack));
    EXPECT_EQ(Stored(), R"({"ListTutorialDone":["Tutorial_MoveCharacter","Tutorial_Training"]})");
}

TEST_F(TutorialData, AStoredRecordIsReadBackAndDoneTwiceSavesOnce) {
    {
        auto use = s.W().Use();
        Store(R"({"ListTutorialDone":["Tutorial_PickItem"]})");
    }
    // The next run's login cache holds the record.
    auto next = s.NextRun("player");
    auto use = next->tw.Use();
    ASSERT_EQ(Load(next->tw), 1);
    auto* tutorial = TutorialDataController::Instance();
    EXPECT_TRUE(tutorial->IsTutorialDone(TutorialID::Tutorial_PickItem));
    // The difference from this reading leaves out whatever the new run saved before.
    int savesBefore = Saves(next->tw);
    tutorial->DoneTutorial(TutorialID::Tutorial_UsingItem);
    // Comes before any step, so the repeat must be caught by the list in memory and not by a
    // finished save.
    tutorial->DoneTutorial(TutorialID::Tutorial_UsingItem);
    next->tw.StepSeconds(1);
    EXPECT_EQ(Saves(next->tw) - savesBefore, 1);
    EXPECT_EQ(tutorial->dataOnServer.ListTutorialDone, (std::vector<std::string>{"Tutorial_PickItem", "Tutorial_UsingItem"}));
    EXPECT_EQ(Stored(), R"({"ListTutorialDone":["Tutorial_PickItem","Tutorial_UsingItem"]})");
}

TEST_F(TutorialData, AFailedSaveKeepsTheTutorialInMemoryForTheNextSave) {
    auto use = s.W().Use();
    ASSERT_EQ(Load(), 1);
    auto* tutorial = TutorialDataController::Instance();
    auto& client = s.W()->Service<platform::backend::BackendClient>();
    // The save started below fails, yet the tutorial must count as done for the rest of this run.
    client.SetOffline(true);
    tutorial->DoneTutorial(TutorialID::Tutorial_Attack);
    s.W().StepSeconds(1);
    EXPECT_TRUE(tutorial->IsTutorialDone(TutorialID::Tutorial_Attack));
    client.SetOffline(false);
    EXPECT_EQ(Stored(), R"({"ListTutorialDone":[]})");

    // A save writes the whole list, not just the newest entry, so Tutorial_Attack reaches the
    // backend together with Tutorial_Training.
    tutorial->DoneTutorial(TutorialID::Tutorial_Training);
    s.W().StepSeconds(1);
    EXPECT_EQ(Stored(), R"({"ListTutorialDone":["Tutorial_Attack","Tutorial_Training"]})");
}

// A player without a record needs the default written as part of the load, so when that write
// fails the load must answer 2 rather than go on with a list held only in memory.
TEST_F(TutorialData, ANewPlayerWhoseDefaultRecordCannotBeWrittenFailsTheLoader) {
    auto use = s.W().Use();
    s.W()->Service<platform::backend::BackendClient>().SetOffline(true);
    EXPECT_EQ(Load(), 2);
}

TEST_F(TutorialData, AStoredRecordThatDoesNotReadFailsTheLoaderWithItsReason) {
    // Three ways not to read: text that is no JSON, a string where the list belongs, and a list
    // with an unknown name. Each pairs the stored text with a part of the reason expected in the
    // log.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "malformed TutorialData"},
        {R"({"ListTutorialDone":"Tutorial_Training"})", "ListTutorialDone"},
        {R"({"ListTutorialDone":["Tutorial_Flying"]})", "unknown tutorial \"Tutorial_Flying\""},
    };
    for (const auto& [stored, reason] : cases) {
        SCOPED_TRACE(stored);
        // Both scopes end with each pass, so the next case is stored through the first run again
        // and read by a fresh one.
        auto use = s.W().Use();
        Store(stored);
        auto later = s.NextRun("player");
        auto laterUse = later->tw.Use();
        int result = 0;
        TutorialDataController::Instance()->GetDataOnServer([&] { result = 1; }, [&](const std::string&) { result = 2; });
        // Stops the test on a timeout, where Load would go on with 0.
        ASSERT_TRUE(later->tw.RunUntil([&] { return result != 0; }, 60));
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(later->tw.Log().HasPart(reason));
        // The fixed opening is checked apart from the reason, as it must be there in all three
        // cases.
        EXPECT_TRUE(later->tw.Log().HasPart("TutorialDataController: malformed TutorialData: "));
    }
}

TEST(TutorialDataStep, IsRegisteredByTheLiveopsFolderNotAPlaceholder) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    // Has to come before Install: it shows that the step starts out as a placeholder, which gives
    // the entry looked up afterwards its meaning.
    EXPECT_TRUE(game::LoginSteps::IsPlaceholder("TutorialDataController.GetDataOnServer"));
    game::liveops::LiveOpsSetup::Install(tw.W());
    const auto* entry = game::LoginSteps::Find("TutorialDataController.GetDataOnServer");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->stopsLogin);
}
