#include "game/backend/FacebookController.h"

namespace game {

void FacebookController::Awake() {}
void FacebookController::OnDestroy() {}
bool FacebookController::IsInitialized() const { return false; }
void FacebookController::InitCallback() {}
void FacebookController::OnHideUnity(bool) {}
bool FacebookController::IsLoggedIn() const { return false; }
std::string FacebookController::CurrentAccessToken() const { return ""; }

void FacebookController::Login(std::function<void(const LoginResult&)>, Action onFail) {
    GetWorld().GetLog().Info("Facebook: User login fail!");
    if (onFail) GetWorld().Post(onFail);
}

void FacebookController::CallAPI(const std::string&, std::function<void(const GraphResult&)>, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::GetUserInfo(Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::ShareScreenShot(const std::string&, Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::ShareLink(const std::string&, const std::string&, const std::string&, const std::string&,
                                   Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::AppInvite(Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::AppRequest(Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::FeedShare(Action, Action onFail) {
    if (onFail) GetWorld().Post(onFail);
}
void FacebookController::CheckUserLikeFanpage(std::function<void(bool)> onComplete) {
    if (onComplete) GetWorld().Post([onComplete] { onComplete(false); });
}
engine::Routine FacebookController::ShareScreenshotRoutine(std::string, Action, Action) { co_return; }

}  // namespace game
