/*
 * Plays the sign-in flow of one world against a GoogleAccounts object. Both sign-in calls go
 * through Start, which fixes the scripted outcome and configuration at once and leaves the
 * decision to a delayed answer. A success there issues the requested credentials and sets
 * signedInUser, which later silent sign-ins, SignOut and Disconnect depend on.
 */
#include "platform/google/GoogleSignIn.h"

#include "engine/World.h"
#include "engine/Resources.h"

namespace platform::google {

using sandbox::Outcome;

GoogleSignIn::GoogleSignIn(engine::World& w) : world(w) {}

std::shared_ptr<GoogleAccounts> GoogleSignIn::Accounts() {
    // Built on first use, so UseAccounts beforehand keeps the settings file from being read.
    if (!accounts) {
        std::string error;
        auto file = world.GetResources().ContentFile("sandbox/google.json");
        accounts = file ? GoogleAccounts::FromFile(*file, &error) : std::make_shared<GoogleAccounts>();
        if (!error.empty()) world.GetLog().Error(error);
    }
    return accounts;
}

void GoogleSignIn::UseAccounts(std::shared_ptr<GoogleAccounts> a) { accounts = std::move(a); }

void GoogleSignIn::SignIn(Callback callback) { Start(false, std::move(callback)); }
void GoogleSignIn::SignInSilently(Callback callback) { Start(true, std::move(callback)); }

void GoogleSignIn::Start(bool silent, Callback callback) {
    Outcome o = script.Take(silent ? "SignInSilently" : "SignIn");
    // A dropped request takes its script entry but never calls the callback.
    if (o.kind == Outcome::Kind::Drop) return;
    // Copied now, so a SetConfiguration made before the answer affects only later requests.
    std::optional<GoogleSignInConfiguration> cfg = config;
    sandbox::Answer(world, latencySeconds, [this, o, silent, cfg, callback] {
        GoogleSignInResult r;
        auto acc = Accounts();
        // Tested before the scripted outcome: a request for a token without a client id gives
        // DeveloperError even when Cancel was scripted.
        if (!cfg || ((cfg->requestIdToken || cfg->requestAuthCode) && cfg->webClientId.empty())) {
            r.error = "DeveloperError";
        } else if (o.kind == Outcome::Kind::Cancel) {
            r.status = SignInStatus::Canceled;
            r.error = "Canceled";
        } else if (o.kind == Outcome::Kind::Fail) {
            r.error = o.error.empty() ? "InternalError" : o.error;
        } else if (silent && signedInUser.empty()) {
            // signedInUser is read when the answer runs, so a SignOut made while waiting leads
            // here. The status keeps its default, Faulted.
            r.error = "SignInRequired";
        } else {
            std::string userId = silent ? signedInUser : acc->SignInAccount();
            auto account = acc->Find(userId);
            if (!account) {
                r.error = "InvalidAccount";
            } else {
                // The email is filled in when either the email or an id token was requested.
                GoogleSignInUser u{account->userId, cfg->requestEmail || cfg->requestIdToken ? account->email : "",
                                   account->displayName, account->givenName, account->familyName, account->imageUrl,
                                   "", ""};
                if (cfg->requestIdToken) u.idToken = acc->IssueIdToken(userId, cfg->webClientId);
                if (cfg->requestAuthCode) u.authCode = acc->IssueServerAuthCode(userId, cfg->webClientId);
                signedInUser = userId;
                r.status = SignInStatus::Succeeded;
                r.user = u;
            }
        }
        if (callback) callback(r);
    });
}

// Issued codes and tokens stay valid here; Disconnect revokes them, and must do so before the user
// id is cleared.
void GoogleSignIn::SignOut() { signedInUser.clear(); }

void GoogleSignIn::Disconnect() {
    if (!signedInUser.empty()) Accounts()->RevokeAll(signedInUser);
    signedInUser.clear();
}

}  // namespace platform::google
