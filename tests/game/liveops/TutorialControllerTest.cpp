// The tutorial overlays: one object per tutorial, timed and delayed shows, hides and the
// shown-last identifier, with the done-list behind them.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/liveops/TutorialController.h"
#include "game/liveops/TutorialDataController.h"
#include "support/GameFixture.h"

using game::liveops::TutorialController;
using game::liveops::TutorialDataController;
using TutorialID = TutorialDataController::TutorialID;

namespace {

// Fixture for the overlay tests: a signed-in game, three overlay templates and a loaded tutorial
// record, so that a test can show overlays and record them as done from its first line.
struct TutorialOverlays : ::testing::Test {
    vtest::SignedInGame s;
    // Declared after s because it is made from it; members are destroyed in reverse, so the scope
    // ends before the game it refers to.
    engine::World::Scope use = s.Use();

    void SetUp() override {
        // The place (1, 2, 0) differs from the origin, so a test can tell that an overlay was
        // built from its template. Tutorial_Training gets no template here, which one test relies
        // on.
        auto& res = s.W()->GetResources();
        for (const char* name : {"Tutorial_MoveCharacterToTheLocation", "Tutorial_Attack", "Tutorial_PickItem"})
            res.RegisterTemplate(name, [](engine::GameObject& root) { root.GetTransform().SetLocalPosition({1, 2, 0}); });
        s.Load([](auto ok, auto fail) { TutorialDataController::Instance()->GetDataOnServer(ok, fail); });
    }
    // Counts objects whose name matches exactly, so an overlay carrying a suffix on its name would
    // not be found.
    static int Count(const std::string& name) {
        int n = 0;
        engine::CurrentWorld().ForEachObject(
            [&](engine::GameObject& go) {
                n += go.Name() == name;
                return true;
            },
            true);
        return n;
    }
    static TutorialID Current() { return TutorialController::CurrentTutorialID(); }
    // Counts the "Save Data" lines of the whole log, earlier saves included, so a caller must
    // compare two readings and not use one alone.
    int Saves() {
        int n = 0;
        for (const auto& line : s.W().Log().Lines()) n += line.text == "Save Data";
        return n;
    }
};

}  // namespace

// Both shows come before the first step, so the second must find the object that the first one
// made in the same frame.
TEST_F(TutorialOverlays, AnOverlayShownTwiceOrFoundInactiveIsOneObject) {
    EXPECT_EQ(Current(), TutorialID::None);
    TutorialController::Show(TutorialID::Tutorial_Attack);
    TutorialController::Show(TutorialID::Tutorial_Attack);
    s.W().Step(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 1);
    EXPECT_EQ(Current(), TutorialID::Tutorial_Attack);
    auto* overlay = game::Extension::GetChildByName(nullptr, "Tutorial_Attack", true);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetTransform().LocalPosition(), engine::Vec3(1, 2, 0)) << "the template's own place";

    // An overlay placed in the scene and switched off is the one shown.
    engine::GameObject* placed = s.W()->CreateObject("Tutorial_PickItem");
    placed->SetActive(false);
    TutorialController::Show(TutorialID::Tutorial_PickItem);
    // The placed object itself must be switched on; the count of 1 then rules out a second one
    // built from the template beside it.
    EXPECT_TRUE(placed->ActiveSelf());
    EXPECT_EQ(Count("Tutorial_PickItem"), 1);
    EXPECT_TRUE(s.W().Log().Has("Tutorial_PickItem"));
    EXPECT_EQ(Current(), TutorialID::Tutorial_PickItem);

    // A tutorial without an overlay template still becomes the shown one (the training map
    // brings the overlays of its steps; the training as a whole has none).
    TutorialController::Show(TutorialID::Tutorial_Training);
    // The shown ID moves on although no object was made, so an ID other than None does not prove
    // that an overlay is up.
    EXPECT_EQ(Current(), TutorialID::Tutorial_Training);
    EXPECT_TRUE(s.W().Log().HasPart("no overlay template \"Tutorial_Training\""));
}

// The first overlay is due to hide at 2.5 s, and the second is shown at 1 s. At the check, 3 s in,
// the hide has run and must have compared IDs before clearing, or Tutorial_Attack would have lost
// its place as the shown one.
TEST_F(TutorialOverlays, ATimedHideClearsTheShownIdOnlyWhileItStillNamesThatOverlay) {
    TutorialController::Show(TutorialID::Tutorial_MoveCharacterToTheLocation, 2.5f);
    s.W().StepSeconds(1);
    TutorialController::Show(TutorialID::Tutorial_Attack);
    s.W().StepSeconds(2);
    EXPECT_EQ(Count("Tutorial_MoveCharacterToTheLocation"), 0) << "hidden after 2.5 s";
    EXPECT_EQ(Count("Tutorial_Attack"), 1);
    EXPECT_EQ(Current(), TutorialID::Tutorial_Attack) << "the overlay still up keeps the shown ID";

    // Here the overlay that times out is still the shown one, so the ID is cleared. It becomes
    // None and does not fall back to Tutorial_Attack, which was shown earlier and never hidden:
    // only the last ID is kept, not a stack.
    TutorialController::Show(TutorialID::Tutorial_PickItem, 2.0f);
    s.W().StepSeconds(2.5f);
    EXPECT_EQ(Count("Tutorial_PickItem"), 0);
    EXPECT_EQ(Current(), TutorialID::None);
}

// With a delay of 1.5 s the checks fall at 1 s and 2 s, one on each side of it. The shown ID must
// wait along with the object.
TEST_F(TutorialOverlays, ADelayedShowChangesNothingUntilTheDelayEnds) {
    TutorialController::Show(TutorialID::Tutorial_Attack, -1, 1.5f);
    s.W().StepSeconds(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 0);
    EXPECT_EQ(Current(), TutorialID::None);
    s.W().StepSeconds(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 1);
    EXPECT_EQ(Current(), TutorialID::Tutorial_Attack);
}

TEST_F(TutorialOverlays, HidesChangeOnlyWhatIsShownAndDoneIsRecordedOnce) {
    // The same two flags do record a tutorial as done further down, so the unchanged list here
    // comes from there being no overlay to hide.
    TutorialController::HideCurrentTutorial(true, true);
    TutorialController::Hide(TutorialID::Tutorial_Attack, true, true);
    EXPECT_FALSE(TutorialController::CheckTutorialDone(TutorialID::Tutorial_Attack)) << "no overlay: nothing changes";

    TutorialController::Show(TutorialID::Tutorial_Attack);
    TutorialController::CheckAndHide(TutorialID::Tutorial_PickItem, true, true);
    s.W().Step(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 1) << "not the shown one";

    // Read just before the first hide that records, so that saves made while signing in and
    // loading are left out.
    const int saves = Saves();
    TutorialController::HideCurrentTutorial(true, true);
    s.W().Step(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 0);
    EXPECT_EQ(Current(), TutorialID::None);
    EXPECT_TRUE(TutorialController::CheckTutorialDone(TutorialID::Tutorial_Attack));
    s.W().Step(1);
    // Shown again and hidden with the same flags, then marked directly: with the hide above, that
    // makes three requests to record one tutorial, and only the first may save.
    TutorialController::Show(TutorialID::Tutorial_Attack);
    TutorialController::Hide(TutorialID::Tutorial_Attack, true, true);
    TutorialController::DoneTutorial(TutorialID::Tutorial_Attack);
    s.Settle();
    EXPECT_EQ(Saves() - saves, 1);
    EXPECT_EQ(s.Stored("TutorialData"), R"({"ListTutorialDone":["Tutorial_Attack"]})");

    // A done tutorial is not shown again by the checked show.
    TutorialController::CheckAndShowTutorial(TutorialID::Tutorial_Attack);
    TutorialController::CheckAndShowTutorial(TutorialID::Tutorial_PickItem);
    s.W().Step(1);
    EXPECT_EQ(Count("Tutorial_Attack"), 0);
    EXPECT_EQ(Count("Tutorial_PickItem"), 1);
    // Takes its tutorial from the shown ID, which the checked show has just set to
    // Tutorial_PickItem.
    TutorialController::DoneCurrentTutorial();
    EXPECT_TRUE(TutorialController::CheckTutorialDone(TutorialID::Tutorial_PickItem));
}

TEST_F(TutorialOverlays, TheRootIsFoundOrMadeOnce) {
    engine::GameObject* root = TutorialController::GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "TutorialRoot");
    EXPECT_EQ(TutorialController::GetRoot(), root);
}

// Does without the fixture, whose SetUp would load the record before the unreadable one is stored.
TEST(TutorialRecord, AnUnreadableRecordFailsTheLoaderAndIsNeverOverwritten) {
    vtest::SignedInGame s;
    {
        // The inner block ends this scope before the next run's world is put in use.
        auto use = s.Use();
        s.StoreRecord("TutorialData", R"({"ListTutorialDone":["Tutorial_Flying"]})");
    }
    auto later = s.NextRun("player");
    auto use = later->Use();
    // The text is valid JSON, but Tutorial_Flying is not a known tutorial, and one such name fails
    // the whole load.
    EXPECT_FALSE(later->Await([](auto ok, auto fail) { TutorialDataController::Instance()->GetDataOnServer(ok, fail); }));
    // The training is not taken as undone and then written over the player's record.
    TutorialController::DoneTutorial(TutorialID::Tutorial_Training);
    // Gives a wrongly started save time to reach the backend; without it the check below could
    // pass too early.
    later->Settle();
    EXPECT_EQ(later->Stored("TutorialData"), R"({"ListTutorialDone":["Tutorial_Flying"]})");
}
