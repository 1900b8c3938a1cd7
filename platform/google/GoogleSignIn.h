#pragma once
// The Google-style sign-in plug-in of one world (`world.Service<platform::google::GoogleSignIn>()`)
// as a sandbox against GoogleAccounts (by default made from content/sandbox/google.json, or the
// built-in account). Answers come on the world's thread in a later frame. Script() operation
// names: "SignIn", "SignInSilently" (Cancel or Fail with a status text such as "NetworkError").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/google/GoogleAccounts.h"
#include "platform/sandbox/Sandbox.h"

namespace engine {
class World;
}

namespace platform::google {

struct GoogleSignInConfiguration {
    std::string webClientId;
    bool requestIdToken = false;
    bool requestAuthCode = false;
    bool forceTokenRefresh = false;
    bool requestEmail = false;
    bool useGameSignIn = false;
    bool hidePopups = false;
    std::string accountName;
    std::vector<std::string> additionalScopes;
};

struct GoogleSignInUser {
    std::string userId;
    std::string email;
    std::string displayName;
    std::string givenName;
    std::string familyName;
    std::string imageUrl;
    std::string idToken;   // when asked for
    std::string authCode;  // the server auth code, when asked for
};

enum class SignInStatus { Succeeded, Canceled, Faulted };

struct GoogleSignInResult {
    SignInStatus status = SignInStatus::Faulted;
    std::optional<GoogleSignInUser> user;
    std::string error;  // for Faulted: "DeveloperError", "SignInRequired", "NetworkError", ...
    bool IsFaulted() const { return status == SignInStatus::Faulted; }
    bool IsCanceled() const { return status == SignInStatus::Canceled; }
};

class GoogleSignIn {
public:
    explicit GoogleSignIn(engine::World& world);

    std::shared_ptr<GoogleAccounts> Accounts();
    void UseAccounts(std::shared_ptr<GoogleAccounts> accounts);

    void SetConfiguration(const GoogleSignInConfiguration& configuration) { config = configuration; }
    const std::optional<GoogleSignInConfiguration>& Configuration() const { return config; }

    using Callback = std::function<void(const GoogleSignInResult&)>;
    void SignIn(Callback callback);
    // Without any screen: works only for an account that signed in here and did not sign out.
    void SignInSilently(Callback callback);
    void SignOut();
    // Signs out and revokes what was granted.
    void Disconnect();
    bool IsSignedIn() const { return !signedInUser.empty(); }

    sandbox::OutcomeScript& Script() { return script; }
    double latencySeconds = 0;

private:
    void Start(bool silent, Callback callback);

    engine::World& world;
    std::shared_ptr<GoogleAccounts> accounts;
    std::optional<GoogleSignInConfiguration> config;
    sandbox::OutcomeScript script;
    std::string signedInUser;
};

}  // namespace platform::google
