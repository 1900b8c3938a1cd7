#pragma once
// Signs the player in with a Google account through the Google-style sign-in plug-in and hands
// the finished sign-in, which carries a server auth code, to the backend gateway.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/foundation/Singleton.h"
#include "platform/google/GoogleSignIn.h"

namespace game {

class GoogleLoginController : public Singleton<GoogleLoginController> {
    VEX_COMPONENT(GoogleLoginController, Singleton<GoogleLoginController>)

public:
    // A finished sign-in: a signed-in user with a server auth code, or cancelled, or failed.
    struct SignInResult {
        bool cancelled = false;
        bool faulted = false;
        std::string error;
        std::string userId;
        std::string displayName;
        std::string serverAuthCode;
    };
    // The plug-in's sign-in configuration.
    struct Configuration {
        std::string webClientId;
        bool useGameSignIn = false;
        bool requestIdToken = true;
        bool requestAuthCode = false;
    };

    static void RegisterOps(engine::OpRegistrar<GoogleLoginController>&) {}
    void Awake() override;

    void Login(std::function<void(const SignInResult&)> onComplete, std::function<void()> onFail);
    void LoginSilently(std::function<void(const SignInResult&)> onComplete, std::function<void()> onFail);
    void OnAuthenticationFinished(const SignInResult& result);
    void OnSignInSilently();
    void OnGamesSignIn();
    void OnSignOut();
    void OnDisconnect();
    void AddStatusText(const std::string& text);

    std::function<void(const SignInResult&)> onLoginComplete;
    std::function<void()> onLoginFail;
    std::string webClientId = "YOUR_WEB_CLIENT_ID.apps.googleusercontent.com";
    Configuration configuration;
    std::vector<std::string> messages;

private:
    using Complete = std::function<void(const SignInResult&)>;
    using Fail = std::function<void()>;
    platform::google::GoogleSignIn& Plugin() const;
    void Install();
    // Each sign-in answers the callbacks it was started with, once.
    void SignIn(bool silently, Complete onComplete, Fail onFail);
    void Finish(const SignInResult& result, const Complete& onComplete, const Fail& onFail);
};

}  // namespace game
