/*
 * Drives the Google sign-in plug-in: each sign-in sets the request flags, hands the configuration
 * over with Install and only then calls SignIn, whose reply ends in Finish. Login and
 * LoginSilently bring their own callbacks and also store them; OnSignInSilently, OnGamesSignIn and
 * OnAuthenticationFinished answer the stored pair. Progress is kept as short texts in messages.
 */
#include "game/backend/GoogleLoginController.h"

#include "engine/Engine.h"

namespace game {

namespace google = platform::google;

google::GoogleSignIn& GoogleLoginController::Plugin() const { return GetWorld().Service<google::GoogleSignIn>(); }

void GoogleLoginController::Awake() {
    configuration.webClientId = webClientId;
    configuration.requestIdToken = true;
}

void GoogleLoginController::Install() {
    google::GoogleSignInConfiguration c;
    // The configuration's id wins; the component's own field steps in only when that is empty.
    // Awake copies the field over, so changing webClientId alone afterwards has no effect here
    // while the copy is not empty.
    c.webClientId = configuration.webClientId.empty() ? webClientId : configuration.webClientId;
    c.useGameSignIn = configuration.useGameSignIn;
    c.requestIdToken = configuration.requestIdToken;
    c.requestAuthCode = configuration.requestAuthCode;
    Plugin().SetConfiguration(c);
}

void GoogleLoginController::Login(Complete onComplete, Fail onFail) {
    // Copied here before the parameters are moved into SignIn below; the other order could store
    // emptied callbacks.
    onLoginComplete = onComplete;
    onLoginFail = onFail;
    configuration.useGameSignIn = false;
    configuration.requestIdToken = true;
    configuration.requestAuthCode = true;
    Install();
    SignIn(false, std::move(onComplete), std::move(onFail));
}

void GoogleLoginController::LoginSilently(Complete onComplete, Fail onFail) {
    onLoginComplete = onComplete;
    onLoginFail = onFail;
    configuration.useGameSignIn = false;
    configuration.requestIdToken = true;
    configuration.requestAuthCode = true;
    Install();
    SignIn(true, std::move(onComplete), std::move(onFail));
}

void GoogleLoginController::OnSignInSilently() {
    configuration.useGameSignIn = false;
    configuration.requestIdToken = true;
    configuration.requestAuthCode = true;
    Install();
    SignIn(true, onLoginComplete, onLoginFail);
}

void GoogleLoginController::OnGamesSignIn() {
    configuration.useGameSignIn = true;
    configuration.requestIdToken = false;
    Install();
    SignIn(false, onLoginComplete, onLoginFail);
}

void GoogleLoginController::SignIn(bool silently, Complete onComplete, Fail onFail) {
    AddStatusText(silently ? "Calling SignIn Silently" : "Calling SignIn");
    engine::Ref<GoogleLoginController> self(this);
    // The closure holds its own copies of the callbacks, so a later Login that replaces the stored
    // pair does not redirect the answer of this one.
    auto done = [self, onComplete, onFail](const google::GoogleSignInResult& r) {
        if (!self) return;
        SignInResult result;
        result.cancelled = r.IsCanceled();
        // A reply that is neither cancelled nor carries a user counts as faulted, so a result that
        // passes Finish as a success has had its user fields filled.
        result.faulted = r.IsFaulted() || (!r.IsCanceled() && !r.user);
        result.error = r.error;
        if (r.user) {
            result.userId = r.user->userId;
            result.displayName = r.user->displayName;
            result.serverAuthCode = r.user->authCode;
        }
        self->Finish(result, onComplete, onFail);
    };
    if (silently) Plugin().SignInSilently(done);
    else Plugin().SignIn(done);
}

void GoogleLoginController::OnAuthenticationFinished(const SignInResult& result) {
    Finish(result, onLoginComplete, onLoginFail);
}

void GoogleLoginController::Finish(const SignInResult& result, const Complete& onComplete, const Fail& onFail) {
    if (result.faulted || result.cancelled) {
        // When both flags are set the status text says cancelled; onFail gets no reason either
        // way.
        AddStatusText(result.cancelled ? "Canceled" : "Got Error: " + result.error);
        if (onFail) onFail();
        return;
    }
    AddStatusText("Welcome: " + result.displayName + "!");
    if (onComplete) onComplete(result);
}

void GoogleLoginController::OnSignOut() {
    AddStatusText("Calling SignOut");
    Plugin().SignOut();
}

void GoogleLoginController::OnDisconnect() {
    AddStatusText("Calling Disconnect");
    Plugin().Disconnect();
}

void GoogleLoginController::AddStatusText(const std::string& text) {
    // Dropping the oldest text first keeps the list at five: a sixth message pushes out the first.
    if (messages.size() >= 5) messages.erase(messages.begin());
    messages.push_back(text);
}

}  // namespace game
