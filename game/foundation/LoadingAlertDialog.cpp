#include "game/foundation/LoadingAlertDialog.h"

#include "engine/ui/Graphic.h"
#include "game/foundation/Extension.h"

namespace game {

namespace {

engine::Text* TextOf(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* t = go->GetComponent<engine::Text>()) return t;
    return go->GetComponentInChildren<engine::Text>(true);
}

void SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = TextOf(go)) t->SetText(text);
}

}  // namespace

void LoadingAlertDialog::RegisterOps(engine::OpRegistrar<LoadingAlertDialog>& ops) {
    ops.Add("CancelButtonOnClick", &LoadingAlertDialog::CancelButtonOnClick);
}

void LoadingAlertDialog::Set(const std::string& alert, bool isShowCancelButton) {
    SetText(Extension::GetChildByName(&GetGameObject(), "Text", true), alert);
    if (engine::GameObject* cancel = Extension::GetChildByName(&GetGameObject(), "CancelButton", true))
        cancel->SetActive(isShowCancelButton);
}

void LoadingAlertDialog::CancelButtonOnClick() {
    auto cancel = std::move(onCancel);
    onCancel = nullptr;
    onCloseComplete = std::move(cancel);
    Close();
}

}  // namespace game
