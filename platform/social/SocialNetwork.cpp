/*
 * Plays a social network in memory: JSON user profiles, access tokens, Graph-style queries and a
 * record of shared items. Settings fill the user list, IssueToken ties a token to a user id, and
 * VerifyAccessToken later joins that token with the user's current profile. One mutex guards this
 * state; results are handed out as copies, so callers can use them after the lock is released.
 */
#include "platform/social/SocialNetwork.h"

#include <fstream>
#include <map>

#include "platform/sandbox/Sandbox.h"

namespace platform::social {

using nlohmann::ordered_json;

// The built-in user is also the login user, so a network made without settings can still log
// somebody in.
SocialNetwork::SocialNetwork() {
    AddUser(ordered_json{{"id", "100000000000001"}, {"name", "Sandbox Player"}, {"email", "player@sandbox.invalid"}});
    loginUser = "100000000000001";
}

// Runs the default constructor first, so settings that are missing or of the wrong type leave the
// built-in values standing.
SocialNetwork::SocialNetwork(const nlohmann::json& settings) : SocialNetwork() {
    if (!settings.is_object()) return;
    if (settings.contains("appId") && settings["appId"].is_string()) appId = settings["appId"];
    if (settings.contains("users") && settings["users"].is_array()) {
        bool first = true;
        for (auto& u : settings["users"]) {
            if (!u.is_object() || !u.contains("id") || !u["id"].is_string()) continue;
            // The built-in user is dropped only once a usable entry turns up, and that entry
            // becomes the login user. With entries {name: x}, {id: 7}, {id: 8}, the first is
            // skipped, 7 and 8 are kept and 7 logs in. If no entry has a text id, the built-in
            // user stays.
            if (first) {
                users.clear();
                loginUser = u["id"];
                first = false;
            }
            AddUser(ordered_json(u));
        }
    }
    // Must come after the users, as it overrides the first entry's claim to the login. The id is
    // not checked against the list.
    if (settings.contains("loginAs") && settings["loginAs"].is_string()) loginUser = settings["loginAs"];
}

std::shared_ptr<SocialNetwork> SocialNetwork::FromFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    // A file that can't be opened is no error: the built-in user is used and `error` stays as it
    // was.
    if (!in) return std::make_shared<SocialNetwork>();
    // The last argument turns parse exceptions off. Broken JSON then yields a discarded value,
    // which fails the object test below just like a valid array or number.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        if (error) *error = "Social sandbox: " + path + " is not a JSON object; the built-in user is used";
        return std::make_shared<SocialNetwork>();
    }
    return std::make_shared<SocialNetwork>(j);
}

std::string SocialNetwork::AppId() const {
    std::lock_guard lock(mutex);
    return appId;
}

void SocialNetwork::SetLoginUser(const std::string& userId) {
    std::lock_guard lock(mutex);
    loginUser = userId;
}

std::string SocialNetwork::LoginUser() const {
    std::lock_guard lock(mutex);
    return loginUser;
}

void SocialNetwork::AddUser(ordered_json profile) {
    std::lock_guard lock(mutex);
    std::string id = profile.value("id", std::string());
    // Adding an id that exists replaces the whole profile and moves it to the end. Every profile
    // needs a text "id", because the lookups read that member without checking for it.
    std::erase_if(users, [&](const ordered_json& u) { return u["id"] == id; });
    users.push_back(std::move(profile));
}

// Takes no lock itself: the caller holds the mutex and must finish with the pointer before
// releasing it, since AddUser can move or erase profiles.
const ordered_json* SocialNetwork::FindUser(const std::string& id) const {
    for (auto& u : users)
        if (u["id"] == id) return &u;
    return nullptr;
}

std::optional<ordered_json> SocialNetwork::Profile(const std::string& userId) const {
    std::lock_guard lock(mutex);
    if (auto* u = FindUser(userId)) return *u;
    return std::nullopt;
}

std::string SocialNetwork::IssueToken(const std::string& userId, const std::vector<std::string>& permissions) {
    // 24 random bytes make 48 hex digits, so a token has 51 characters. The user id is not checked
    // here; VerifyAccessToken refuses the token for as long as no such user exists.
    std::string token = "EAA" + sandbox::RandomHex(24);
    std::lock_guard lock(mutex);
    tokens[token] = Token{userId, permissions};
    return token;
}

std::optional<SocialIdentity> SocialNetwork::VerifyAccessToken(const std::string& token) const {
    std::lock_guard lock(mutex);
    auto it = tokens.find(token);
    if (it == tokens.end()) return std::nullopt;
    // The profile is read at each check, so a name or email changed after the token was issued
    // shows up, while the permissions are those given at issue.
    const ordered_json* u = FindUser(it->second.userId);
    if (!u) return std::nullopt;
    SocialIdentity id;
    id.userId = it->second.userId;
    id.name = u->value("name", std::string());
    id.email = u->value("email", std::string());
    id.appId = appId;
    id.permissions = it->second.permissions;
    return id;
}

void SocialNetwork::RevokeToken(const std::string& token) {
    std::lock_guard lock(mutex);
    tokens.erase(token);
}

// Keeps empty pieces and returns at least one: "a,,b" gives "a", "", "b", and an empty string
// gives one empty piece.
static std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t e = s.find(sep, start);
        // For the last piece e is npos, so the count is huge and substr cuts it at the end of the
        // string.
        out.push_back(s.substr(start, e - start));
        if (e == std::string::npos) break;
        start = e + 1;
    }
    return out;
}

// Answers "me" or a user id, optionally followed by "friends", "likes" or "likes/<id>". `error`
// must not be null, as it is written without a check on each failure.
std::optional<ordered_json> SocialNetwork::GraphGet(const std::string& userId, const std::string& query,
                                                    std::string* error) const {
    std::lock_guard lock(mutex);
    std::string q = query;
    while (!q.empty() && q.front() == '/') q.erase(q.begin());
    // Without a '?' the find gives npos and the whole text is the path. "/me?fields=id,email"
    // becomes path "me" with fields id and email; other parameters are ignored.
    std::string path = q.substr(0, q.find('?'));
    std::vector<std::string> fields;
    if (size_t qm = q.find('?'); qm != std::string::npos)
        for (auto& param : Split(q.substr(qm + 1), '&'))
            if (param.compare(0, 7, "fields=") == 0)
                for (auto& f : Split(param.substr(7), ','))
                    if (!f.empty()) fields.push_back(f);
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::vector<std::string> seg = Split(path, '/');
    // Split never returns an empty list, so an empty path arrives here as one empty segment.
    if (seg.empty() || seg[0].empty()) {
        *error = "Unsupported get request.";
        return std::nullopt;
    }
    std::string who = seg[0] == "me" ? userId : seg[0];
    const ordered_json* u = FindUser(who);
    if (!u) {
        *error = "Unsupported get request. Object with ID '" + seg[0] + "' does not exist.";
        return std::nullopt;
    }
    if (seg.size() == 1) {
        ordered_json out = ordered_json::object();
        if (fields.empty()) fields = {"id", "name"};
        // The id goes in first and whether asked for or not. Fields the profile lacks are left out
        // without an error, and friends and likes are served only by their own paths.
        out["id"] = (*u)["id"];
        for (auto& f : fields)
            if (f != "id" && u->contains(f) && f != "friends" && f != "likes") out[f] = (*u)[f];
        return out;
    }
    auto list = [&](const char* member) {
        ordered_json data = ordered_json::array();
        if (u->contains(member) && (*u)[member].is_array())
            for (auto& id : (*u)[member]) {
                // The test also protects the FindUser call below, where converting JSON that is
                // not text to a string would throw. An id without a profile still gets a row, just
                // without a name.
                if (!id.is_string()) continue;
                ordered_json row{{"id", id}};
                if (const ordered_json* other = FindUser(id)) row["name"] = other->value("name", std::string());
                data.push_back(row);
            }
        return data;
    };
    if (seg[1] == "friends" && seg.size() == 2) {
        ordered_json data = list("friends");
        return ordered_json{{"data", data}, {"summary", {{"total_count", data.size()}}}};
    }
    if (seg[1] == "likes" && seg.size() <= 3) {
        ordered_json data = list("likes");
        if (seg.size() == 3) {
            // "me/likes/42" narrows the list to that id. When it isn't liked, the answer is an
            // empty data array, not an error.
            ordered_json only = ordered_json::array();
            for (auto& row : data)
                if (row["id"] == seg[2]) only.push_back(row);
            data = only;
        }
        return ordered_json{{"data", data}};
    }
    *error = "Unsupported get request.";
    return std::nullopt;
}

std::string SocialNetwork::Record(SharedItem item) {
    std::lock_guard lock(mutex);
    // Replaces whatever id the caller set. The counter is shared by all users, so with nextItem at
    // 3 an item of user 7 becomes "7_3" and the next item of anyone ends in 4.
    item.id = item.userId + "_" + std::to_string(nextItem++);
    shared.push_back(item);
    return item.id;
}

std::vector<SharedItem> SocialNetwork::Shared() const {
    std::lock_guard lock(mutex);
    return shared;
}

// An unknown user and a profile without a friends array both give an empty list. The ids are
// returned as written, whether or not they have a profile here.
std::vector<std::string> SocialNetwork::Friends(const std::string& userId) const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    if (const ordered_json* u = FindUser(userId); u && u->contains("friends") && (*u)["friends"].is_array())
        for (auto& f : (*u)["friends"])
            if (f.is_string()) out.push_back(f);
    return out;
}

}  // namespace platform::social
