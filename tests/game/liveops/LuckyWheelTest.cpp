// The lucky wheel as the player uses it: the "WheelDialog" opened by name, the spin button
// pressed, the Box2D wheel turning to rest and the slot under the arrow paid; scripted
// rotations for every slot; no spin left; a spin interrupted by closing or by a paused game.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/GameContrants.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/LuckyWheelController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/rewards/CongratulationDialog.h"
#include "support/GameFixture.h"

using game::liveops::LuckyWheelController;
using game::liveops::MiniGameDataController;
using game::liveops::MiniGamePanel;
using Reward = MiniGameDataController::RewardData;

namespace {

constexpr const char* kWheel = "DialogRoot/WheelDialog/Main/LuckyWheel";

struct LuckyWheel : ::testing::Test {
    vtest::SignedInGame s;
    engine::World::Scope use = s.Use();

    void SetUp() override {
        s.LoadRewardOwners();
        s.Load([](auto ok, auto fail) { game::StatsDataController::Instance()->SetLastLoginTime(ok, fail); });
        s.Load([](auto ok, auto fail) { M()->GetAndSetData(ok, fail); });
        s.Settle();
    }
    // Opens the wheel as the menu's button does.
    LuckyWheelController* Open() {
        game::DialogController::Show(MiniGamePanel::kDialog);
        s.tw.StepSeconds(0.6f);
        EXPECT_TRUE(s.Showing({"WheelDialog", {}}));
        engine::GameObject* go = s.ui.Find(kWheel);
        return go ? go->GetComponent<LuckyWheelController>() : nullptr;
    }
    static MiniGameDataController* M() { return MiniGameDataController::Instance(); }
    static float SlotAngle() { return 360.0f / float(M()->dataOnServer.currentLuckyWheelRewards.size()); }
    // The slot a rest angle puts under the arrow: slot i sits i slots clockwise from the top.
    static int SlotAt(float degrees) {
        const int n = int(M()->dataOnServer.currentLuckyWheelRewards.size());
        int slot = int(std::lround(degrees / SlotAngle())) % n;
        return slot < 0 ? slot + n : slot;
    }
    std::vector<Reward> LastPaid() {
        auto shown = s.Congratulations();
        return shown.empty() ? std::vector<Reward>{} : shown.back()->listReward;
    }
    int DailyPlays() {
        const auto* q =
            game::liveops::DailyQuestDataController::Instance()->GetDailyQuestDataOnServer("DailyQuest_PlayMiniGame");
        return q ? q->ProgressValue : 0;
    }
};

}  // namespace

TEST_F(LuckyWheel, ASpinByTheButtonTurnsTheWheelToRestAndPaysTheSlotUnderTheArrow) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    const auto layout = M()->dataOnServer.currentLuckyWheelRewards;
    ASSERT_EQ(layout.size(), 10u) << "the first showing draws and stores a layout";
    EXPECT_EQ(s.StoredJson("MiniGamesData")["currentLuckyWheelRewards"].size(), 10u);
    EXPECT_EQ(s.Read("DialogRoot/WheelDialog/Main/Info/TicketHave"), "1");
    engine::Rigidbody2D* body = wheel->Body();
    ASSERT_NE(body, nullptr);
    const size_t soundsBefore = s.tw->Service<engine::AudioRecorder>().Records().size();

    ASSERT_TRUE(s.Press(std::string(kWheel) + "/SpinButton"));
    EXPECT_EQ(wheel->status, LuckyWheelController::Status::Spining);
    EXPECT_GE(wheel->rotationForce, 500);
    EXPECT_LT(wheel->rotationForce, 800);
    EXPECT_EQ(M()->SpinsAvailable(), 0);
    EXPECT_EQ(s.Read("DialogRoot/WheelDialog/Main/Info/TicketHave"), "0");
    s.tw.Step(3);
    EXPECT_GT(std::fabs(body->AngularVelocity()), 100.0f) << "the torque set it turning";

    // The wheel slows by its drag and comes to rest; nothing is paid while it turns.
    ASSERT_TRUE(s.tw.RunUntil([&] { return body->IsSleeping(); }, 30 * 20)) << "the wheel comes to rest";
    EXPECT_TRUE(LastPaid().empty());
    const float rest = body->Rotation();
    EXPECT_GT(rest, 90.0f) << "it turned a good way";
    const int expected = SlotAt(rest);
    EXPECT_EQ(wheel->SlotUnderArrow(), expected);

    ASSERT_TRUE(s.AwaitUntil([&] { return !LastPaid().empty(); }, 60, "the payout"));
    EXPECT_EQ(LastPaid(), std::vector<Reward>{layout[size_t(expected)]}) << "slot " << expected;
    EXPECT_EQ(wheel->status, LuckyWheelController::Status::Idle);
    EXPECT_EQ(wheel->PendingSpins(), 0);
    // A new layout is stored and shown at the rest angle.
    s.Settle();
    EXPECT_EQ(body->Rotation(), 0.0f);
    EXPECT_EQ(wheel->assignObjects.rotationPart->GetTransform().LocalRotation(), engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(s.StoredJson("MiniGamesData")["currentLuckyWheelRewards"].size(), 10u);
    EXPECT_EQ(wheel->listReward, M()->dataOnServer.currentLuckyWheelRewards);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 0);
    EXPECT_EQ(DailyPlays(), 1);

    // The ticks came ever further apart as the wheel slowed.
    std::vector<int> ticks;
    const auto& records = s.tw->Service<engine::AudioRecorder>().Records();
    for (size_t i = soundsBefore; i < records.size(); ++i)
        if (records[i].clip == "Audio/Sounds/snd_wheel") ticks.push_back(records[i].frame);
    ASSERT_GT(ticks.size(), 10u);
    EXPECT_LT(ticks[2] - ticks[1], ticks.back() - ticks[ticks.size() - 2]);
}

TEST_F(LuckyWheel, AGivenTorqueTurnsTheWheelAsFarAsItsDragAllowsAndPaysWhereItRests) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    engine::Rigidbody2D* body = wheel->Body();
    float lastRest = 0;
    for (int torque : {500, 650, 799}) {
        SCOPED_TRACE(testing::Message() << "torque " << torque);
        M()->baseData.luckyWheelBaseData.MinMaxWheelForce = {torque, torque + 1};
        M()->dataOnServer.ExtraSpins = 1;
        const auto layout = M()->dataOnServer.currentLuckyWheelRewards;
        const size_t paid = s.Congratulations().size();
        wheel->Spin();
        EXPECT_EQ(wheel->rotationForce, float(torque));
        ASSERT_TRUE(s.tw.RunUntil([&] { return body->IsSleeping(); }, 30 * 20));
        // One step of torque gives torque x step / inertia; the drag then takes it down by
        // 1 / (1 + step x drag) a step, so the wheel turns speed / drag in all (a little less
        // as it falls asleep).
        const float expected = float(torque) * 0.02f / body->inertia / body->angularDrag * 57.2957795f;
        const float rest = body->Rotation();
        EXPECT_NEAR(rest, expected, expected * 0.01f);
        EXPECT_GT(rest, lastRest) << "a stronger spin turns farther";
        lastRest = rest;
        ASSERT_TRUE(s.AwaitUntil([&] { return s.Congratulations().size() > paid; }, 60, "the payout"));
        EXPECT_EQ(LastPaid(), std::vector<Reward>{layout[size_t(SlotAt(rest))]});
        s.Settle();
    }
}

TEST_F(LuckyWheel, ScriptedRestAnglesPayEachSlotUnderTheArrow) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    engine::Rigidbody2D* body = wheel->Body();
    // The rotation is the test's: the body takes no torque.
    body->SetEnabled(false);
    engine::Transform& part = wheel->assignObjects.rotationPart->GetTransform();
    const int slots = int(M()->dataOnServer.currentLuckyWheelRewards.size());
    for (int slot = 0; slot < slots; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const auto layout = M()->dataOnServer.currentLuckyWheelRewards;
        M()->dataOnServer.ExtraSpins = 1;
        // A little short of or past the slot's centre, as a real stop lands.
        const float off = (slot % 2 == 0 ? 0.3f : -0.3f) * SlotAngle();
        part.SetLocalRotation(engine::math::AngleAxis(float(slot) * SlotAngle() + off, engine::Vec3(0, 0, 1)));
        const size_t paid = s.Congratulations().size();
        wheel->Spin();
        EXPECT_EQ(M()->dataOnServer.ExtraSpins, 0);
        ASSERT_TRUE(s.AwaitUntil([&] { return s.Congratulations().size() > paid; }, 60, "the payout"));
        EXPECT_EQ(LastPaid(), std::vector<Reward>{layout[size_t(slot)]});
        EXPECT_EQ(part.LocalRotation(), engine::Quat(1, 0, 0, 0)) << "back at rest angle";
        s.tw.Step();
    }
    // Each spin drew the next layout: it is never the one just paid from for long.
    EXPECT_EQ(M()->dataOnServer.currentLuckyWheelRewards.size(), size_t(slots));
}

TEST_F(LuckyWheel, WithNoSpinLeftTheButtonIsGreyAndASpinDoesNothing) {
    M()->dataOnServer.WheelOfPownTimes = 0;
    M()->dataOnServer.ExtraSpins = 0;
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    s.Settle();
    auto* button = wheel->assignObjects.spinButton.Get();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(button->GetGameObject().GetComponent<engine::Image>()->GetColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(s.Read("DialogRoot/WheelDialog/Main/Info/TicketHave"), "0");

    const std::string stored = s.Stored("MiniGamesData");
    const int plays = DailyPlays();
    s.Press(std::string(kWheel) + "/SpinButton");
    wheel->Spin();  // even when called past the button
    s.tw.StepSeconds(2);
    EXPECT_EQ(wheel->status, LuckyWheelController::Status::Idle);
    EXPECT_EQ(wheel->PendingSpins(), 0);
    EXPECT_EQ(wheel->Body()->AngularVelocity(), 0.0f);
    EXPECT_EQ(s.Stored("MiniGamesData"), stored);
    EXPECT_EQ(DailyPlays(), plays);
    EXPECT_TRUE(s.Congratulations().empty());
    for (const auto& clip : s.GameSounds()) EXPECT_NE(clip, "snd_wheel");
}

TEST_F(LuckyWheel, ASpinIsStoredWithItsPrizeAndShownOnlyWhenTheWheelRests) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    engine::Rigidbody2D* body = wheel->Body();
    M()->dataOnServer.ExtraSpins = 1;
    // Golds of ten different amounts, so the balance tells which slot was paid.
    std::vector<Reward> layout;
    for (int i = 0; i < 10; ++i) layout.push_back({"Gold", 10 + i});
    M()->dataOnServer.currentLuckyWheelRewards = layout;
    wheel->Set();
    s.Settle();
    const int golds = s.Gold();

    // Refused: the spin is given back and nothing is paid.
    s.Client().AddFault("UpdateUserDataAndCurrency",
                        platform::backend::Fault::Failing(platform::backend::ErrorCode::AccessDenied, "refused"));
    wheel->Spin();
    s.tw.StepSeconds(0.2f);
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 1);
    EXPECT_EQ(s.Balances()["GO"], golds);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["ExtraSpins"], 1) << "stored again without the spin spent";
    s.tw.StepSeconds(8);
    EXPECT_TRUE(s.Congratulations().empty());
    EXPECT_EQ(s.Gold(), golds);
    M()->dataOnServer.currentLuckyWheelRewards = layout;  // the stop drew the next layout
    wheel->Set();
    s.Settle();

    // The spin and its prize reach the backend in one request as the wheel starts turning: a
    // game killed mid-spin has both or neither.
    const int combined = s.Client().CountRequests("UpdateUserDataAndCurrency");
    wheel->Spin();
    const int prize = SlotAt(wheel->rotationForce * 0.02f / body->inertia / body->angularDrag * 57.2957795f);
    s.tw.StepSeconds(0.5f);
    EXPECT_EQ(s.Client().CountRequests("UpdateUserDataAndCurrency"), combined + 1);
    EXPECT_EQ(s.Balances()["GO"], golds + layout[size_t(prize)].Quantity) << "slot " << prize;
    EXPECT_EQ(s.StoredJson("MiniGamesData")["ExtraSpins"], 0);
    EXPECT_TRUE(s.Congratulations().empty()) << "shown when the wheel stops";
    s.tw.StepSeconds(8);
    ASSERT_EQ(LastPaid(), std::vector<Reward>{layout[size_t(prize)]});
    EXPECT_EQ(s.Gold(), golds + layout[size_t(prize)].Quantity) << "paid once";
}

TEST_F(LuckyWheel, ASpinIsPaidWhenTheWheelIsClosedMidTurnAndNotWhileTheGameIsPaused) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    engine::Rigidbody2D* body = wheel->Body();
    M()->dataOnServer.ExtraSpins = 1;
    // Golds of ten different amounts, so the balance tells which slot was paid.
    std::vector<Reward> layout;
    for (int i = 0; i < 10; ++i) layout.push_back({"Gold", 10 + i});
    M()->dataOnServer.currentLuckyWheelRewards = layout;
    wheel->Set();
    const int golds = s.Gold();
    wheel->Spin();
    // The prize is the slot this torque rests on, decided as the spin starts.
    const int prize = SlotAt(wheel->rotationForce * 0.02f / body->inertia / body->angularDrag * 57.2957795f);
    s.tw.StepSeconds(0.5f);
    // A paused game holds the wheel still, but it is not at rest: nothing is paid.
    s.tw->GetTime().timeScale = 0;
    s.tw.StepSeconds(2);
    EXPECT_EQ(wheel->PendingSpins(), 1);
    EXPECT_TRUE(s.Congratulations().empty());
    s.tw->GetTime().timeScale = 1;
    s.tw.StepSeconds(0.3f);
    ASSERT_FALSE(body->IsSleeping());

    // Closed while it turns: the spin's prize stays paid, and the next layout waits; the wheel
    // stays where it was stopped until it shows again.
    ASSERT_TRUE(s.Press("DialogRoot/WheelDialog/Main/CloseButton"));
    s.Settle();
    EXPECT_EQ(wheel->PendingSpins(), 0);
    EXPECT_NE(M()->dataOnServer.currentLuckyWheelRewards, layout) << "the next layout is drawn";
    s.tw.StepSeconds(2);
    EXPECT_TRUE(s.Congratulations().empty()) << "a closed wheel pays without a dialog";
    EXPECT_EQ(s.Gold(), golds + layout[size_t(prize)].Quantity) << "slot " << prize;
    // Shown again, it shows the new layout at rest.
    game::DialogController::Show(MiniGamePanel::kDialog);
    s.tw.StepSeconds(0.6f);
    EXPECT_EQ(wheel->listReward, M()->dataOnServer.currentLuckyWheelRewards);
    EXPECT_EQ(wheel->assignObjects.rotationPart->GetTransform().LocalRotation(), engine::Quat(1, 0, 0, 0));
}

TEST_F(LuckyWheel, ThePanelCountsSpinsVideosAndTheFreeSpinsReturn) {
    M()->baseData.videosForExtraSpin = 3;
    M()->dataOnServer.VideoCounter = 1;
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    const std::string info = "DialogRoot/WheelDialog/Main/Info/";
    EXPECT_EQ(s.Read(info + "VideoCounter"), "2");
    EXPECT_FALSE(s.ui.Find(info + "TimerObject")->ActiveSelf()) << "the free spin is held";

    // The free spin used: the countdown shows the hours within the day, the button turns grey.
    wheel->Spin();
    s.Settle();
    EXPECT_TRUE(s.ui.Find(info + "TimerObject")->ActiveSelf());
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Read(info + "TimerObject/TimeRemaining"), "23:59:59");
    EXPECT_FALSE(wheel->assignObjects.spinButton->Enabled());
    auto* ticket = s.ui.Find(info + "TicketHave")->GetComponent<engine::Text>();
    EXPECT_EQ(ticket->GetColor(), engine::Color(1, 0, 0, 1));

    // A video that failed: the alert with only its Yes button, and no count.
    MiniGamePanel::S().showRewardedVideo = [](auto, auto notWatched) { notWatched(); };
    ASSERT_TRUE(s.Press(info + "VideoButton"));
    s.tw.StepSeconds(0.6f);
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Title"), "LOAD VIDEO FAILED!");
    EXPECT_FALSE(s.ui.Find("DialogRoot/ConfirmAlertDialog/Main/NoButton")->ActiveSelf());
    EXPECT_EQ(M()->dataOnServer.VideoCounter, 1);
    s.Press("DialogRoot/ConfirmAlertDialog/Main/YesButton");
    s.tw.StepSeconds(0.6f);

    // Two videos watched: the second gives an extra spin, and the panel and button follow.
    MiniGamePanel::S().showRewardedVideo = [](auto watched, auto) { watched(); };
    s.Press(info + "VideoButton");
    s.tw.Step();
    EXPECT_EQ(s.Read(info + "VideoCounter"), "1");
    s.Press(info + "VideoButton");
    s.tw.Step();
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 1);
    EXPECT_EQ(s.Read(info + "TicketHave"), "1");
    EXPECT_EQ(ticket->GetColor(), game::GameContrants::Colors::Green);
    EXPECT_TRUE(wheel->assignObjects.spinButton->Enabled());
    EXPECT_EQ(s.Read(info + "VideoCounter"), "3");
}

TEST_F(LuckyWheel, TheMenusPanelShowsTheWheelWhenShownAndHidesItWhenClosed) {
    engine::GameObject* canvas = s.ui.MakeCanvas("MenuCanvas");
    engine::GameObject* panel = s.tw->GetResources().Instantiate(MiniGamePanel::kTemplate, &canvas->GetTransform());
    ASSERT_NE(panel, nullptr);
    s.tw.Step();
    EXPECT_FALSE(s.ui.Find("MenuCanvas/MiniGamePanel(Clone)/Content")->ActiveSelf()) << "hidden until shown";
    panel->SendMessage("Show");
    s.tw.StepSeconds(0.5f);
    const std::string content = "MenuCanvas/MiniGamePanel(Clone)/Content/";
    EXPECT_TRUE(s.ui.Find(content + "LuckyWheel")->ActiveInHierarchy());
    EXPECT_EQ(s.Read(content + "Info/TicketHave"), "1");
    auto* wheel = s.ui.Find(content + "LuckyWheel")->GetComponent<LuckyWheelController>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->listReward.size(), 10u);
    EXPECT_TRUE(wheel->assignObjects.spinButton->Enabled());
    ASSERT_TRUE(s.Press(content + "CloseButton"));
    s.tw.StepSeconds(0.5f);
    EXPECT_FALSE(s.ui.Find("MenuCanvas/MiniGamePanel(Clone)/Content")->ActiveSelf());
}

TEST_F(LuckyWheel, TheGameClosingMidSpinEndsCleanly) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    s.Press(std::string(kWheel) + "/SpinButton");
    s.tw.Step(5);
    EXPECT_EQ(wheel->PendingSpins(), 1);
    // The world closes with the spin still turning (the fixture's end).
}

TEST_F(LuckyWheel, APressDuringATurnIsAFurtherSpinPaidOnceMore) {
    LuckyWheelController* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    M()->dataOnServer.WheelOfPownTimes = 0;
    M()->dataOnServer.ExtraSpins = 2;
    wheel->CheckCanSpin();
    ASSERT_TRUE(s.Press(std::string(kWheel) + "/SpinButton"));
    s.tw.StepSeconds(0.3f);
    const float speed = wheel->Body()->AngularVelocity();
    ASSERT_TRUE(s.Press(std::string(kWheel) + "/SpinButton")) << "the button is on again while a spin is left";
    s.tw.Step(2);
    EXPECT_GT(wheel->Body()->AngularVelocity(), speed) << "the second torque adds to the turn";
    EXPECT_EQ(M()->SpinsAvailable(), 0);
    EXPECT_EQ(wheel->PendingSpins(), 2);
    ASSERT_TRUE(s.AwaitUntil([&] { return s.Congratulations().size() == 2; }, 30 * 30, "both payouts"));
    s.tw.StepSeconds(3);
    EXPECT_EQ(s.Congratulations().size(), 2u) << "each spin pays once";
    EXPECT_EQ(wheel->PendingSpins(), 0);
    // One tick loop: never two ticks in one frame.
    int lastFrame = -1;
    for (const auto& r : s.tw->Service<engine::AudioRecorder>().Records()) {
        if (r.clip != "Audio/Sounds/snd_wheel") continue;
        EXPECT_NE(r.frame, lastFrame);
        lastFrame = r.frame;
    }
}
