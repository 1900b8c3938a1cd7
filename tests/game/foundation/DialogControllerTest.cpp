/*
 * Exercises the life of a dialog from Show by name, through its delay and opening animation, to
 * closing and then hiding or destroying it. Most tests open recording dialogs in a GameWorld, step
 * simulated time past a stage and compare hooks, sounds, callbacks and the list of showing
 * dialogs. The later ones cover the confirm, loading and progress alerts, which are driven by
 * their static helpers and by button presses. Dialogs are reused by name unless a new copy is
 * asked for, so much of the checking concerns state that must not leak from one opening to the
 * next.
 */
#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogRoot.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/foundation/ProgressingAlertDialog.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "game/backend/BackendAlerts.h"
#include "game/foundation/Master.h"

namespace {

using game::ConfirmAlertDialog;
using game::DialogController;
using game::LoadingAlertDialog;
using vtest::GameWorld;
using vtest::RecordingDialog;

// Null means that Show returned nothing or that the dialog has no RecordingDialog component. When
// a dialog is reused, the pointer equals the one from the earlier call.
RecordingDialog* Open(const std::string& name, std::vector<std::string> params = {}, bool createNew = false) {
    engine::GameObject* go = DialogController::Show(name, std::move(params), nullptr, true, 1, createNew);
    return go ? go->GetComponent<RecordingDialog>() : nullptr;
}

// Also finds inactive children, which the checks on hidden content depend on.
engine::GameObject* Child(DialogController* d, const char* name) {
    engine::Transform* t = d->GetTransform().Find(name);
    return t ? &t->GetGameObject() : nullptr;
}

TEST(DialogControllerTest, ShowAndCloseRunTheHooksAnimationsAndSoundsThenHideTheContent) {
    GameWorld f;
    RecordingDialog* d = Open("RecordingDialog", {"a", "b"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetGameObject().Name(), "RecordingDialog");
    EXPECT_EQ(d->GetTransform().Parent()->GetGameObject().Name(), "DialogRoot");
    EXPECT_TRUE(d->isShowing);
    EXPECT_TRUE(Child(d, "BlackPanel")->ActiveSelf());

    // The opening must end between 0.35 s and 0.45 s, so the two steps check just before and just
    // after it. The closing below is bracketed in the same way.
    f.tw.StepSeconds(0.35f);
    EXPECT_FALSE(d->isOpenCompleted);
    EXPECT_TRUE(Child(d, "Main")->ActiveSelf()) << "the open state shows the content";
    f.tw.StepSeconds(0.1f);
    EXPECT_TRUE(d->isOpenCompleted);
    // OnStart comes after OnShowDialog, so a dialog cannot count on its OnStart work when it is
    // first shown.
    EXPECT_EQ(*d->calls, (std::vector<std::string>{"OnAwake", "OnShowDialog(a,b)", "OnStart", "OnOpenComplete"}));

    int closes = 0;
    d->onCloseComplete = [&] { ++closes; };
    d->Close();
    // The flag drops as soon as Close is called, while the callback and the hiding wait for the
    // animation to end.
    EXPECT_FALSE(d->isShowing);
    f.tw.StepSeconds(0.35f);
    EXPECT_EQ(closes, 0);
    f.tw.StepSeconds(0.1f);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(d->GetGameObject().ActiveSelf()) << "InActive keeps the object";
    EXPECT_FALSE(Child(d, "Main")->ActiveSelf());
    EXPECT_FALSE(Child(d, "BlackPanel")->ActiveSelf());
    EXPECT_FALSE(d->animator->Enabled());

    // Other animator calls are left out, so that the comparison covers only the order that
    // matters: the speed is set before the animation is played.
    std::vector<std::string> plays;
    for (auto& call : f.ui.AnimationCalls("DialogRoot/RecordingDialog"))
        if (call.rfind("Play ", 0) == 0 || call.rfind("Speed", 0) == 0) plays.push_back(call);
    EXPECT_EQ(plays, (std::vector<std::string>{"Speed ", "Play ShowDialogTopToCenter", "Speed ",
                                               "Play CloseDialogTopToCenter"}));
    EXPECT_EQ(f.Sounds(), (std::vector<std::string>{"Audio/Sounds/snd_showHideDialog", "Audio/Sounds/snd_showHideDialog"}));

    // Shown again: the same object, its content visible again.
    EXPECT_EQ(Open("RecordingDialog"), d);
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(Child(d, "Main")->ActiveSelf());
    // Closing disabled the animator, so a reopening has to enable it again before it can animate.
    EXPECT_TRUE(d->animator->Enabled());
}

TEST(DialogControllerTest, SpeedAndDelayComeFromTheDialogsOption) {
    GameWorld f;
    RecordingDialog* d = Open("SlowDialog");
    ASSERT_NE(d, nullptr);
    // Both hooks run inside Show, before the delay has passed; only the opening itself is put off.
    EXPECT_EQ(*d->calls, (std::vector<std::string>{"OnAwake", "OnShowDialog()"}));
    EXPECT_FALSE(d->isShowing) << "the opening waits for the delay";
    EXPECT_TRUE(f.Sounds().empty());
    EXPECT_FALSE(Child(d, "BlackPanel")->ActiveSelf());
    // This stops just short of the 0.5 s delay set for SlowDialog.
    f.tw.StepSeconds(0.45f);
    EXPECT_FALSE(d->isShowing);
    ASSERT_TRUE(f.tw.RunUntil([&] { return d->isShowing; }, 5));
    EXPECT_EQ(f.Sounds().size(), 1u);
    EXPECT_TRUE(Child(d, "BlackPanel")->ActiveSelf());
    EXPECT_FLOAT_EQ(d->animator->Speed(), 2);
    EXPECT_FLOAT_EQ(d->showingTime, 0.2f);
    // Counted from the moment the dialog shows, 0.15 s is still inside the 0.2 s showing time and
    // 0.25 s is past it.
    f.tw.StepSeconds(0.15f);
    EXPECT_FALSE(d->isOpenCompleted);
    f.tw.StepSeconds(0.1f);
    EXPECT_TRUE(d->isOpenCompleted);
    auto calls = f.ui.AnimationCalls("DialogRoot/SlowDialog");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Play ShowDialogScale"), calls.end());
}

TEST(DialogControllerTest, ReuseOrNewCopyAndUnknownNames) {
    GameWorld f;
    RecordingDialog* first = Open("RecordingDialog");
    RecordingDialog* again = Open("RecordingDialog");
    EXPECT_EQ(first, again);
    // Reuse runs OnShowDialog again on the same component, so that hook has to cope with a dialog
    // that is already set up.
    EXPECT_EQ(std::count(first->calls->begin(), first->calls->end(), "OnShowDialog()"), 2);
    RecordingDialog* copy = Open("RecordingDialog", {}, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(copy->GetGameObject().Name(), "RecordingDialog");
    EXPECT_EQ(copy->GetTransform().SiblingIndex(), 1) << "the newest is drawn on top";

    // The dialog root already exists by now, so the count has to stay level: a failed Show leaves
    // no stray object behind.
    size_t before = f.tw->ObjectCount();
    EXPECT_EQ(DialogController::Show("NoSuchDialog"), nullptr);
    EXPECT_TRUE(f.tw.Log().Has(engine::LogLevel::Error, "Can not find dialog <NoSuchDialog>!"));
    EXPECT_EQ(f.tw->ObjectCount(), before);
}

TEST(DialogControllerTest, TheCongratulationDialogIsAlwaysANewCopyBehindWithItsCloseAction) {
    GameWorld f;
    // The helper looks its dialog up by name, so a template has to be registered under that name
    // first.
    vtest::RegisterRecordingDialog(f.tw->GetResources(), "CongratulationDialog");
    int closed = 0;
    DialogController* first = DialogController::ShowNewCongratulationDialog([&] { ++closed; });
    DialogController* second = DialogController::ShowNewCongratulationDialog();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetTransform().Position().z, -10);
    f.tw.StepSeconds(0.5f);
    // Both copies close, but only the first was given an action. A count of 1 shows that the
    // action stayed with its own copy.
    second->Close();
    first->Close();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(closed, 1);
}

TEST(DialogControllerTest, CloseCallbacksRunOnceAndBelongToTheirOwnOpening) {
    GameWorld f;
    RecordingDialog* d = Open("RecordingDialog");
    int first = 0;
    d->onCloseComplete = [&] { ++first; };
    // Closed in the same frame it was opened, before any time has passed; the callback must still
    // come.
    d->Close();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(first, 1);

    // Another caller opens and closes it without a callback: the first one's does not run again.
    Open("RecordingDialog");
    f.tw.StepSeconds(0.5f);
    d->Close();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(first, 1);

    // A callback set and then superseded by a new opening is dropped with it.
    int stale = 0;
    d->onCloseComplete = [&] { ++stale; };
    // The dialog is still open from the step before, so this is a second opening on top of the
    // first, and it discards the callback just set.
    Open("RecordingDialog");
    d->CloseImmediately();
    EXPECT_EQ(stale, 0);

    // Close with its own completion: the dialog's callback does not run.
    Open("RecordingDialog");
    int own = 0, hook = 0;
    d->onCloseComplete = [&] { ++hook; };
    // A completion passed to Close takes the place of onCloseComplete for that closing, so exactly
    // one of the two runs.
    d->Close([&] { ++own; });
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(hook, 0);
}

TEST(DialogControllerTest, ADialogShownAgainWhileClosingStaysOpen) {
    GameWorld f;
    RecordingDialog* d = Open("RecordingDialog");
    f.tw.StepSeconds(0.5f);
    // From its own close callback.
    d->onCloseComplete = [] { Open("RecordingDialog"); };
    d->Close();
    // Long enough for the closing and the new opening to run one after the other.
    f.tw.StepSeconds(1.0f);
    EXPECT_TRUE(d->isShowing);
    EXPECT_TRUE(Child(d, "Main")->ActiveSelf());
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"RecordingDialog"}));

    // During the close animation.
    d->Close();
    // The closing takes at least 0.35 s, so at 0.2 s it is still running. The 0.5 s after the
    // reopening go past the moment it would have ended, when a closing that had not been cancelled
    // would hide the content.
    f.tw.StepSeconds(0.2f);
    Open("RecordingDialog");
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(d->isShowing);
    EXPECT_TRUE(Child(d, "Main")->ActiveSelf());
    EXPECT_TRUE(d->animator->Enabled());
}

TEST(DialogControllerTest, DestroyedDialogsAreGoneAndComeBackAsNewCopies) {
    GameWorld f;
    RecordingDialog* d = Open("DestroyedDialog");
    // The raw pointer dangles once the dialog is destroyed, so its end is observed through a Ref,
    // which then tests false.
    engine::Ref<RecordingDialog> ref(d);
    d->Close();
    f.tw.StepSeconds(0.5f);
    EXPECT_FALSE(ref) << "destroyed";
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());

    // Closed at once and opened again in the same frame: a fresh copy, which stays.
    d = Open("DestroyedDialog");
    ref = d;
    // The closed copy is on its way out and must not be picked up for reuse, although the new
    // request comes in the same frame.
    d->CloseImmediately();
    RecordingDialog* fresh = Open("DestroyedDialog");
    EXPECT_NE(fresh, d);
    f.tw.StepSeconds(0.5f);
    // The old copy's removal must not take the fresh one with it, though both have the same name.
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"DestroyedDialog"}));

    // Shown again from its own close callback: the dialog is kept for the new opening.
    int closed = 0;
    fresh->onCloseComplete = [&] {
        ++closed;
        Open("DestroyedDialog");
    };
    // This dialog is normally destroyed after closing. The reopening in its callback has to call
    // that off, so the Ref must stay valid.
    engine::Ref<RecordingDialog> kept(fresh);
    fresh->Close();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(fresh->isShowing);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"DestroyedDialog"}));
}

TEST(DialogControllerTest, SeveralOpenAtOnceCloseFromTheTop) {
    GameWorld f;
    RecordingDialog* a = Open("RecordingDialog");
    RecordingDialog* b = Open("DestroyedDialog");
    RecordingDialog* c = Open("SlowDialog");
    // SlowDialog needs the longest, 0.5 s of delay and 0.2 s of showing, so after 1 s all three
    // are open.
    f.tw.StepSeconds(1.0f);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"RecordingDialog", "DestroyedDialog", "SlowDialog"}));

    // Bringing the first to the front makes it the last.
    Open("RecordingDialog");
    f.tw.StepSeconds(0.5f);
    int done = 0;
    // After the reopening the order is DestroyedDialog, SlowDialog, RecordingDialog, so the last
    // one is now a, not c.
    DialogController::CloseLastDialog([&] { ++done; });
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(a->isShowing);
    EXPECT_TRUE(c->isShowing);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"DestroyedDialog", "SlowDialog"}));

    int closedEarlier = 0;
    // A trap: a is already closed, so this callback would run only if CloseAllDialogs closed it a
    // second time.
    a->onCloseComplete = [&] { ++closedEarlier; };
    size_t soundsBefore = f.Sounds().size();
    DialogController::CloseAllDialogs();
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
    EXPECT_EQ(closedEarlier, 0) << "a dialog closed earlier is not closed again";
    // One closing sound for each of the two dialogs still open; a third would mean that a had been
    // closed again.
    EXPECT_EQ(f.Sounds().size(), soundsBefore + 2);

    // Nothing left to close: the caller's flow still goes on.
    int nothing = 0;
    // The callback runs inside the call, without a step, so a caller that waits for it is not left
    // hanging when no dialog is open.
    DialogController::CloseLastDialog([&] { ++nothing; });
    EXPECT_EQ(nothing, 1);
}

TEST(DialogControllerTest, ConfirmAlertAsAPlayerUsesIt) {
    GameWorld f;
    std::vector<std::string> seen;
    DialogController::ShowConfirmAlertDialog(
        "purchase failed", "Try again later.", true, true,
        [&] {
            // Looked up when the button is pressed, to record whether the alert is still showing
            // at that moment.
            auto* alert = f.tw->FindObjectOfType<ConfirmAlertDialog>();
            seen.push_back(std::string("yes, showing=") + (alert->isShowing ? "1" : "0"));
        },
        [&] { seen.push_back("no"); }, "OK", "Cancel");
    f.tw.StepSeconds(0.5f);
    // The title is put into capitals, while the content keeps its case.
    EXPECT_EQ(f.ui.ReadText("ConfirmAlertDialog/Main/Title"), "PURCHASE FAILED");
    EXPECT_EQ(f.ui.ReadText("ConfirmAlertDialog/Main/Content"), "Try again later.");
    EXPECT_EQ(f.ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "OK");
    EXPECT_EQ(f.ui.ReadText("ConfirmAlertDialog/Main/NoButton/Text"), "Cancel");

    ASSERT_TRUE(f.ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    EXPECT_EQ(seen, (std::vector<std::string>{"yes, showing=1"})) << "the callback runs before the close";
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());

    // Reopened with only No: Yes is hidden, No closes it.
    DialogController::ShowConfirmAlertDialog("t", "c", false, true, nullptr, [&] { seen.push_back("no"); });
    f.tw.StepSeconds(0.5f);
    // The same alert object serves both calls, so the button shown the first time must be hidden
    // explicitly now.
    EXPECT_FALSE(f.ui.Find("ConfirmAlertDialog/Main/YesButton")->ActiveSelf());
    ASSERT_TRUE(f.ui.PressButton("ConfirmAlertDialog/Main/NoButton"));
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(seen.back(), "no");
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
    // A count of one confirms that the second call reused the first alert.
    EXPECT_EQ(f.tw->CountObjectsOfType<ConfirmAlertDialog>(), 1);
}

TEST(DialogControllerTest, AYesThatOpensTheNextConfirmAlertKeepsItOpen) {
    GameWorld f;
    int secondYes = 0;
    // The callback runs before the alert closes itself, and the second alert reuses the same
    // object. The close that follows the first Yes must therefore leave the new opening alone.
    DialogController::ShowConfirmAlertDialog("first", "", true, false, [&] {
        DialogController::ShowConfirmAlertDialog("second", "", true, false, [&] { ++secondYes; });
    });
    f.tw.StepSeconds(0.5f);
    ASSERT_TRUE(f.ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    // Enough time for a leftover close from the first Yes to finish and show up as a missing
    // dialog.
    f.tw.StepSeconds(1.0f);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(f.ui.ReadText("ConfirmAlertDialog/Main/Title"), "SECOND");
    ASSERT_TRUE(f.ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    EXPECT_EQ(secondYes, 1);

    // Closing one that is not open does nothing.
    f.tw.StepSeconds(0.5f);
    // The second Yes has already closed the alert, so this call meets one that exists but is not
    // showing.
    DialogController::CloseConfirmAlertDialog();
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
}

TEST(DialogControllerTest, LoadingAlertCancelsOnlyByItsButton) {
    GameWorld f;
    int cancels = 0;
    // An empty text makes the alert fall back to its default wording, and false hides the cancel
    // button.
    DialogController::ShowLoadingAlertDialog("", false, [&] { ++cancels; });
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(f.ui.ReadText("LoadingAlertDialog/Main/Text"), "Loading...") << "the localised term";
    EXPECT_FALSE(f.ui.Find("LoadingAlertDialog/Main/CancelButton")->ActiveSelf());

    // The work finished: the alert goes at once and the cancel action does not run.
    DialogController::CloseLoadingAlertDialog();
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
    // A second close must be harmless. The step after it gives a cancel action that was wrongly
    // queued the time to run.
    DialogController::CloseLoadingAlertDialog();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(cancels, 0);

    // The player cancels.
    DialogController::ShowLoadingAlertDialog("Finding Match", true, [&] { ++cancels; });
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(f.ui.ReadText("LoadingAlertDialog/Main/Text"), "Finding Match");
    ASSERT_TRUE(f.ui.PressButton("LoadingAlertDialog/Main/CancelButton"));
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
    // Opened without a cancel action and closed from code: the action of the previous opening must
    // not run in its place.
    DialogController::ShowLoadingAlertDialog("again", false, nullptr);
    DialogController::CloseLoadingAlertDialog();
    EXPECT_EQ(cancels, 1);
}

TEST(DialogControllerTest, DialogsBelongToTheirSceneAndTheRootFollowsTheRenderMode) {
    GameWorld f;
    Open("RecordingDialog");
    auto* root = f.tw->Find("DialogRoot");
    ASSERT_NE(root, nullptr);
    auto* canvas = root->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->SortingOrder(), 10000);

    f.tw->Scenes().Load("Empty");
    f.tw.Step();
    // The search includes inactive objects, so a root that was merely hidden would still be found
    // and fail the check.
    EXPECT_EQ(f.tw->FindIncludingInactive("DialogRoot"), nullptr);
    // The root went with its scene, so Show has to build a new one instead of holding on to the
    // old.
    EXPECT_NE(Open("RecordingDialog"), nullptr);
    EXPECT_NE(f.tw->Find("DialogRoot"), nullptr);
}

}  // namespace

namespace {

TEST(FrameworkAlerts, TheConnectionAlertNeverTakesOverAnotherConfirmAlert) {
    GameWorld f;
    int purchaseYes = 0, relogins = 0;
    DialogController::ShowConfirmAlertDialog("buy?", "100 gems", true, true, [&] { ++purchaseYes; });
    f.tw.StepSeconds(0.5f);
    // The purchase alert is still open here. Reusing it would replace its text and its Yes action,
    // so the connection alert needs a copy of its own.
    game::Master::S().showConnectFailAlert("AlertDialog/Connect fail", "AlertDialog/Connect fail content",
                                           [&] { ++relogins; });
    f.tw.StepSeconds(0.5f);
    auto alerts = f.tw->FindObjectsOfType<ConfirmAlertDialog>();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(f.ui.ShowingDialogs().size(), 2u);
    // Pressing Yes on both makes the order of the search results irrelevant; the two counts show
    // whether each alert kept its own action.
    alerts[0]->YesButtonOnClick();
    alerts[1]->YesButtonOnClick();
    EXPECT_EQ(purchaseYes, 1) << "the purchase keeps its own answer";
    EXPECT_EQ(relogins, 1);
}

TEST(FrameworkAlerts, TheProgressAlertStaysWhileAnyBalanceChangeIsUnderWay) {
    GameWorld f;
    auto first = game::BackendAlerts::ShowProgressing();
    auto second = game::BackendAlerts::ShowProgressing();
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"ProgressingAlertDialog"}));
    game::BackendAlerts::CloseProgressing(first);
    // Closing the same handle twice must count once. A plain counter would fall from 2 to 0 here
    // and close the alert while the second change is still under way.
    game::BackendAlerts::CloseProgressing(first);
    f.tw.StepSeconds(0.5f);
    EXPECT_EQ(f.ui.ShowingDialogs(), (std::vector<std::string>{"ProgressingAlertDialog"}));
    game::BackendAlerts::CloseProgressing(second);
    f.tw.StepSeconds(0.5f);
    EXPECT_TRUE(f.ui.ShowingDialogs().empty());
}

}  // namespace
