/*
 * Shows the spins held, the free spin's countdown and the video button, and keeps no copy of those
 * values: they are read from MiniGameDataController at each repaint. SetInfo repaints the counts
 * when the panel is enabled, shown or told of a spin change, while Update rewrites the running
 * countdown. Build makes the widgets and stores the ones that change in `assignObjects`, which the
 * other methods read. Both templates go through Build and differ in what surrounds it: the scene
 * panel brings its own animator states, the dialog relies on DialogController.
 */
#include "game/liveops/MiniGamePanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/Master.h"
#include "game/liveops/LiveOpsUi.h"
#include "game/liveops/MiniGameDataController.h"
#include "platform/i18n/Localization.h"

namespace game::liveops {

namespace {

MiniGameDataController* Data() { return MiniGameDataController::Instance(); }

std::string Term(const std::string& key) {
    return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key);
}

}  // namespace

// Build gives its buttons the strings "VideoRewardedBtn" and "Close", so a name changed here must
// be changed there too.
void MiniGamePanel::RegisterOps(engine::OpRegistrar<MiniGamePanel>& ops) {
    ops.Add("Show", &MiniGamePanel::Show);
    ops.Add("Close", &MiniGamePanel::Close);
    ops.Add("SetInfo", &MiniGamePanel::SetInfo);
    ops.Add("VideoRewardedBtn", &MiniGamePanel::VideoRewardedBtn);
}

void MiniGamePanel::Awake() {
    animator = GetGameObject().GetComponent<engine::Animator>();
    MiniGameDataController::Instance();
    // Every change of spins (spent, earned, the free one back) refreshes the panel.
    engine::Ref<MiniGamePanel> self(this);
    // The listener holds a Ref, not a bare `this`, and tests it first, so a spin change announced
    // after the panel is destroyed does nothing.
    MiniGameDataController::ListenSpins(GetGameObject(), [self] {
        if (self) self->SetInfo();
    });
}

void MiniGamePanel::OnEnable() { SetInfo(); }

// The texts are refreshed before the animation starts, so the panel never opens on old numbers.
// Without an animator the refresh still happens and the animation is skipped.
void MiniGamePanel::Show() {
    SetInfo();
    if (auto* a = animator.Get()) a->Play("Show");
}

void MiniGamePanel::Close() {
    if (auto* a = animator.Get()) a->Play("Close");
}

// The number adds free and extra spins, but the timer depends on the free spin alone. With
// WheelOfPownTimes 0 and ExtraSpins 2 the panel shows a green 2 and still counts down to the free
// spin.
void MiniGamePanel::SetInfo() {
    auto* data = Data();
    const int spins = data->SpinsAvailable();
    if (auto* t = assignObjects.ticketHave.Get()) {
        t->SetText(std::to_string(spins));
        t->SetColor(spins > 0 ? GameContrants::Colors::Green : engine::Color(1, 0, 0, 1));
    }
    ui::SetActive(assignObjects.timerObject, data->dataOnServer.WheelOfPownTimes <= 0);
    EnableDisableVideoTimer(false);
    if (auto* wheel = assignObjects.luckyWheel.Get()) wheel->CheckCanSpin();
}

// The videos still needed are written whatever `enable` is: with 5 required and 2 watched the text
// reads 3. Passing false also clears the time text, and true leaves that text as it is.
void MiniGamePanel::EnableDisableVideoTimer(bool enable) {
    auto* data = Data();
    ui::SetText(assignObjects.videoCounter.Get(),
                std::to_string(data->baseData.videosForExtraSpin - data->dataOnServer.VideoCounter));
    if (!enable) ui::SetText(assignObjects.videoTimeRemaining.Get(), "");
}

// SetInfo switches the timer object off while a free spin is held, and this early return then
// skips the text work on each frame.
void MiniGamePanel::Update() {
    auto* timer = assignObjects.timerObject.Get();
    if (!timer || !timer->ActiveInHierarchy()) return;
    auto* data = Data();
    // When the wait has reached 0 but the spin is not back yet, `counting` is false and a blank
    // replaces the time.
    const bool counting = data->dataOnServer.WheelOfPownTimes <= 0 && data->secondsRemaining > 0;
    // The hours within the day: a wait of a whole day reads from 23:59:59 down.
    ui::SetText(assignObjects.timeRemaining.Get(),
                counting ? Master::ConvertSecondsToHours(data->secondsRemaining % 86400) : " ");
}

// Neither callback captures the panel, so a video that ends after the panel has closed can still
// be credited or reported. `failed` serves both the case where no video function is set and a
// video that did not pay out.
void MiniGamePanel::VideoRewardedBtn() {
    auto failed = [] {
        DialogController::ShowConfirmAlertDialog(kVideoFailedTitle, Term("WheelVideoFailed"), true, false);
    };
    if (!S().showRewardedVideo) {
        GetWorld().GetLog().Warning("MiniGamePanel: no rewarded video can be shown");
        failed();
        return;
    }
    S().showRewardedVideo([] { MiniGameDataController::Instance()->NewVideoWatched(); }, failed);
}

// ---------------------------------------------------------------- templates

MiniGamePanel* MiniGamePanel::Build(engine::GameObject& content, engine::GameObject& owner,
                                    engine::GameObject& closeTarget) {
    auto* panel = owner.AddComponent<MiniGamePanel>();
    auto& a = panel->assignObjects;
    ui::TermLabel(content, "Title", 40, {600, 60}, {0, 290}, "LuckyWheel");
    engine::GameObject* wheelRoot = ui::Object(content, "LuckyWheel", {560, 640}, {-220, 0});
    a.luckyWheel = LuckyWheelController::Build(*wheelRoot, *wheelRoot);

    engine::GameObject* info = ui::Object(content, "Info", {420, 560}, {300, -20});
    ui::TermLabel(*info, "SpinsLabel", 30, {300, 50}, {-40, 200}, "WheelSpins");
    a.ticketHave = ui::Label(*info, "TicketHave", 40, {100, 50}, {150, 200});
    engine::GameObject* timer = ui::Object(*info, "TimerObject", {400, 100}, {0, 100});
    ui::TermLabel(*timer, "Label", 24, {400, 40}, {0, 25}, "WheelFreeSpinIn");
    a.timeRemaining = ui::Label(*timer, "TimeRemaining", 34, {400, 50}, {0, -25});
    // The whole block is kept as the timer object, so hiding it takes the label and the time away
    // together.
    a.timerObject = timer;
    engine::GameObject* video = ui::Button(*info, owner, "VideoButton", "WheelWatchVideo", "VideoRewardedBtn",
                                           {320, 80}, {0, -60}, engine::Color(0.2f, 0.7f, 0.35f, 1));
    (void)video;
    ui::TermLabel(*info, "VideoCounterLabel", 20, {300, 52}, {-30, -130}, "WheelVideosNeeded");
    a.videoCounter = ui::Label(*info, "VideoCounter", 28, {80, 40}, {160, -130});
    a.videoTimeRemaining = ui::Label(*info, "VideoTimeRemaining", 24, {300, 40}, {0, -170});
    ui::Button(content, closeTarget, "CloseButton", "X", "Close", {70, 70}, {510, 290},
               engine::Color(0.8f, 0.25f, 0.25f, 1));
    return panel;
}

void MiniGamePanel::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).Stretch();
        engine::GameObject* content = ui::Object(root, "Content", {1100, 660});
        content->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
        // Only Content starts hidden. The root holding the panel and its animator stays active, so
        // `Show` can play the state that makes Content visible.
        content->SetActive(false);
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        layer.AddState("Show", 0.3f).effects = {engine::anim::Show("Content"),
                                                 engine::anim::Scale("Content", {0.6f, 0.6f, 1}, {1, 1, 1})};
        layer.AddState("Close", 0.3f).effects = {engine::anim::Scale("Content", {1, 1, 1}, {0.6f, 0.6f, 1}),
                                                  engine::anim::Hide("Content")};
        // The animator goes on the root before Build adds the panel there, because Awake looks for
        // it on the panel's own object and keeps what it finds.
        root.AddComponent<engine::Animator>()->SetController(ctl);
        Build(*content, root, root);
    });
    // The menu's wheel button: the same panel as a dialog of the framework.
    resources.RegisterTemplate(kDialog, [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<DialogController>();
        dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
        engine::GameObject* main = ui::DialogFrame(root, {1100, 660});
        // Here the panel sits on the frame while the close button targets the root, where the
        // DialogController is. The button therefore closes the dialog and does not run the panel's
        // own Close.
        Build(*main, *main, root);
    });
}

}  // namespace game::liveops
