/*
 * Declares an alert that is filled by Set after it is shown and answered through two click
 * operations. Both clicks go through Press, which runs the stored callback and then closes the
 * alert, unless the callback showed it again.
 */
#pragma once
// The framework's yes/no alert: a title, a text and up to two buttons with their callbacks.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/foundation/DialogController.h"

namespace game {

class ConfirmAlertDialog : public DialogController {
    VEX_COMPONENT(ConfirmAlertDialog, DialogController)

public:
    // The template fills these references; Set writes the texts through them and switches the
    // buttons on or off.
    struct AssignObjects {
        engine::Ref<engine::GameObject> title;
        engine::Ref<engine::GameObject> content;
        engine::Ref<engine::GameObject> yesButtonText;
        engine::Ref<engine::GameObject> noButtonText;
        engine::Ref<engine::GameObject> yesButton;
        engine::Ref<engine::GameObject> noButton;
    };

    static void RegisterOps(engine::OpRegistrar<ConfirmAlertDialog>& ops);

    AssignObjects assignObjects;
    std::function<void()> onClickYesButton;
    std::function<void()> onClickNoButton;

    void Set(const std::string& title, const std::string& content, bool showYesButton, bool showNoButton,
             std::function<void()> onClickYesButton, std::function<void()> onClickNoButton,
             const std::string& yesButtonText, const std::string& noButtonText);
    void YesButtonOnClick();
    void NoButtonOnClick();

private:
    // An empty callback is allowed: the press then just closes the alert.
    void Press(const std::function<void()>& callback);
};

}  // namespace game
