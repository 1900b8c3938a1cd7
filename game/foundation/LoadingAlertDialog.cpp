/*
 * Fills in a waiting alert's text and cancel button, and on cancel closes the dialog with the
 * caller's callback queued for afterwards.
 */
#include "game/foundation/LoadingAlertDialog.h"

#include "engine/ui/Graphic.h"
#include "game/foundation/Extension.h"

namespace game {

void LoadingAlertDialog::RegisterOps(engine::OpRegistrar<LoadingAlertDialog>& ops) {
    ops.Add("CancelButtonOnClick", &LoadingAlertDialog::CancelButtonOnClick);
}

void LoadingAlertDialog::Set(const std::string& alert, bool isShowCancelButton) {
    Extension::SetText(Extension::GetChildByName(&GetGameObject(), "Text", true), alert);
    // A layout without this button is accepted.
    if (engine::GameObject* cancel = Extension::GetChildByName(&GetGameObject(), "CancelButton", true))
        cancel->SetActive(isShowCancelButton);
}

void LoadingAlertDialog::CancelButtonOnClick() {
    auto cancel = std::move(onCancel);
    onCancel = nullptr;
    // Handed over before Close(), so the callback is already in place when closing completes.
    onCloseComplete = std::move(cancel);
    Close();
}

}  // namespace game
