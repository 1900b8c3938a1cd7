/*
 * Keeps a list of sandbox accounts and issues random codes and tokens that can later be turned
 * back into an identity. Issuing stores a Grant (user and client id) under the random string;
 * verifying looks the string up and passes the grant to Identity, which checks the client and the
 * account as they are at that moment. One mutex guards the accounts, settings and both grant maps
 * once the object is built.
 */
#include "platform/google/GoogleAccounts.h"

#include <fstream>

#include "platform/sandbox/Sandbox.h"

namespace platform::google {

GoogleAccounts::GoogleAccounts() {
    accounts.push_back({"100000000000000000001", "player@sandbox.invalid", "Sandbox Player", "Sandbox", "Player", ""});
    signInAs = accounts[0].userId;
}

// Starts from the built-in account, which stays unless the settings list at least one usable
// account.
GoogleAccounts::GoogleAccounts(const nlohmann::json& s) : GoogleAccounts() {
    if (!s.is_object()) return;
    // A missing key and a value that is not a string both read as empty, so an account whose
    // userId is the number 7 is skipped below.
    auto text = [](const nlohmann::json& j, const char* k) {
        return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : std::string();
    };
    expectedWebClientId = text(s, "webClientId");
    if (s.contains("accounts") && s["accounts"].is_array()) {
        std::vector<GoogleAccount> list;
        for (auto& a : s["accounts"]) {
            if (!a.is_object() || text(a, "userId").empty()) continue;
            list.push_back({text(a, "userId"), text(a, "email"), text(a, "displayName"), text(a, "givenName"),
                            text(a, "familyName"), text(a, "imageUrl")});
        }
        if (!list.empty()) {
            accounts = list;
            signInAs = accounts[0].userId;
        }
    }
    // Not checked against the list: an id with no account is kept, and Find then returns nothing
    // for it.
    if (!text(s, "signInAs").empty()) signInAs = text(s, "signInAs");
}

std::shared_ptr<GoogleAccounts> GoogleAccounts::FromFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    // A file that cannot be opened is no error: the built-in account is used and *error is left
    // alone.
    if (!in) return std::make_shared<GoogleAccounts>();
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the object
    // test below just as an array would.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        if (error) *error = "Google sandbox: " + path + " is not a JSON object; the built-in account is used";
        return std::make_shared<GoogleAccounts>();
    }
    return std::make_shared<GoogleAccounts>(j);
}

void GoogleAccounts::AddAccount(GoogleAccount account) {
    std::lock_guard lock(mutex);
    // An account with the same userId is replaced, and the new one goes to the end of the list.
    std::erase_if(accounts, [&](const GoogleAccount& a) { return a.userId == account.userId; });
    accounts.push_back(std::move(account));
}

std::optional<GoogleAccount> GoogleAccounts::Find(const std::string& userId) const {
    std::lock_guard lock(mutex);
    for (auto& a : accounts)
        if (a.userId == userId) return a;
    return std::nullopt;
}

void GoogleAccounts::SetSignInAccount(const std::string& userId) {
    std::lock_guard lock(mutex);
    signInAs = userId;
}

std::string GoogleAccounts::SignInAccount() const {
    std::lock_guard lock(mutex);
    return signInAs;
}

void GoogleAccounts::SetExpectedWebClientId(const std::string& id) {
    std::lock_guard lock(mutex);
    expectedWebClientId = id;
}

std::string GoogleAccounts::IssueServerAuthCode(const std::string& userId, const std::string& webClientId) {
    std::string code = "4/" + sandbox::RandomHex(24);
    std::lock_guard lock(mutex);
    // The user id is not checked here; a grant for an unknown user is refused when it is verified.
    codes[code] = Grant{userId, webClientId};
    return code;
}

std::string GoogleAccounts::IssueIdToken(const std::string& userId, const std::string& webClientId) {
    std::string token = "eyJ" + sandbox::RandomHex(32);
    std::lock_guard lock(mutex);
    idTokens[token] = Grant{userId, webClientId};
    return token;
}

// The caller must already hold the mutex, which is not recursive; locking here would deadlock both
// Verify methods.
std::optional<GoogleIdentity> GoogleAccounts::Identity(const Grant& g) const {
    if (!expectedWebClientId.empty() && g.webClientId != expectedWebClientId) return std::nullopt;
    for (auto& a : accounts)
        if (a.userId == g.userId) return GoogleIdentity{a.userId, a.email, a.displayName, g.webClientId};
    return std::nullopt;
}

std::optional<GoogleIdentity> GoogleAccounts::VerifyServerAuthCode(const std::string& code) {
    std::lock_guard lock(mutex);
    auto it = codes.find(code);
    if (it == codes.end()) return std::nullopt;
    // The grant is copied before the erase destroys it. Erasing comes before the checks, so a code
    // refused for the wrong client is spent too.
    Grant g = it->second;
    codes.erase(it);
    return Identity(g);
}

std::optional<GoogleIdentity> GoogleAccounts::VerifyIdToken(const std::string& idToken) const {
    std::lock_guard lock(mutex);
    auto it = idTokens.find(idToken);
    if (it == idTokens.end()) return std::nullopt;
    // The token stays in the map, so it can be checked repeatedly until RevokeAll removes it.
    return Identity(it->second);
}

void GoogleAccounts::RevokeAll(const std::string& userId) {
    std::lock_guard lock(mutex);
    std::erase_if(codes, [&](const auto& e) { return e.second.userId == userId; });
    std::erase_if(idTokens, [&](const auto& e) { return e.second.userId == userId; });
}

}  // namespace platform::google
