/*
 * Routes the game's sign-in, sharing, invite and graph requests to the world's SocialSdk service
 * and turns its replies into plain success or failure callbacks. Awake brings the SDK up, and the
 * hide and show notices it sends freeze and restore the world's time scale. Requests capture an
 * engine::Ref to the controller and test it when the reply comes, so a reply that outlives the
 * controller is dropped and neither callback runs. Replies are judged by the same two helpers,
 * Succeeded and Why, except that the sign-in also needs a token.
 */
#include "game/backend/FacebookController.h"

#include <array>

#include "engine/Engine.h"
#include "engine/device/Device.h"
#include "game/foundation/Master.h"

namespace game {

namespace social = platform::social;

namespace {

// Callers may leave an Action at its nullptr default, and calling an empty std::function throws,
// hence the test.
void Run(const FacebookController::Action& a) {
    if (a) a();
}

// Cancelling counts as not succeeding even when the error text is empty, so both fields have to be
// looked at.
bool Succeeded(const social::GraphResult& r) { return !r.cancelled && r.error.empty(); }

// Why a request that did not succeed failed, as its caller hears it.
std::string Why(const social::GraphResult& r) { return r.cancelled ? std::string("cancelled") : r.error; }

std::string Why(const social::LoginResult& r) {
    // Cancelling wins over any error text; the last return covers a reply that carries neither, so
    // the caller still gets a reason.
    if (r.cancelled) return "the Facebook sign-in was cancelled";
    if (!r.error.empty()) return r.error;
    return "the Facebook sign-in gave no access token";
}

}  // namespace

// The 3 is the number of bytes per pixel, so rgb has to hold width * height * 3 bytes.
// ShareScreenshotRoutine checks this before it calls.
std::string FacebookController::EncodePng(const ScreenImage& image) {
    return engine::EncodePng(image.width, image.height, 3, image.rgb);
}

social::SocialSdk& FacebookController::Sdk() const { return GetWorld().Service<social::SocialSdk>(); }

void FacebookController::Awake() {
    auto& sdk = Sdk();
    // The SDK is a service of the world and may already be up when this component wakes. Then only
    // the activation is repeated; otherwise InitCallback does it once Init has answered.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    engine::Ref<FacebookController> self(this);
    sdk.Init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideUnity(isGameShown);
        });
}

void FacebookController::OnDestroy() {
    // Give the game its time back if it is destroyed while a social screen covers it.
    if (hidden) OnHideUnity(true);
}

bool FacebookController::IsInitialized() const { return Sdk().IsInitialized(); }

void FacebookController::InitCallback() {
    if (Sdk().IsInitialized()) Sdk().ActivateApp();
    else GetWorld().GetLog().Error("Failed to Initialize the Facebook SDK");
}

// Only the first of several hide notices saves the time scale. With a scale of 1, the first hide
// saves 1 and sets 0; a second hide would otherwise save that 0, and the game would stay frozen
// after the show. A show with no hide before it changes nothing, so it cannot overwrite a scale
// set elsewhere.
void FacebookController::OnHideUnity(bool isGameShown) {
    auto& time = GetWorld().GetTime();
    if (!isGameShown) {
        // A game that was already paused stays paused when the social screen goes.
        if (!hidden) timeScaleBeforeHidden = time.timeScale;
        hidden = true;
        time.timeScale = 0;
    } else if (hidden) {
        hidden = false;
        time.timeScale = timeScaleBeforeHidden;
    }
}

void FacebookController::Login(std::function<void(const LoginResult&)> onComplete, OnFail onFail) {
    engine::Ref<FacebookController> self(this);
    Sdk().LogInWithReadPermissions({"public_profile", "email", "user_friends"},
                                   [self, onComplete, onFail](const social::LoginResult& result) {
                                       if (!self) return;
                                       auto& log = self->GetWorld().GetLog();
                                       // Every condition must hold before the sign-in counts, and
                                       // the token test also guards the dereference in the success
                                       // branch below.
                                       if (!self->Sdk().IsLoggedIn() || !result.accessToken || result.cancelled ||
                                           !result.error.empty()) {
                                           log.Info("Facebook: User login fail!");
                                           Fail(onFail, Why(result));
                                           return;
                                       }
                                       log.Info("Facebook: User login successfull!");
                                       if (onComplete)
                                           onComplete(LoginResult{result.accessToken->tokenString,
                                                                  result.accessToken->userId});
                                   });
}

bool FacebookController::IsLoggedIn() const { return Sdk().IsLoggedIn(); }

std::string FacebookController::CurrentAccessToken() const {
    // No current token gives an empty string, so callers need no null check.
    auto token = Sdk().CurrentAccessToken();
    return token ? token->tokenString : std::string();
}

// Filters the raw reply so that onComplete sees only successful results, while a cancelled or
// failed request reaches onFail with its reason.
void FacebookController::CallAPI(const std::string& apiKey, std::function<void(const GraphResult&)> onComplete,
                                 OnFail onFail) {
    engine::Ref<FacebookController> self(this);
    Sdk().GraphGet(apiKey, [self, onComplete, onFail](const GraphResult& r) {
        if (!self) return;
        if (!Succeeded(r)) Fail(onFail, Why(r));
        else if (onComplete) onComplete(r);
    });
}

// Builds on CallAPI, which has already sorted out failures: on those onFail runs directly and
// userInfo keeps its old contents.
void FacebookController::GetUserInfo(Action onComplete, OnFail onFail) {
    engine::Ref<FacebookController> self(this);
    CallAPI(
        "/me?fields=id,name,email,location",
        [self, onComplete](const GraphResult& r) {
            if (!self) return;
            auto it = r.resultDictionary.find("name");
            // The type is tested before get, which throws on a mismatch. A missing or non-string
            // name clears the stored one, so an earlier name does not linger.
            self->userInfo.Name = it != r.resultDictionary.end() && it->is_string() ? it->get<std::string>() : "";
            Run(onComplete);
        },
        onFail);
}

void FacebookController::ShareScreenShot(const std::string& caption, Action onComplete, OnFail onFail) {
    StartRoutine(ShareScreenshotRoutine(caption, std::move(onComplete), std::move(onFail)));
}

// The parameters are taken by value because the coroutine runs on after ShareScreenShot has
// returned; references to the caller's arguments could dangle after the first co_await.
engine::Routine FacebookController::ShareScreenshotRoutine(std::string caption, Action onComplete, OnFail onFail) {
    co_await engine::NextFrame{};
    ScreenImage image;
    if (S().captureScreen) image = S().captureScreen();
    // Without a capture hook the image is still 0 by 0 and fails here, as does a capture whose
    // buffer does not match its size. Either is replaced by 64 * 36 * 3 = 6912 zero bytes, a black
    // picture that EncodePng can take. The cast to size_t comes first so that the product is not
    // computed in int.
    if (image.width <= 0 || image.height <= 0 || image.rgb.size() != size_t(image.width) * image.height * 3) {
        image.width = 64;
        image.height = 36;
        image.rgb.assign(size_t(image.width) * image.height * 3, '\0');
    }
    engine::web::WebForm form;
    form.AddBinaryData("image", EncodePng(image), "InteractiveConsole.png", "image/png");
    form.AddField("name", caption);
    auto& log = GetWorld().GetLog();
    log.Info("Finish Capture and upload screenshoot");
    if (!Sdk().IsLoggedIn()) {
        // Nobody to upload for: the caller still hears of it.
        Fail(onFail, "no Facebook player is signed in");
        co_return;
    }
    engine::Ref<FacebookController> self(this);
    Sdk().GraphPost("me/photos", form, [self, onComplete, onFail](const GraphResult& r) {
        if (!self) return;
        auto& l = self->GetWorld().GetLog();
        if (Succeeded(r)) {
            Run(onComplete);
            l.Info("Share screenshot success!");
        } else {
            l.Error("Share screenshot Error: " + Why(r));
            Fail(onFail, Why(r));
        }
    });
}

void FacebookController::ShareLink(const std::string& link, const std::string& title, const std::string& description,
                                   const std::string& linkImage, Action onComplete, OnFail onFail) {
    const auto& info = Master::Instance()->gameInfo;
    // Each empty argument falls back on its own: link and image to the Master's gameInfo, title
    // and description to this component's settings. A caller can therefore override just one of
    // them.
    std::string l = link.empty() ? info.deepLink : link;
    std::string t = title.empty() ? titleShareLink : title;
    std::string img = linkImage.empty() ? info.bannerImageLink : linkImage;
    std::string d = description.empty() ? descriptionShareLink : description;
    auto& sdk = Sdk();
    GetWorld().GetLog().Info("ShareFacebook: Title: " + t + "| Des: " + d + " | Link: " + l + " | AppID: " +
                             sdk.AppId());
    engine::Ref<FacebookController> self(this);
    sdk.ShareLink(l, t, d, img, [self, onComplete, onFail](const GraphResult& r) {
        if (!self) return;
        auto& log = self->GetWorld().GetLog();
        if (Succeeded(r)) {
            Run(onComplete);
            // A missing post id is still a success; it only changes the log line.
            if (r.postId.empty()) log.Info("ShareLink success without postID!");
            else log.Info("ShareLink success with postID!" + r.postId);
        } else {
            log.Error("ShareLink Error: " + Why(r));
            Fail(onFail, Why(r));
        }
    });
}

// Builds the reply handler shared by AppInvite, AppRequest and FeedShare. The returned function
// owns copies of both callbacks, so it can outlive the call that made it.
std::function<void(const FacebookController::GraphResult&)> FacebookController::DialogReply(Action onComplete,
                                                                                            OnFail onFail) {
    engine::Ref<FacebookController> self(this);
    return [self, onComplete, onFail](const GraphResult& r) {
        if (!self) return;
        if (!Succeeded(r)) {
            Fail(onFail, Why(r));
            return;
        }
        self->GetWorld().GetLog().Info(r.resultDictionary.dump());
        Run(onComplete);
    };
}

void FacebookController::AppInvite(Action onComplete, OnFail onFail) {
    Sdk().AppInvite(linkAppInvite, linkImageAppInvite, DialogReply(std::move(onComplete), std::move(onFail)));
}

void FacebookController::AppRequest(Action onComplete, OnFail onFail) {
    Sdk().AppRequest(descriptionShareLink, {}, {}, {}, std::nullopt, "", "",
                     DialogReply(std::move(onComplete), std::move(onFail)));
}

// Takes its link and picture from the Master's gameInfo on every call, so unlike ShareLink it
// offers the caller nothing to override.
void FacebookController::FeedShare(Action onComplete, OnFail onFail) {
    const auto& info = Master::Instance()->gameInfo;
    const std::string text = "Enjoy Exciting Online Battles!";
    Sdk().FeedShare("", info.shareAppflyerLink, kProductName, text, text, info.bannerImageLink, info.bannerImageLink,
                    DialogReply(std::move(onComplete), std::move(onFail)));
}

// There is no failure callback: a cancelled or failed request is reported as false, the same as a
// page that is not liked.
void FacebookController::CheckUserLikeFanpage(std::function<void(bool)> onComplete) {
    engine::Ref<FacebookController> self(this);
    Sdk().GraphGet("/me/likes/" + fanpageID, [self, onComplete](const GraphResult& r) {
        if (!self) return;
        // Logged before the outcome is judged, so the raw text of a failed reply is recorded too.
        self->GetWorld().GetLog().Info(r.rawResult);
        // Liked when the page comes back in the reply's list.
        bool liked = false;
        if (Succeeded(r)) {
            auto it = r.resultDictionary.find("data");
            // A reply of {"data":[]} gives false and one with an entry in the list gives true; a
            // missing or non-array "data" also gives false.
            liked = it != r.resultDictionary.end() && it->is_array() && !it->empty();
        }
        // Stored before the callback runs, so a callback that reads likedFanpage sees the new
        // answer.
        self->likedFanpage = liked;
        if (onComplete) onComplete(liked);
    });
}

}  // namespace game
