// The menu's treasure chest: ready for a new player, opened from its panel only once the
// rewarded video has paid out, its rewards granted and shown after the opening, the next
// opening stored an interval later and counted down on the menu's button; a video that does not
// pay out opens nothing (the panel says why, the dialog stays quiet).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/liveops/OpenTreasureChestDialog.h"
#include "game/menu/liveops/OpenTreasureChestPanel.h"
#include "game/menu/liveops/TreasureChestController.h"
#include "game/rewards/CongratulationDialog.h"
#include "MenuScreensFixture.h"
#include "platform/ads/MobileAds.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;
using game::liveops::GiftCenterDataController;
using game::menu::OpenTreasureChestPanel;
using game::menu::TreasureChestController;
using platform::ads::MobileAds;
using platform::ads::Viewer;

namespace {

// One gold reward a draw, so the grant can be read back from the balance.
constexpr const char* kGifts = R"({"treasureChest":{"NumberOfRewards":[1],
  "ListRewardDetail":[{"RewardID":"Gold","RatePick":100,"Quantity":[250]}],"MinutesToGet":30}})";

struct TreasureChestScreen : vtest::MenuScreens {
    void SetUp() override {
        Enter({.gifts = kGifts});
        s.tw.Step(3);  // the rewarded video loads
    }
    MobileAds& Ads() { return s.tw->Service<MobileAds>(); }
    OpenTreasureChestPanel* Panel() { return s.tw->FindObjectOfType<OpenTreasureChestPanel>(); }
    std::string PanelPath() { return "MenuCanvas/" + Panel()->GetGameObject().Name(); }
    engine::GameObject* ChestButton() { return s.ui.Find("MenuCanvas/Left/TreasureChestButton"); }
    // The chest panel, as a daily quest's Go button shows it.
    void OpenPanel() { game::menu::UIMenuController::Current()->ShowTreasureChestPanel(); }
    static int QuestProgress() {
        const auto* e = DailyQuestDataController::Instance()->GetDailyQuestDataOnServer("DailyQuest_OpenTreasurechest");
        return e ? e->ProgressValue : 0;
    }
};

}  // namespace

TEST_F(TreasureChestScreen, TheChestOpensOnlyAfterTheVideosRewardAndThenCountsDown) {
    // Ready at once: the menu's button says "Open" from its first tick.
    engine::GameObject* button = ChestButton();
    EXPECT_TRUE(button->GetComponent<engine::Button>()->Interactable());
    EXPECT_TRUE(button->GetTransform().Find("TreasureChestCountdown(Clone)/Open") ||
                s.ui.Find("MenuCanvas/Left/TreasureChestButton/TreasureChestCountdown/Open"));
    OpenPanel();
    s.tw.StepSeconds(0.5f);
    ASSERT_TRUE(Panel() && Panel()->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(s.Read(PanelPath() + "/Description"), "Watch a video to open the chest. It refills every 30 minutes.");
    EXPECT_EQ(s.Read(PanelPath() + "/OpenButton/Text"), "Open");
    const int gold = s.Gold();

    ASSERT_TRUE(s.Press(PanelPath() + "/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) - 1);
    // The video is still playing: nothing is opened, reported or stored yet.
    EXPECT_EQ(s.Gold(), gold);
    EXPECT_EQ(QuestProgress(), 0);
    EXPECT_EQ(GiftCenterDataController::Instance()->dataOnServer.timeToGetTreasureChest, "");
    ASSERT_TRUE(s.Press(PanelPath() + "/OpenButton")) << "a second press while it plays";

    s.tw.StepSeconds(1.5f);
    EXPECT_EQ(s.Read(PanelPath() + "/OpenButton/Text"), "Opening...");
    EXPECT_EQ(QuestProgress(), 1);
    EXPECT_EQ(AchievementDataController::Instance()->GetAchievementItemDataOnServer("Achievement_OpenTreasureChest")->ProgressValue, 1);
    EXPECT_EQ(s.StoredJson("GiftCenterData")["timeToGetTreasureChest"], "03/10/2026 09:30:00");
    EXPECT_TRUE(s.Congratulations().empty()) << "shown once the chest has opened";
    EXPECT_EQ(s.Balances()["GO"], gold + 250) << "paid at once; only the showing waits";
    s.tw.StepSeconds(2.2f);
    EXPECT_EQ(s.Gold(), gold + 250) << "one draw, paid once";
    ASSERT_EQ(s.Congratulations().size(), 1u);
    EXPECT_EQ(s.Congratulations()[0]->listReward, (game::rewards::RewardDataController::RewardList{{"Gold", 250}}));

    // Counting down now: the button shows the time and waits.
    auto* chest = TreasureChestController::Current();
    ASSERT_TRUE(chest);
    EXPECT_GT(chest->timeRemaining, 30 * 60 - 10);
    EXPECT_LE(chest->timeRemaining, 30 * 60);
    EXPECT_FALSE(button->GetComponent<engine::Button>()->Interactable());
    EXPECT_EQ(chest->txtTimeRemaining.Get()->GetText().substr(0, 5), "00:29");
    EXPECT_FALSE(Panel()->chest.openButton.Get()->GetComponent<engine::Button>()->Interactable());
    Panel()->Open();
    s.tw.StepSeconds(float(Ads().showSeconds) + 3);
    EXPECT_EQ(s.Gold(), gold + 250) << "not ready again";
    EXPECT_EQ(QuestProgress(), 1);
}

TEST_F(TreasureChestScreen, AVideoThatDoesNotPayOutOpensNothing) {
    Ads().viewer = Viewer::CloseEarly;
    const int gold = s.Gold();
    OpenPanel();
    s.tw.StepSeconds(0.5f);
    ASSERT_TRUE(s.Press(PanelPath() + "/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) + 1);
    EXPECT_TRUE(s.Showing({"ConfirmAlertDialog", {}})) << "the panel explains";
    EXPECT_EQ(s.Gold(), gold);
    EXPECT_EQ(QuestProgress(), 0);
    EXPECT_EQ(GiftCenterDataController::Instance()->dataOnServer.timeToGetTreasureChest, "");
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(1);

    // The dialog opener says nothing, and the chest stays ready for the next try.
    TreasureChestController::Current()->ShowTreasureChestDialog();
    s.tw.StepSeconds(1);
    ASSERT_TRUE(s.Press("DialogRoot/OpenTreasureChestDialog/Main/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) + 1);
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"OpenTreasureChestDialog"});
    Ads().viewer = Viewer::WatchToEnd;
    s.tw.Step(3);
    ASSERT_TRUE(s.Press("DialogRoot/OpenTreasureChestDialog/Main/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) + 3);
    EXPECT_EQ(s.Gold(), gold + 250);
}

TEST_F(TreasureChestScreen, TheStoredNextOpeningGivesTheSecondsLeft) {
    struct Case {
        const char* stored;
        int seconds;
    } cases[] = {{"", 0},
                 {"03/10/2026 08:00:00", 0},
                 {"03/10/2026 09:01:30", 90},
                 {"03/11/2026 10:00:00", 25 * 3600},
                 {"not a time", 0}};
    for (const Case& c : cases) {
        GiftCenterDataController::Instance()->dataOnServer.timeToGetTreasureChest = c.stored;
        EXPECT_EQ(TreasureChestController::GetTimeRemaining(), c.seconds) << c.stored;
    }
}

TEST_F(TreasureChestScreen, LeavingTheMenuWhileTheChestOpensKeepsItsReward) {
    const int gold = s.Gold();
    OpenPanel();
    s.tw.StepSeconds(0.5f);
    ASSERT_TRUE(s.Press(PanelPath() + "/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) + 0.5f);
    ASSERT_EQ(QuestProgress(), 1) << "the video has paid out";
    s.tw->Scenes().Load("Empty");
    s.tw.StepSeconds(3);
    EXPECT_EQ(s.Balances()["GO"], gold + 250);
    EXPECT_EQ(s.StoredJson("GiftCenterData")["timeToGetTreasureChest"], "03/10/2026 09:30:00");
}

TEST_F(TreasureChestScreen, TheMenusChestButtonOpensTheChestDialogAndPulsesOnlyWhileTheChestIsReady) {
    auto* effect = ChestButton()->GetComponent<game::ButtonEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->effect) << "a new player's chest is ready";
    // The largest and smallest size the button takes, frame by frame, over `seconds`.
    auto sizes = [&](float seconds) {
        float lo = 1e9f, hi = 0;
        for (int frame = 0; frame < int(seconds * 30); ++frame) {
            s.tw.Step();
            const float x = ChestButton()->GetTransform().LocalScale().x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return std::pair{lo, hi};
    };
    // Ready: it swells by a sixth or so and comes back, at least once in every 3 s.
    auto [readyLo, readyHi] = sizes(5);
    EXPECT_GT(readyHi, 1.1f) << "the pulse shows";
    EXPECT_NEAR(readyLo, 1, 1e-3f) << "and rests at its own size between pulses";
    ASSERT_TRUE(s.Press("MenuCanvas/Left/TreasureChestButton"));
    s.tw.StepSeconds(0.5f);
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"OpenTreasureChestDialog"});
    ASSERT_TRUE(s.Press("DialogRoot/OpenTreasureChestDialog/Main/OpenButton"));
    s.tw.StepSeconds(float(Ads().showSeconds) + 3);
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(1.5f);
    EXPECT_GT(TreasureChestController::Current()->timeRemaining, 0);
    EXPECT_FALSE(effect->effect) << "counting down: no attention";
    auto [waitLo, waitHi] = sizes(5);
    EXPECT_NEAR(waitLo, 1, 1e-3f);
    EXPECT_NEAR(waitHi, 1, 1e-3f) << "no pulse while the chest counts down";
    // The countdown ends: the button pulses again.
    TreasureChestController::Current()->timeRemaining = 2;
    s.tw.StepSeconds(2.5f);
    EXPECT_TRUE(effect->effect);
    EXPECT_TRUE(ChestButton()->GetComponent<engine::Button>()->Interactable());
    EXPECT_GT(sizes(5).second, 1.1f) << "ready again: it pulses again";
}

TEST_F(TreasureChestScreen, TheCountdownOnlyGoesDownAndAMenuBuiltAgainDoesNotStartItOver) {
    // Opened now: a full interval from the last server time read.
    TreasureChestController::Current()->ResetTime();
    const int first = TreasureChestController::GetTimeRemaining();
    ASSERT_GT(first, 0);
    auto real = [&] { return s.tw->GetTime().realtimeSinceStartup; };
    const double start = real();
    s.tw.StepSeconds(1.0f);
    const int second = TreasureChestController::GetTimeRemaining();
    EXPECT_LT(second, first) << "a second later it is lower, never the same or back up";
    EXPECT_GE(second, first - int(real() - start) - 1);
    // A chest built again later (the menu loads again) reads the stored time against the
    // server's time as it is now, not against the old read: no fresh start.
    s.tw.StepSeconds(5.0f);
    const int later = TreasureChestController::GetTimeRemaining();
    EXPECT_LE(later, first - int(real() - start) + 1);
    EXPECT_GE(later, first - int(real() - start) - 1);
}
