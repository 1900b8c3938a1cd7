#pragma once
// The social-network SDK of one world (`world.Service<platform::social::SocialSdk>()`), as a
// sandbox: it behaves like the SDK in its test mode against a SocialNetwork (by default one
// made from content/sandbox/social.json, or the built-in user). Every answer comes on the
// world's thread in a later frame; tests script any call to succeed, cancel, fail or never
// answer through Script() with the operation names "Init", "LogIn", "GraphGet", "GraphPost",
// "ShareLink", "FeedShare", "AppRequest" and "AppInvite".
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"
#include "platform/sandbox/Sandbox.h"
#include "platform/social/SocialNetwork.h"

namespace engine {
class World;
}

namespace platform::social {

struct AccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;
};

struct LoginResult {
    std::optional<AccessToken> accessToken;
    bool cancelled = false;
    std::string error;
    std::string rawResult;
};

// Graph requests, shares, app requests and invites all answer with this shape.
struct GraphResult {
    std::string error;
    bool cancelled = false;
    nlohmann::ordered_json resultDictionary = nlohmann::ordered_json::object();
    std::string rawResult;
    std::string postId;                // shares
    std::string requestId;             // app requests
    std::vector<std::string> to;       // app requests
};
using ShareResult = GraphResult;
using AppRequestResult = GraphResult;
using AppInviteResult = GraphResult;

class SocialSdk {
public:
    explicit SocialSdk(engine::World& world);

    // The network this world's SDK talks to; share one between worlds and the backend.
    std::shared_ptr<SocialNetwork> Network();
    void UseNetwork(std::shared_ptr<SocialNetwork> network);

    // Initialisation; `onHideUnity` hears false while an SDK screen covers the game, true after.
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity = {});
    bool IsInitialized() const { return initialized; }
    void ActivateApp();
    int ActivationCount() const { return activations; }
    std::string AppId();

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> callback);
    bool IsLoggedIn() const { return current.has_value(); }
    std::optional<AccessToken> CurrentAccessToken() const { return current; }
    void LogOut();

    void GraphGet(const std::string& query, std::function<void(const GraphResult&)> callback);
    // "me/photos" takes a form with the binary part "image" and the field "name".
    void GraphPost(const std::string& query, const engine::web::WebForm& form,
                   std::function<void(const GraphResult&)> callback);

    void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                   const std::string& contentDescription, const std::string& photoUrl,
                   std::function<void(const ShareResult&)> callback);
    void FeedShare(const std::string& toId, const std::string& link, const std::string& linkName,
                   const std::string& linkCaption, const std::string& linkDescription, const std::string& picture,
                   const std::string& mediaSource, std::function<void(const ShareResult&)> callback);
    // `to` empty: the player picks among friends (the sandbox picks them all).
    void AppRequest(const std::string& message, const std::vector<std::string>& to,
                    const std::vector<std::string>& filters, const std::vector<std::string>& excludeIds,
                    std::optional<int> maxRecipients, const std::string& data, const std::string& title,
                    std::function<void(const AppRequestResult&)> callback);
    void AppInvite(const std::string& appLinkUrl, const std::string& previewImageUrl,
                   std::function<void(const AppInviteResult&)> callback);

    // Sandbox controls.
    sandbox::OutcomeScript& Script() { return script; }
    double latencySeconds = 0;
    bool coverGameDuringDialogs = true;  // login and dialogs call the hide callback
    bool sharesReturnPostId = true;

private:
    template <class R>
    void Dialog(const std::string& op, std::function<void(const R&)> cb, std::function<void(R&)> succeed);
    bool CheckReady(std::string* error) const;

    engine::World& world;
    std::shared_ptr<SocialNetwork> network;
    sandbox::OutcomeScript script;
    std::function<void(bool)> onHide;
    bool initialized = false;
    int activations = 0;
    std::optional<AccessToken> current;
};

}  // namespace platform::social
