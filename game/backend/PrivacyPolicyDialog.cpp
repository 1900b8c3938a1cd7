/*
 * Keeps the player's agreement as a saved preference flag. The agree button stores it, runs the
 * completion callback, closes the dialog and then opens the language choice, in that order.
 */
#include "game/backend/PrivacyPolicyDialog.h"

#include "engine/Engine.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/RateGameDialog.h"
#include "game/foundation/Master.h"

namespace game {

void PrivacyPolicyDialog::RegisterOps(engine::OpRegistrar<PrivacyPolicyDialog>& ops) {
    ops.Add("AgreeButton", &PrivacyPolicyDialog::AgreeButton);
    ops.Add("ReadPrivacyPolicyDialog", &PrivacyPolicyDialog::ReadPrivacyPolicyDialog);
}

PrivacyPolicyDialog* PrivacyPolicyDialog::Open() {
    engine::GameObject* go = DialogController::Show("PrivacyPolicyDialog", {}, nullptr, true, 1, false);
    return go ? go->GetComponent<PrivacyPolicyDialog>() : nullptr;
}

bool PrivacyPolicyDialog::CheckAgreePrivacyPolicy() {
    return engine::CurrentWorld().Prefs().GetInt("AgreedPrivacyPolicy", 0) != 0;
}

void PrivacyPolicyDialog::AgreeButton() {
    engine::World& w = GetWorld();
    w.Prefs().SetInt("AgreedPrivacyPolicy", 1);
    w.Prefs().Save();
    // The callback is moved out and the member cleared before the call, so it runs once, and a
    // callback that sets a new onAgreeCompleted does not have it wiped afterwards.
    auto callback = std::move(onAgreeCompleted);
    onAgreeCompleted = nullptr;
    if (callback) callback();
    CloseImmediately();
    if (S().showLanguageDialog) S().showLanguageDialog();
    else DialogController::Show("LenguajeDialog", {}, nullptr, true, 1, false);
}

void PrivacyPolicyDialog::ReadPrivacyPolicyDialog() {
    const std::string& url = S().privacyPolicyAddress;
    // An address that is not a web link is ignored without a message.
    if (!NoticeDataController::IsWebLink(url)) return;
    if (Master::S().openUrl) Master::S().openUrl(url);
}

}  // namespace game
