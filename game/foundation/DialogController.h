#pragma once
// The dialog framework: every screen that opens over a scene is a dialog, an object made from
// the template of its name under the one canvas "DialogRoot", opened by name with `Show` and
// closed with an animation, a sound, a dark backdrop ("BlackPanel") and an after-close action.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/foundation/Record.h"

namespace engine {
class Animator;
}

namespace game {

class DialogController : public engine::Component {
    VEX_COMPONENT(DialogController, engine::Component)

public:
    enum class RenderMode { Camera = 0, Overlay = 1 };
    VEX_ENUM_RANGE(RenderMode, Camera, Overlay)

    struct DialogOption {
        enum class AnimationType { TopToCenter = 0, Scale = 1 };
        VEX_ENUM_RANGE(AnimationType, TopToCenter, Scale)
        enum class ActionAfterClose { Destroy = 0, InActive = 1, None = 2 };
        VEX_ENUM_RANGE(ActionAfterClose, Destroy, None)

        bool playShowSound = true;
        bool playCloseSound = true;
        float ShowingSpeed = 1;
        float ClosingSpeed = 1;
        AnimationType animationType = AnimationType::TopToCenter;
        ActionAfterClose actionAfterClose = ActionAfterClose::InActive;
        float delayTimeToShow = 0;
    };

    static constexpr const char* kDialogRoot = "DialogRoot";
    static constexpr const char* kShowHideSound = "snd_showHideDialog";

    static void RegisterOps(engine::OpRegistrar<DialogController>& ops);

    engine::Ref<engine::Animator> animator;
    std::vector<std::string> parameters;
    // One-shot: cleared when it has run and at every `Show`, so a later close never re-runs an
    // earlier caller's callback.
    std::function<void()> onCloseComplete;
    std::function<void()> onOpenComplete;
    bool isOpenCompleted = false;
    float showingTime = 0.4f;
    float closingTime = 0.4f;
    RenderMode renderMode = RenderMode::Overlay;
    DialogOption dialogOption;
    bool isShowing = false;

    // Hooks, in slot order.
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void ShowDialog();
    virtual void OnShowDialog() {}
    virtual void OnOpenComplete();
    virtual void OnCloseComplete();

    void Awake() final;
    void Start() final { OnStart(); }
    void Update() final { OnUpdate(); }

    // Finds or makes the dialog `dialogName` under the root, brings it to the front, stores the
    // parameters, runs `OnShowDialog` and opens it. None (and an error line) when there is no
    // template of that name. `onComplete` runs once when this opening completes; `speedShow`
    // has no effect (the dialog's own option sets its speed).
    static engine::GameObject* Show(const std::string& dialogName, std::vector<std::string> parameters = {},
                                    std::function<void()> onComplete = nullptr, bool showBlackPanel = true,
                                    float speedShow = 1, bool createNewEvenOpening = false);

    void Close();
    // As Close, but `onComplete` (when given) runs in place of `OnCloseComplete`.
    void Close(std::function<void()> onComplete);
    void CloseImmediately();
    void ShowBlackPanel(bool isShow);

    static void ShowConfirmAlertDialog(const std::string& title, const std::string& content, bool showYesButton = true,
                                       bool showNoButton = true, std::function<void()> onClickYesButton = nullptr,
                                       std::function<void()> onClickNoButton = nullptr,
                                       const std::string& yesButtonText = "Yes", const std::string& noButtonText = "No");
    static void CloseConfirmAlertDialog();
    // `onCancel` runs when the player cancels with the alert's cancel button, not when the
    // alert is closed because the work it waited for is done.
    static void ShowLoadingAlertDialog(const std::string& alert = "", bool isShowCancelButton = false,
                                       std::function<void()> onCancel = nullptr);
    static void CloseLoadingAlertDialog();
    // The framework's half of the congratulation dialog: always a new "CongratulationDialog"
    // under the root (black panel shown), moved to depth -10 keeping its x and y, with
    // `onClose` (when given) as its close completion. The rewards module, which owns
    // CongratulationDialog and its reward records, builds ShowCongratulationDialog on this: it
    // calls it and then CongratulationDialog.Set on the dialog returned. None without the
    // template.
    static DialogController* ShowNewCongratulationDialog(std::function<void()> onClose = nullptr);
    // Closes the dialog on top (the last shown that is still showing); with none, runs the
    // callback at once.
    static void CloseLastDialog(std::function<void()> onCloseComplete = nullptr);
    // Closes every dialog that is showing.
    static void CloseAllDialogs();

    // Dialogs that are showing, bottom to top.
    static std::vector<DialogController*> ShowingDialogs();
    // The dialog root of the current scene, made from its template when absent; null when
    // there is no template.
    static engine::GameObject* FindOrCreateRoot();

    // How many times this dialog has been shown; a close that finds it changed knows the dialog
    // was shown again meanwhile and leaves it open.
    int ShowCount() const { return showCount; }

    // Registers "DialogRoot" and the three framework alerts.
    static void RegisterTemplates(engine::Resources& resources);
    // Adds a dialog's animator with its open and close states (used by every dialog template).
    static engine::Animator* AddDialogAnimator(engine::GameObject& dialog, DialogOption::AnimationType type);

private:
    void ScheduleShow(bool showBlackPanel);
    void CloseWith(std::function<void()> onComplete, bool hasOwnCompletion);
    void ApplyActionAfterClose();
    void RunCloseHooks(const std::function<void()>& onComplete, bool hasOwnCompletion);
    std::string StateName(const char* prefix) const;

    int showCount = 0;
    std::function<void()> onShowComplete;  // Show's own one-shot completion
};

}  // namespace game
