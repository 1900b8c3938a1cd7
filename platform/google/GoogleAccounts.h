#pragma once
// Google's side of the sign-in sandbox: the accounts on the device, and the server auth codes
// and id tokens issued to them. The backend exchanges a code or checks a token here, so a
// made-up one signs nobody in. A server auth code is good for one exchange, as with Google.
// Thread-safe; one object may serve several worlds and the backend.
//
// Settings (JSON, e.g. content/sandbox/google.json):
//   {"webClientId": "<expected client id, empty: any>", "signInAs": "<user id>",
//    "accounts": [{"userId": "...", "email": "...", "displayName": "...", "givenName": "...",
//                  "familyName": "...", "imageUrl": "..."}]}
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform::google {

struct GoogleAccount {
    std::string userId;
    std::string email;
    std::string displayName;
    std::string givenName;
    std::string familyName;
    std::string imageUrl;
};

// Who a verified code or token belongs to.
struct GoogleIdentity {
    std::string userId;
    std::string email;
    std::string displayName;
    std::string webClientId;
};

class GoogleAccounts {
public:
    GoogleAccounts();  // one account, "Sandbox Player"
    explicit GoogleAccounts(const nlohmann::json& settings);
    static std::shared_ptr<GoogleAccounts> FromFile(const std::string& path, std::string* error = nullptr);

    void AddAccount(GoogleAccount account);
    std::optional<GoogleAccount> Find(const std::string& userId) const;
    // The account an interactive sign-in picks.
    void SetSignInAccount(const std::string& userId);
    std::string SignInAccount() const;
    // The title's OAuth client; codes for another client are refused. Empty: any.
    void SetExpectedWebClientId(const std::string& id);

    std::string IssueServerAuthCode(const std::string& userId, const std::string& webClientId);
    std::string IssueIdToken(const std::string& userId, const std::string& webClientId);
    // Refused (none) when unknown, already exchanged, or revoked.
    std::optional<GoogleIdentity> VerifyServerAuthCode(const std::string& code);
    std::optional<GoogleIdentity> VerifyIdToken(const std::string& idToken) const;
    // Every code and token of the user stops working (a disconnect).
    void RevokeAll(const std::string& userId);

private:
    struct Grant {
        std::string userId;
        std::string webClientId;
    };
    std::optional<GoogleIdentity> Identity(const Grant& g) const;

    mutable std::mutex mutex;
    std::vector<GoogleAccount> accounts;
    std::string signInAs;
    std::string expectedWebClientId;
    std::map<std::string, Grant> codes;
    std::map<std::string, Grant> idTokens;
};

}  // namespace platform::google
