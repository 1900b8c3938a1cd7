#pragma once
// The social network (Facebook-style SDK): initialisation, sign-in with read permissions for the
// backend gateway, and the game's social actions (feed share, app request, link share, app
// invite, graph reads, the screenshot upload). Every call answers its own callbacks, once.
#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/World.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Singleton.h"
#include "platform/social/SocialSdk.h"

namespace game {

class FacebookController : public Singleton<FacebookController> {
    VEX_COMPONENT(FacebookController, Singleton<FacebookController>)

public:
    using Action = std::function<void()>;

    struct LoginResult {
        std::string accessToken;
        std::string userId;
    };
    using GraphResult = platform::social::GraphResult;
    // The screen as 24-bit RGB rows, top row first.
    struct ScreenImage {
        int width = 0;
        int height = 0;
        std::string rgb;
    };
    struct Statics {
        // Reads the screen; the desktop front end installs it. Without it the headless game,
        // which draws nothing, gives a black image.
        std::function<ScreenImage()> captureScreen;
    };
    static Statics& S() { return StaticsOf<FacebookController>(); }
    static constexpr const char* kProductName = "Vexmora";
    // The PNG form of an image (the screenshot upload's file).
    static std::string EncodePng(const ScreenImage& image);
    struct UserInfo {
        std::string ID;
        std::string Name;
        std::string Email;
        std::string ProfilePictureURL;
        std::string Birthday;
        std::string Location;
    };

    static void RegisterOps(engine::OpRegistrar<FacebookController>&) {}
    void Awake() override;
    void OnDestroy() override;

    bool IsInitialized() const;
    void InitCallback();
    void OnHideUnity(bool isGameShown);
    void Login(std::function<void(const LoginResult&)> onComplete = nullptr, OnFail onFail = nullptr);
    bool IsLoggedIn() const;
    std::string CurrentAccessToken() const;
    void CallAPI(const std::string& apiKey, std::function<void(const GraphResult&)> onComplete = nullptr,
                 OnFail onFail = nullptr);
    void GetUserInfo(Action onComplete = nullptr, OnFail onFail = nullptr);
    void ShareScreenShot(const std::string& caption, Action onComplete = nullptr, OnFail onFail = nullptr);
    void ShareLink(const std::string& link = "", const std::string& title = "", const std::string& description = "",
                   const std::string& linkImage = "", Action onComplete = nullptr, OnFail onFail = nullptr);
    void AppInvite(Action onComplete = nullptr, OnFail onFail = nullptr);
    void AppRequest(Action onComplete = nullptr, OnFail onFail = nullptr);
    void FeedShare(Action onComplete = nullptr, OnFail onFail = nullptr);
    void CheckUserLikeFanpage(std::function<void(bool)> onComplete = nullptr);

    // Settings.
    std::string linkImageShare;
    std::string linkImageShareLevelComplete;
    std::string linkImageAppInvite;
    std::string linkAppInvite = "https://fb.me/vexmora";
    std::string titleShareLink;
    std::string descriptionShareLink;
    std::string fanpageID;

    bool likedFanpage = false;
    UserInfo userInfo;

private:
    platform::social::SocialSdk& Sdk() const;
    engine::Routine ShareScreenshotRoutine(std::string caption, Action onComplete, OnFail onFail);
    std::function<void(const GraphResult&)> DialogReply(Action onComplete, OnFail onFail);

    // The time scale of the game when the social screens covered it, given back when they go.
    float timeScaleBeforeHidden = 1;
    bool hidden = false;
};

}  // namespace game
