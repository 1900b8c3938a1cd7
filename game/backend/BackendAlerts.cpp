/*
 * Opens backend alerts through functions installed in the current world's statics, or directly
 * through DialogController. Without an installed function the progress calls do nothing, while
 * ShowConnectFail logs an error.
 */
#include "game/backend/BackendAlerts.h"

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"

namespace game {

void BackendAlerts::ShowConnectFail(std::function<void()> onYes) {
    auto& alert = Master::S().showConnectFailAlert;
    // With no alert installed, onYes is dropped and never runs.
    if (!alert) {
        engine::LogError("PlayFab: no dialog to offer a new sign-in");
        return;
    }
    // Passes the term keys themselves, whereas ShowSignInUnavailable looks its texts up first.
    alert("AlertDialog/Connect fail", "AlertDialog/Connect fail content", std::move(onYes));
}

void BackendAlerts::ShowSignInUnavailable() {
    auto& terms = engine::CurrentWorld().Service<platform::Localization>();
    DialogController::ShowConfirmAlertDialog(terms.GetTerm("AlertDialog/Sign in unavailable"),
                                             terms.GetTerm("AlertDialog/Sign in unavailable content"), true, false,
                                             nullptr, nullptr, terms.GetTerm("OK"), terms.GetTerm("No"));
}

BackendAlerts::ProgressHandle BackendAlerts::ShowProgressing() {
    auto& s = S();
    // Null is a normal result, and callers can hand it back to CloseProgressing.
    return s.showProgressing ? s.showProgressing() : nullptr;
}

void BackendAlerts::CloseProgressing(const ProgressHandle& handle) {
    auto& s = S();
    if (s.closeProgressing) s.closeProgressing(handle);
}

}  // namespace game
