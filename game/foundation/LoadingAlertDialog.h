#pragma once
// The framework's "please wait" alert, optionally with a cancel button.
#include <functional>
#include <string>

#include "game/foundation/DialogController.h"

namespace game {

class LoadingAlertDialog : public DialogController {
    VEX_COMPONENT(LoadingAlertDialog, DialogController)

public:
    static void RegisterOps(engine::OpRegistrar<LoadingAlertDialog>& ops);

    std::function<void()> onCancel;

    void Set(const std::string& alert, bool isShowCancelButton);
    // The cancel button: the animated close, then `onCancel`.
    void CancelButtonOnClick();
};

}  // namespace game
