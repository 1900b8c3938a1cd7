#include "game/backend/BackendAlerts.h"

#include "engine/Engine.h"
#include "game/foundation/Master.h"

namespace game {

void BackendAlerts::ShowConnectFail(std::function<void()> onYes) {
    auto& alert = Master::S().showConnectFailAlert;
    if (!alert) {
        engine::LogError("PlayFab: no dialog to offer a new sign-in");
        return;
    }
    alert("AlertDialog/Connect fail", "AlertDialog/Connect fail content", std::move(onYes));
}

BackendAlerts::ProgressHandle BackendAlerts::ShowProgressing() {
    auto& s = S();
    return s.showProgressing ? s.showProgressing() : nullptr;
}

void BackendAlerts::CloseProgressing(const ProgressHandle& handle) {
    auto& s = S();
    if (s.closeProgressing) s.closeProgressing(handle);
}

}  // namespace game
