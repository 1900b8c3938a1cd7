/*
 * Opens, closes and stacks dialogs under one shared root object, and registers the templates they
 * are built from. Show finds or creates the object, resets its callbacks and plays the opening
 * state, at once or after a delay; closing plays the reverse state, waits, runs the completion and
 * then applies the after-close action. Timed steps remember showCount and compare it when they
 * fire, so a step left over from an earlier opening does not act on a newer one. Callbacks may
 * destroy or reopen a dialog, which is why liveness and showCount are checked again after them.
 */
#include "game/foundation/DialogController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogRoot.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/foundation/ProgressingAlertDialog.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

// The term in the player's language.
std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// These names end the animator state names, so they must match the states declared in
// AddDialogAnimator.
const char* AnimationTypeName(DialogController::DialogOption::AnimationType t) {
    return t == DialogController::DialogOption::AnimationType::Scale ? "Scale" : "TopToCenter";
}

}  // namespace

void DialogController::RegisterOps(engine::OpRegistrar<DialogController>& ops) {
    // The cast picks the overload without arguments, since Close also has one taking a completion.
    ops.Add("Close", static_cast<void (DialogController::*)()>(&DialogController::Close));
    ops.Add("CloseImmediately", &DialogController::CloseImmediately);
    ops.Add("ShowBlackPanel", &DialogController::ShowBlackPanel);
}

// ---- creation and hooks ----

void DialogController::Awake() {
    animator = GetGameObject().GetComponent<engine::Animator>();
    if (!animator) animator = GetGameObject().AddComponent<engine::Animator>();
    // The waits must shrink as the animation speeds up: a speed of 2 halves the time. A speed of
    // zero or less leaves the time as it is. This happens once, so changing the option after Awake
    // does not change the wait.
    if (dialogOption.ShowingSpeed > 0) showingTime /= dialogOption.ShowingSpeed;
    if (dialogOption.ClosingSpeed > 0) closingTime /= dialogOption.ClosingSpeed;
    if (DialogRoot* root = DialogRoot::Instance()) {
        if (renderMode == RenderMode::Overlay) root->SetRenderModeToOverlay();
        else root->SetRenderModeToCamera();
    }
    // Runs last, so a derived dialog finds the animator and the scaled times ready.
    OnAwake();
}

// Joins the prefix and the animation type: "ShowDialog" with Scale gives "ShowDialogScale".
std::string DialogController::StateName(const char* prefix) const {
    return std::string(prefix) + AnimationTypeName(dialogOption.animationType);
}

void DialogController::ShowDialog() {
    if (auto* a = animator.Get()) {
        // Closing with the InActive action switches the animator off, so a reused dialog needs it
        // back on before Play.
        a->SetEnabled(true);
        a->SetSpeed(dialogOption.ShowingSpeed);
        a->Play(StateName("ShowDialog"));
    }
    isShowing = true;
    int shown = showCount;
    engine::Ref<DialogController> self(this);
    Extension::WaitAndDo(
        showingTime,
        [self, shown] {
            DialogController* me = self.Get();
            if (!me || me->showCount != shown) return;  // a newer opening completes on its own
            me->isOpenCompleted = true;
            me->OnOpenComplete();
            // The callback is moved out and the member cleared before the call, so it runs once,
            // and one set by a new Show inside it is not wiped afterwards.
            if (auto once = std::move(me->onShowComplete)) {
                me->onShowComplete = nullptr;
                once();
            }
        },
        this);
    if (dialogOption.playShowSound) AudioController::Instance()->PlaySound(kShowHideSound, -1, true);
}

void DialogController::OnOpenComplete() {
    if (onOpenComplete) onOpenComplete();
}

void DialogController::OnCloseComplete() {
    if (!onCloseComplete) return;
    // Taking the callback out first lets it show this dialog again and set a new one, and keeps
    // the function alive if the dialog is destroyed while it runs.
    auto fn = std::move(onCloseComplete);
    onCloseComplete = nullptr;
    fn();
}

// ---- show ----

engine::GameObject* DialogController::FindOrCreateRoot() {
    engine::World& world = engine::CurrentWorld();
    // Looks the root up by name and instantiates it when there is none. Returns null if the
    // template cannot be instantiated, which Show then reports as a dialog it cannot find.
    engine::GameObject* root = Extension::GetChildByName(nullptr, kDialogRoot, true);
    if (!root) {
        root = world.GetResources().Instantiate(kDialogRoot);
        if (!root) return nullptr;
        // The next lookup goes by this name; without it another root could be created.
        root->SetName(kDialogRoot);
    }
    root->SetActive(true);
    return root;
}

engine::GameObject* DialogController::Show(const std::string& dialogName, std::vector<std::string> parameters,
                                           std::function<void()> onComplete, bool showBlackPanel, float speedShow,
                                           bool createNewEvenOpening) {
    (void)speedShow;
    // Reuses a dialog of that name under the root, even one that is still open, unless
    // createNewEvenOpening asks for a fresh one. Returns null when there is no template or no
    // dialog component, or when the dialog was destroyed while being shown.
    engine::World& world = engine::CurrentWorld();
    engine::GameObject* root = FindOrCreateRoot();
    engine::GameObject* go = nullptr;
    if (root) {
        engine::GameObject* found = Extension::GetChildByName(root, dialogName, true);
        // A match on the root itself is not a dialog.
        if (found == root) found = nullptr;
        if (createNewEvenOpening || !found) {
            if (world.GetResources().HasTemplate(dialogName)) go = Extension::AddChild(root, dialogName, -1);
        } else {
            found->SetActive(true);
            go = found;
        }
    }
    if (!go) {
        world.GetLog().Error("Can not find dialog <" + dialogName + ">!");
        return nullptr;
    }
    DialogController* dialog = go->GetComponent<DialogController>();
    if (!dialog) {
        world.GetLog().Error("Dialog <" + dialogName + "> has no dialog component");
        // The object is hidden at once because it has no use without a dialog component.
        go->SetActive(false);
        world.Destroy(go);
        return nullptr;
    }
    go->SetName(dialogName);
    // Later siblings draw on top, so a reused dialog comes to the front.
    go->GetTransform().SetAsLastSibling();
    // From here on, timers started by earlier openings or closings see a different count and stand
    // down.
    ++dialog->showCount;
    // A close callback from the last use must not fire for this one. Callers who want one
    // therefore set it after Show returns.
    dialog->onCloseComplete = nullptr;
    dialog->onShowComplete = std::move(onComplete);
    dialog->parameters = std::move(parameters);
    // Runs after the parameters are stored, so the hook can read them. It may also destroy the
    // dialog, hence the two liveness checks below.
    dialog->OnShowDialog();
    if (dialog->IsAlive()) dialog->ScheduleShow(showBlackPanel);
    return go->IsAlive() ? go : nullptr;
}

void DialogController::ScheduleShow(bool showBlackPanel) {
    if (dialogOption.delayTimeToShow > 0) {
        int shown = showCount;
        engine::Ref<DialogController> self(this);
        Extension::WaitAndDo(
            dialogOption.delayTimeToShow,
            [self, shown, showBlackPanel] {
                DialogController* me = self.Get();
                // Another Show during the delay has scheduled its own opening, so this one gives
                // way.
                if (!me || me->showCount != shown) return;
                me->ShowDialog();
                me->ShowBlackPanel(showBlackPanel);
            },
            this);
        return;
    }
    ShowDialog();
    ShowBlackPanel(showBlackPanel);
}

// ---- close ----

void DialogController::Close() { CloseWith(nullptr, false); }

void DialogController::Close(std::function<void()> onComplete) {
    // Read before the move below, which leaves onComplete in an unspecified state.
    bool own = bool(onComplete);
    CloseWith(std::move(onComplete), own);
}

// Starts the closing animation and leaves the rest to a timer. A caller's own completion replaces
// the dialog's onCloseComplete; it does not run in addition to it.
void DialogController::CloseWith(std::function<void()> onComplete, bool hasOwnCompletion) {
    if (dialogOption.playCloseSound) AudioController::Instance()->PlaySound(kShowHideSound, -1, true);
    if (auto* a = animator.Get()) {
        a->SetSpeed(dialogOption.ClosingSpeed);
        a->Play(StateName("CloseDialog"));
    }
    // Cleared before the animation ends, so ShowingDialogs already leaves out a dialog that is
    // closing.
    isShowing = false;
    int shown = showCount;
    engine::Ref<DialogController> self(this);
    Extension::WaitAndDo(
        closingTime,
        [self, shown, onComplete = std::move(onComplete), hasOwnCompletion] {
            DialogController* me = self.Get();
            if (!me) return;
            if (me->showCount != shown) {
                // Shown again while closing: the dialog stays open; only a caller's own
                // completion still runs, so its flow goes on.
                if (hasOwnCompletion) onComplete();
                return;
            }
            me->ShowBlackPanel(false);
            me->RunCloseHooks(onComplete, hasOwnCompletion);
        },
        this);
}

void DialogController::CloseImmediately() {
    // Skips the sound, the animation and the wait, but still runs onCloseComplete and the
    // after-close action.
    int shown = showCount;
    ShowBlackPanel(false);
    isShowing = false;
    OnCloseComplete();
    // If the callback destroyed or reopened the dialog, the action must not touch it.
    if (!IsAlive() || showCount != shown) return;
    ApplyActionAfterClose();
}

void DialogController::RunCloseHooks(const std::function<void()>& onComplete, bool hasOwnCompletion) {
    int shown = showCount;
    if (hasOwnCompletion) onComplete();
    else OnCloseComplete();
    // A callback that showed this dialog again keeps it: the after-close action would hide or
    // destroy what was just opened.
    if (!IsAlive() || showCount != shown) return;
    ApplyActionAfterClose();
}

void DialogController::ApplyActionAfterClose() {
    engine::GameObject& go = GetGameObject();
    switch (dialogOption.actionAfterClose) {
        case DialogOption::ActionAfterClose::Destroy:
            // Out of the way at once: a Show in the same frame must not reuse a dying object.
            go.SetName(go.Name() + " (closed)");
            go.SetActive(false);
            GetWorld().Destroy(&go);
            break;
        case DialogOption::ActionAfterClose::InActive:
            // The object itself stays active under its name, so the next Show reuses it;
            // ShowDialog turns the animator on again and the opening state brings "Main" back.
            if (auto* a = animator.Get()) a->SetEnabled(false);
            if (engine::GameObject* main = Extension::GetChildByName(&go, "Main", true)) main->SetActive(false);
            break;
        case DialogOption::ActionAfterClose::None:
            break;
    }
}

void DialogController::ShowBlackPanel(bool isShow) {
    // A dialog without a child of this name simply has no backdrop to switch.
    if (engine::GameObject* panel = Extension::GetChildByName(&GetGameObject(), "BlackPanel", true))
        panel->SetActive(isShow);
}

// ---- static helpers ----

void DialogController::ShowConfirmAlertDialog(const std::string& title, const std::string& content, bool showYesButton,
                                              bool showNoButton, std::function<void()> onClickYesButton,
                                              std::function<void()> onClickNoButton, const std::string& yesButtonText,
                                              const std::string& noButtonText) {
    // An alert that is already open is reused, so a second call replaces its texts and callbacks
    // instead of stacking another alert.
    engine::GameObject* go = Show("ConfirmAlertDialog", {}, nullptr, true, 1, false);
    if (!go) return;
    if (auto* alert = go->GetComponent<ConfirmAlertDialog>())
        alert->Set(title, content, showYesButton, showNoButton, std::move(onClickYesButton), std::move(onClickNoButton),
                   yesButtonText, noButtonText);
}

void DialogController::CloseConfirmAlertDialog() {
    for (auto* alert : engine::CurrentWorld().FindObjectsOfType<ConfirmAlertDialog>())
        if (alert->isShowing) {
            // Closes the first showing alert found and stops there.
            alert->Close();
            return;
        }
}

void DialogController::ShowLoadingAlertDialog(const std::string& alert, bool isShowCancelButton,
                                              std::function<void()> onCancel) {
    // An empty text falls back to the translated term "Loading".
    std::string text = alert.empty() ? Term("Loading") : alert;
    engine::GameObject* go = Show("LoadingAlertDialog", {}, nullptr, true, 1, false);
    if (!go) return;
    if (auto* loading = go->GetComponent<LoadingAlertDialog>()) {
        loading->Set(text, isShowCancelButton);
        // Replaces the callback of an earlier use, even with an empty one.
        loading->onCancel = std::move(onCancel);
    }
}

void DialogController::CloseLoadingAlertDialog() {
    for (auto* loading : engine::CurrentWorld().FindObjectsOfType<LoadingAlertDialog>())
        if (loading->isShowing) {
            // Closing from code is not a cancel, so the callback is dropped before the dialog
            // closes.
            loading->onCancel = nullptr;
            loading->CloseImmediately();
            return;
        }
}

DialogController* DialogController::ShowNewCongratulationDialog(std::function<void()> onClose) {
    // The last argument asks for a new object even if one is open, so several congratulations can
    // be open together.
    engine::GameObject* go = Show("CongratulationDialog", {}, nullptr, true, 1, true);
    if (!go) return nullptr;
    engine::Vec3 p = go->GetTransform().Position();
    go->GetTransform().SetPosition({p.x, p.y, -10});
    auto* dialog = go->GetComponent<DialogController>();
    // Set after Show, which clears onCloseComplete. It does not run if the dialog is closed with a
    // completion of the caller's own.
    if (dialog && onClose) dialog->onCloseComplete = std::move(onClose);
    return dialog;
}

// Lists the showing dialogs from bottom to top, so the last element is the one in front.
std::vector<DialogController*> DialogController::ShowingDialogs() {
    engine::World& world = engine::CurrentWorld();
    std::vector<DialogController*> out;
    std::vector<DialogController*> elsewhere;
    engine::GameObject* root = Extension::GetChildByName(nullptr, kDialogRoot, true);
    for (DialogController* d : world.FindObjectsOfType<DialogController>()) {
        if (!d->isShowing) continue;
        bool underRoot = root && d->GetTransform().IsChildOf(root->GetTransform());
        (underRoot ? out : elsewhere).push_back(d);
    }
    // Under the root, later siblings draw on top; dialogs placed elsewhere count as below them.
    auto depthKey = [root](DialogController* d) {
        // The key is the path of sibling indices from the root down, compared number by number:
        // {1, 0} comes before {1, 2}, and both before {2}. A parent {1} sorts before its child {1,
        // 0}. The root is dereferenced here without a check, which holds because the sorted list
        // has entries only when a root was found.
        std::vector<int> key;
        for (engine::Transform* t = &d->GetTransform(); t && t != &root->GetTransform(); t = t->Parent())
            key.insert(key.begin(), t->SiblingIndex());
        return key;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](DialogController* a, DialogController* b) { return depthKey(a) < depthKey(b); });
    elsewhere.insert(elsewhere.end(), out.begin(), out.end());
    return elsewhere;
}

void DialogController::CloseLastDialog(std::function<void()> onCloseComplete) {
    // With nothing open the completion runs right away, so the caller's flow goes on either way.
    // Otherwise the front dialog closes and runs it in place of its own onCloseComplete.
    auto showing = ShowingDialogs();
    if (showing.empty()) {
        if (onCloseComplete) onCloseComplete();
        return;
    }
    showing.back()->Close(std::move(onCloseComplete));
}

void DialogController::CloseAllDialogs() {
    // References are collected first because closing one dialog may destroy another; a dead one is
    // then skipped.
    std::vector<engine::Ref<DialogController>> refs;
    for (DialogController* d : ShowingDialogs()) refs.emplace_back(d);
    for (auto& r : refs)
        if (DialogController* d = r.Get()) d->Close();
}

}  // namespace game

// ---- templates ----

namespace game {

namespace {

engine::GameObject* UiChild(engine::GameObject& parent, const char* name) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    engine::RectOf(*go);
    return go;
}

engine::Text* AddLabel(engine::GameObject& parent, const char* name, int fontSize, engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* go = UiChild(parent, name);
    auto& rect = engine::RectOf(*go);
    // Both anchors are the same point, given as a fraction of the parent, and the size is set
    // separately.
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    return text;
}

// A button with a label child "Text"; a click sends `operation` to `dialog`.
engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& dialog, const char* name,
                              const char* label, engine::Vec2 anchor, const char* operation) {
    engine::GameObject* go = UiChild(parent, name);
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize({240, 80});
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.55f, 0.9f, 1));
    auto* button = go->AddComponent<engine::Button>();
    // The click names its operation by string, so it must match one the dialog registers in
    // RegisterOps, such as "YesButtonOnClick".
    button->onClick.AddCall(&dialog, operation);
    engine::GameObject* textObj = UiChild(*go, "Text");
    engine::RectOf(*textObj).Stretch();
    auto* text = textObj->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // The label is a term: it reads in the current language and follows a switch.
    textObj->AddComponent<platform::Localize>()->SetTerm(label);
    return go;
}

// The parts every framework dialog shares: a full-screen backdrop and the visible content.
engine::GameObject* DialogFrame(engine::GameObject& root, engine::Vec2 mainSize) {
    engine::RectOf(root).Stretch();
    // ShowBlackPanel and ApplyActionAfterClose look up "BlackPanel" and "Main" by name, so a
    // template must keep both names.
    engine::GameObject* panel = UiChild(root, "BlackPanel");
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = UiChild(root, "Main");
    engine::RectOf(*main).SetSize(mainSize);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    // Hidden until the opening state plays, so the content does not appear during a delay before
    // showing.
    main->SetActive(false);
    return main;
}

}  // namespace

engine::Animator* DialogController::AddDialogAnimator(engine::GameObject& dialog, DialogOption::AnimationType type) {
    (void)type;  // both kinds are declared, so a template may switch its option freely
    // Declares an opening and a closing state for both animation types. The names must equal what
    // StateName builds, or Play would ask for a state that is not there.
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    // The open states make "Main" visible again: the framework hides it after a close.
    auto& showTop = layer.AddState("ShowDialogTopToCenter", 0.4f);
    // The content slides down from 1200 above its place; the closing state runs the same path
    // backwards.
    showTop.effects = {engine::anim::Show("Main"), engine::anim::Move("Main", {0, 1200, 0}, {0, 0, 0})};
    auto& closeTop = layer.AddState("CloseDialogTopToCenter", 0.4f);
    closeTop.effects = {engine::anim::Move("Main", {0, 0, 0}, {0, 1200, 0})};
    auto& showScale = layer.AddState("ShowDialogScale", 0.4f);
    // The content grows from half size while fading in, and the closing state reverses both.
    showScale.effects = {engine::anim::Show("Main"), engine::anim::Scale("Main", {0.5f, 0.5f, 1}, {1, 1, 1}),
                         engine::anim::Fade("Main", 0, 1)};
    auto& closeScale = layer.AddState("CloseDialogScale", 0.4f);
    closeScale.effects = {engine::anim::Scale("Main", {1, 1, 1}, {0.5f, 0.5f, 1}), engine::anim::Fade("Main", 1, 0)};
    auto* animator = dialog.GetComponent<engine::Animator>();
    // An animator already on the object is kept and just gets the new controller.
    if (!animator) animator = dialog.AddComponent<engine::Animator>();
    animator->SetController(ctl);
    return animator;
}

// Must run before the first Show, which finds the root and the dialogs by these template names.
void DialogController::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kDialogRoot, [](engine::GameObject& root) {
        auto* canvas = root.AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        canvas->SetSortingOrder(DialogRoot::kOverlaySortingOrder);
        root.AddComponent<DialogRoot>();
    });

    resources.RegisterTemplate("ConfirmAlertDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<ConfirmAlertDialog>();
        engine::GameObject* main = DialogFrame(root, {900, 520});
        engine::Text* title = AddLabel(*main, "Title", 40, {0.5f, 0.85f}, {820, 70});
        engine::Text* content = AddLabel(*main, "Content", 30, {0.5f, 0.52f}, {820, 240});
        engine::GameObject* yes = AddButton(*main, root, "YesButton", "Yes", {0.3f, 0.15f}, "YesButtonOnClick");
        engine::GameObject* no = AddButton(*main, root, "NoButton", "No", {0.7f, 0.15f}, "NoButtonOnClick");
        // Set reaches the labels and buttons through these references alone, so a part left out
        // here would not be filled.
        dialog->assignObjects.title = &title->GetGameObject();
        dialog->assignObjects.content = &content->GetGameObject();
        dialog->assignObjects.yesButton = yes;
        dialog->assignObjects.noButton = no;
        // AddButton creates the "Text" child. Should it be absent, the reference stays null and
        // SetButtonText does nothing.
        dialog->assignObjects.yesButtonText = yes->GetTransform().Find("Text") ? &yes->GetTransform().Find("Text")->GetGameObject() : nullptr;
        dialog->assignObjects.noButtonText = no->GetTransform().Find("Text") ? &no->GetTransform().Find("Text")->GetGameObject() : nullptr;
    });

    resources.RegisterTemplate("LoadingAlertDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<LoadingAlertDialog>();
        // This option, not the argument given to AddDialogAnimator, decides which states are
        // played.
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = DialogFrame(root, {700, 300});
        AddLabel(*main, "Text", 34, {0.5f, 0.62f}, {640, 120});
        AddButton(*main, root, "CancelButton", "Cancel", {0.5f, 0.2f}, "CancelButtonOnClick");
    });

    resources.RegisterTemplate("ProgressingAlertDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<ProgressingAlertDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = DialogFrame(root, {500, 200});
        // This dialog gets no button, so it has to be closed from code.
        AddLabel(*main, "Text", 34, {0.5f, 0.5f}, {460, 120})->SetText("...");
    });
}

}  // namespace game
