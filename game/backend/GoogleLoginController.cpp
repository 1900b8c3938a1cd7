#include "game/backend/GoogleLoginController.h"

namespace game {

void GoogleLoginController::Awake() {
    configuration.webClientId = webClientId;
    configuration.requestIdToken = true;
}

void GoogleLoginController::Login(std::function<void(const SignInResult&)> onComplete, std::function<void()> onFail) {
    onLoginComplete = std::move(onComplete);
    onLoginFail = std::move(onFail);
    SignIn(false);
}

void GoogleLoginController::LoginSilently(std::function<void(const SignInResult&)> onComplete,
                                          std::function<void()> onFail) {
    onLoginComplete = std::move(onComplete);
    onLoginFail = std::move(onFail);
    SignIn(true);
}

void GoogleLoginController::SignIn(bool) {
    SignInResult r;
    r.faulted = true;
    r.error = "no Google sign-in on this build";
    engine::Ref<GoogleLoginController> self(this);
    GetWorld().Post([self, r] {
        if (self) self->OnAuthenticationFinished(r);
    });
}

void GoogleLoginController::OnAuthenticationFinished(const SignInResult& result) {
    // One outcome per sign-in: the stored pair is taken before it runs.
    auto complete = std::move(onLoginComplete);
    auto fail = std::move(onLoginFail);
    onLoginComplete = nullptr;
    onLoginFail = nullptr;
    if (result.faulted || result.cancelled) {
        AddStatusText(result.cancelled ? "Canceled" : "Got Error: " + result.error);
        if (fail) fail();
        return;
    }
    AddStatusText("Welcome: " + result.displayName + "!");
    if (complete) complete(result);
}

void GoogleLoginController::OnSignInSilently() { SignIn(true); }

void GoogleLoginController::OnGamesSignIn() { SignIn(false); }

void GoogleLoginController::OnSignOut() {}

void GoogleLoginController::OnDisconnect() {}

void GoogleLoginController::AddStatusText(const std::string& text) {
    if (messages.size() >= 5) messages.erase(messages.begin());
    messages.push_back(text);
}

}  // namespace game
