/*
 * Plays the part of a social SDK inside one world: a request takes its scripted outcome at once,
 * and its answer is built later, when sandbox::Answer runs it. Graph calls, shares, requests and
 * invites go through the Dialog template, which settles readiness, cancellation and failure before
 * a short success step fills in the result; login follows the same two-stage path with its own
 * result type. The success steps read the current token and the network at answer time, so a
 * logout or network swap in between changes what they see. Init has to succeed first, or these
 * calls answer with an error.
 */
#include "platform/social/SocialSdk.h"

#include "engine/World.h"
#include "engine/Resources.h"

namespace platform::social {

using nlohmann::ordered_json;
using sandbox::Outcome;

SocialSdk::SocialSdk(engine::World& w) : world(w) {}

// Built on first use and then kept, so UseNetwork has to come before the first call here if the
// settings file is not to be read.
std::shared_ptr<SocialNetwork> SocialSdk::Network() {
    if (!network) {
        std::string error;
        auto file = world.GetResources().ContentFile("sandbox/social.json");
        network = file ? SocialNetwork::FromFile(*file, &error) : std::make_shared<SocialNetwork>();
        if (!error.empty()) world.GetLog().Error(error);
    }
    return network;
}

// `current` is left as it is, so a token issued by the former network is next checked against the
// new one. Passing null makes the next Network() call build the default again.
void SocialSdk::UseNetwork(std::shared_ptr<SocialNetwork> n) { network = std::move(n); }

std::string SocialSdk::AppId() { return Network()->AppId(); }

// The hide callback is stored before the outcome is looked at, so even a dropped Init replaces it.
// onInitComplete also runs after a cancel or failure; IsInitialized() tells the cases apart. A
// later Init that does not succeed turns the flag off again.
void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    onHide = std::move(onHideUnity);
    Outcome o = script.Take("Init");
    if (o.kind == Outcome::Kind::Drop) return;
    // Called for its side effect: the settings are loaded now, so an error in them is logged
    // before the answer arrives.
    Network();
    sandbox::Answer(world, latencySeconds, [this, o, cb = std::move(onInitComplete)] {
        // Set before the callback, which may itself start a login that needs the flag.
        initialized = o.kind == Outcome::Kind::Succeed;
        if (cb) cb();
    });
}

// Calls made before a successful Init are not counted, nor made up for later.
void SocialSdk::ActivateApp() {
    if (initialized) ++activations;
}

bool SocialSdk::CheckReady(std::string* error) const {
    if (!initialized) {
        *error = "The SDK is not initialised";
        return false;
    }
    return true;
}

// `succeed` runs only when the SDK was ready and the outcome is neither cancel nor fail, and it
// may still set r.error itself. `cb` hears about all of these cases; a dropped outcome leaves it
// uncalled and the game uncovered.
template <class R>
void SocialSdk::Dialog(const std::string& op, std::function<void(const R&)> cb, std::function<void(R&)> succeed) {
    Outcome o = script.Take(op);
    if (o.kind == Outcome::Kind::Drop) return;
    std::string notReady;
    // Readiness is sampled at the call, not at the answer: a ShareLink made before Init completes
    // reports the error even if Init finishes during the latency.
    CheckReady(&notReady);
    bool covers = coverGameDuringDialogs && op != "GraphGet" && op != "GraphPost";
    auto finish = [this, o, notReady, covers, cb, succeed] {
        R r;
        if (!notReady.empty()) r.error = notReady;
        else if (o.kind == Outcome::Kind::Cancel) r.cancelled = true;
        else if (o.kind == Outcome::Kind::Fail) r.error = o.error.empty() ? "Sandbox failure" : o.error;
        else succeed(r);
        // Dumped after the success step so that it matches the dictionary; when nothing was filled
        // in, as after a cancel, it is "{}".
        r.rawResult = r.resultDictionary.dump();
        // The game is told it is visible again before the callback runs, so the callback can
        // resume play directly.
        if (covers && onHide) onHide(true);
        if (cb) cb(r);
    };
    // A dialog first covers the game (next frame), then answers.
    sandbox::Answer(world, 0, [this, covers, finish] {
        // `covers` was fixed at the call, so this false and the true in `finish` stay paired even
        // if coverGameDuringDialogs changes in between.
        if (covers && onHide) onHide(false);
        sandbox::Answer(world, latencySeconds, finish);
    });
}

void SocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(const LoginResult&)> callback) {
    Outcome o = script.Take("LogIn");
    if (o.kind == Outcome::Kind::Drop) return;
    bool ready = initialized;
    auto finish = [this, o, ready, permissions, callback] {
        LoginResult r;
        if (!ready) r.error = "The SDK is not initialised";
        else if (o.kind == Outcome::Kind::Cancel) r.cancelled = true;
        else if (o.kind == Outcome::Kind::Fail) r.error = o.error.empty() ? "Sandbox failure" : o.error;
        else {
            auto net = Network();
            std::string user = net->LoginUser();
            // Checked before a token is issued, so an unknown login user gives an error and leaves
            // `current` untouched.
            if (!net->Profile(user)) {
                r.error = "The sandbox has no user " + user;
            } else {
                AccessToken t{net->IssueToken(user, permissions), user, permissions};
                // Stored before the callbacks run, so IsLoggedIn() is already true inside them. A
                // cancelled or failed login keeps an earlier token.
                current = t;
                r.accessToken = t;
                r.rawResult = ordered_json{{"access_token", t.tokenString}, {"user_id", t.userId}}.dump();
            }
        }
        if (coverGameDuringDialogs && onHide) onHide(true);
        if (callback) callback(r);
    };
    sandbox::Answer(world, 0, [this, finish] {
        if (coverGameDuringDialogs && onHide) onHide(false);
        sandbox::Answer(world, latencySeconds, finish);
    });
}

// Acts at once and takes no scripted outcome. The token is revoked first because its string is
// lost once `current` is reset.
void SocialSdk::LogOut() {
    if (current) Network()->RevokeToken(current->tokenString);
    current.reset();
}

void SocialSdk::GraphGet(const std::string& query, std::function<void(const GraphResult&)> callback) {
    Dialog<GraphResult>("GraphGet", std::move(callback), [this, query](GraphResult& r) {
        // Holding a token is not enough: the network is asked too, since it may have been revoked
        // there while `current` still has it.
        if (!current || !Network()->VerifyAccessToken(current->tokenString)) {
            r.error = "An active access token must be used to query information about the current user.";
            return;
        }
        std::string error;
        if (auto res = Network()->GraphGet(current->userId, query, &error)) r.resultDictionary = *res;
        else r.error = error;
    });
}

void SocialSdk::GraphPost(const std::string& query, const engine::web::WebForm& form,
                          std::function<void(const GraphResult&)> callback) {
    Dialog<GraphResult>("GraphPost", std::move(callback), [this, query, form](GraphResult& r) {
        if (!current || !Network()->VerifyAccessToken(current->tokenString)) {
            r.error = "An active access token must be used to query information about the current user.";
            return;
        }
        // Leading slashes are dropped, so "/me/photos" and "me/photos" both match below, while
        // "me/photos/" does not.
        std::string path = query;
        while (!path.empty() && path.front() == '/') path.erase(path.begin());
        if (path != "me/photos") {
            r.error = "Unsupported post request.";
            return;
        }
        const auto* image = form.Find("image");
        // The part needs both a file name and data, so a plain text field called "image" is
        // refused.
        if (!image || image->fileName.empty() || image->data.empty()) {
            r.error = "(#324) Requires upload file";
            return;
        }
        const auto* name = form.Find("name");
        // Only the size of the picture is kept: a 2048-byte image is recorded as "bytes": 2048. A
        // missing name becomes an empty string.
        SharedItem item{"photo", current->userId, "",
                        ordered_json{{"fileName", image->fileName},
                                     {"bytes", image->data.size()},
                                     {"name", name ? name->data : ""}}};
        std::string id = Network()->Record(item);
        r.resultDictionary = ordered_json{{"id", id}, {"post_id", id}};
        r.postId = id;
    });
}

void SocialSdk::ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                          const std::string& contentDescription, const std::string& photoUrl,
                          std::function<void(const ShareResult&)> callback) {
    Dialog<ShareResult>("ShareLink", std::move(callback), [=, this](ShareResult& r) {
        // Sharing needs no login; without a token the item is recorded under an empty user id. The
        // item's own id stays empty here, and Record returns the new one.
        SharedItem item{"link", current ? current->userId : "", "",
                        ordered_json{{"contentURL", contentUrl},
                                     {"contentTitle", contentTitle},
                                     {"contentDescription", contentDescription},
                                     {"photoURL", photoUrl}}};
        std::string id = Network()->Record(item);
        // With the flag off the share is still recorded, but the result carries no post id and
        // rawResult is "{}".
        if (sharesReturnPostId) {
            r.postId = id;
            r.resultDictionary["postId"] = id;
        }
    });
}

void SocialSdk::FeedShare(const std::string& toId, const std::string& link, const std::string& linkName,
                          const std::string& linkCaption, const std::string& linkDescription,
                          const std::string& picture, const std::string& mediaSource,
                          std::function<void(const ShareResult&)> callback) {
    Dialog<ShareResult>("FeedShare", std::move(callback), [=, this](ShareResult& r) {
        SharedItem item{"feed", current ? current->userId : "", "",
                        ordered_json{{"toId", toId},
                                     {"link", link},
                                     {"linkName", linkName},
                                     {"linkCaption", linkCaption},
                                     {"linkDescription", linkDescription},
                                     {"picture", picture},
                                     {"mediaSource", mediaSource}}};
        std::string id = Network()->Record(item);
        if (sharesReturnPostId) {
            r.postId = id;
            r.resultDictionary["postId"] = id;
        }
    });
}

void SocialSdk::AppRequest(const std::string& message, const std::vector<std::string>& to,
                           const std::vector<std::string>& filters, const std::vector<std::string>& excludeIds,
                           std::optional<int> maxRecipients, const std::string& data, const std::string& title,
                           std::function<void(const AppRequestResult&)> callback) {
    Dialog<AppRequestResult>("AppRequest", std::move(callback), [=, this](AppRequestResult& r) {
        if (!current) {
            r.error = "An active access token must be used to send app requests.";
            return;
        }
        // Exclusions apply before the limit, so excluded ids use up no places: with `to` = {a, b,
        // c}, `excludeIds` = {a} and a limit of 1, the request goes to b.
        std::vector<std::string> recipients = to.empty() ? Network()->Friends(current->userId) : to;
        std::erase_if(recipients, [&](const std::string& id) {
            return std::find(excludeIds.begin(), excludeIds.end(), id) != excludeIds.end();
        });
        // No limit or a negative one keeps the whole list; 0 empties it, and the request is still
        // recorded.
        if (maxRecipients && *maxRecipients >= 0 && recipients.size() > size_t(*maxRecipients))
            recipients.resize(size_t(*maxRecipients));
        SharedItem item{"apprequest", current->userId, "",
                        ordered_json{{"message", message},
                                     {"to", recipients},
                                     {"filters", filters},
                                     {"data", data},
                                     {"title", title}}};
        std::string id = Network()->Record(item);
        r.requestId = id;
        r.to = recipients;
        r.resultDictionary = ordered_json{{"request", id}, {"to", recipients}};
    });
}

void SocialSdk::AppInvite(const std::string& appLinkUrl, const std::string& previewImageUrl,
                          std::function<void(const AppInviteResult&)> callback) {
    Dialog<AppInviteResult>("AppInvite", std::move(callback), [=, this](AppInviteResult& r) {
        SharedItem item{"appinvite", current ? current->userId : "", "",
                        ordered_json{{"appLinkUrl", appLinkUrl}, {"previewImageUrl", previewImageUrl}}};
        // The new id is not passed on; the caller learns only that the invite completed.
        Network()->Record(item);
        r.resultDictionary = ordered_json{{"didComplete", true}};
    });
}

}  // namespace platform::social
