#include "game/backend/EnterCharacterNameDialog.h"

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginController.h"
#include "game/backend/UILoginControllerTemplates.h"
#include "game/foundation/AudioController.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

// The seams' defaults: the gateway, and the login's steps for the records not built yet.
void UpdateDisplayName(const std::string& name, std::function<void()> ok, UIFirstSetCharacterInfoController::OnFail fail) {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.updateDisplayName) return s.updateDisplayName(name, std::move(ok), std::move(fail));
    PlayFabManager::Instance()->UpdateDisplayName(name, std::move(ok), std::move(fail));
}

}  // namespace

void EnterCharacterNameDialog::RegisterOps(engine::OpRegistrar<EnterCharacterNameDialog>& ops) {
    ops.Add("OKButtonOnclick", &EnterCharacterNameDialog::OKButtonOnclick);
}

void EnterCharacterNameDialog::OnStart() {
    if (!parameters.empty())
        if (engine::InputField* field = nameIF.Get()) field->SetText(parameters[0]);
}

void EnterCharacterNameDialog::OKButtonOnclick() {
    engine::InputField* field = nameIF.Get();
    if (!field) return;
    // Others read the name in rankings and match lists: the setup's checks hold here too.
    const std::string& typed = field->GetText();
    std::string problem = UIFirstSetCharacterInfoController::CheckName(typed);
    if (!problem.empty()) {
        GetWorld().GetLog().Info("EnterCharacterNameDialog: " + problem);
        return;
    }
    UpdateDisplayName(UIFirstSetCharacterInfoController::CleanName(typed), [] {}, nullptr);
}

}  // namespace game
