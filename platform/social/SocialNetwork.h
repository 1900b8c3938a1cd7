#pragma once
// The social network's side of the sandbox: its users and profiles, the access tokens it has
// issued, and what players shared. One network may serve several worlds and the backend, which
// verifies tokens here, so a made-up token never signs anyone in. Thread-safe.
//
// Settings (JSON, e.g. content/sandbox/social.json):
//   {"appId": "...", "loginAs": "<user id>",
//    "users": [{"id": "...", "name": "...", "email": "...", "location": {...},
//               "friends": ["<user id>", ...], "likes": ["<page id>", ...]}]}
// Any other member of a user is part of its profile and answers graph queries for it.
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform::social {

// Who a verified access token belongs to.
struct SocialIdentity {
    std::string userId;
    std::string name;
    std::string email;
    std::string appId;
    std::vector<std::string> permissions;
};

// Something a player put on the network (link share, feed share, photo, app request, invite).
struct SharedItem {
    std::string kind;  // "link", "feed", "photo", "apprequest", "appinvite"
    std::string userId;
    std::string id;
    nlohmann::ordered_json fields;
};

class SocialNetwork {
public:
    SocialNetwork();  // one sandbox user, "Sandbox Player"
    explicit SocialNetwork(const nlohmann::json& settings);
    // From a settings file; the built-in user when the file is missing (a malformed one is an
    // error in `error` and gives the built-in user too).
    static std::shared_ptr<SocialNetwork> FromFile(const std::string& path, std::string* error = nullptr);

    std::string AppId() const;
    void SetLoginUser(const std::string& userId);
    std::string LoginUser() const;
    // Adds or replaces a user; `profile` must hold "id".
    void AddUser(nlohmann::ordered_json profile);
    std::optional<nlohmann::ordered_json> Profile(const std::string& userId) const;

    // Token handling.
    std::string IssueToken(const std::string& userId, const std::vector<std::string>& permissions);
    std::optional<SocialIdentity> VerifyAccessToken(const std::string& token) const;
    void RevokeToken(const std::string& token);

    // A graph GET for the user: "/me?fields=id,name", "/me/friends", "/me/likes/<page>",
    // "/<user id>". The result object, or none with the error text.
    std::optional<nlohmann::ordered_json> GraphGet(const std::string& userId, const std::string& query,
                                                   std::string* error) const;

    std::string Record(SharedItem item);  // returns the new item's id
    std::vector<SharedItem> Shared() const;
    std::vector<std::string> Friends(const std::string& userId) const;

private:
    struct Token {
        std::string userId;
        std::vector<std::string> permissions;
    };
    const nlohmann::ordered_json* FindUser(const std::string& id) const;

    mutable std::mutex mutex;
    std::string appId = "sandbox-app";
    std::string loginUser;
    std::vector<nlohmann::ordered_json> users;
    std::map<std::string, Token> tokens;
    std::vector<SharedItem> shared;
    int nextItem = 1;
};

}  // namespace platform::social
