#pragma once
// The "Login" scene's controller: consent, the sign-in method, the country and the backend
// sign-in, the bulk data read, the version check and the asset bundles, then every feature
// loader in a fixed arrangement of sequential and parallel chains, and the first scene.
//
// Steps whose modules live elsewhere are reached through `Statics::steps` by their
// "Class.Operation" name. A name with no entry there is a placeholder: it logs that the
// feature is not built yet and completes at once (see kPlaceholderSteps).
#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Singleton.h"

namespace game {

class UILoginController : public Singleton<UILoginController> {
    VEX_COMPONENT(UILoginController, Singleton<UILoginController>)

public:
    using LoginType = PlayFabManager::LoginType;
    static const char* LoginTypeName(LoginType t);

    using OnFail = std::function<void(const std::string& error)>;
    using Step = std::function<void(std::function<void()> onComplete, OnFail onFail)>;

    static constexpr int kFlagCount = 18;
    static constexpr float kStep = 1.0f / 32;

    // Every step the chain reaches by name, in chain order. Entries missing from
    // Statics::steps complete at once.
    static const std::vector<std::string>& kPlaceholderSteps();

    struct Statics {
        bool isReconnect = false;
        // The gateway's steps and the feature loaders, by "Class.Operation".
        std::map<std::string, Step> steps;
        // The backend sign-in with the chosen method.
        std::function<void(LoginType, std::function<void()> onComplete, OnFail onFail)> signIn;
        // The consent dialog: show it and call onAgree when the player agrees.
        std::function<void(std::function<void()> onAgree)> showPrivacyPolicyDialog;
        // The loading alert of the dialog layer.
        std::function<bool()> isLoadingAlertShown;
        std::function<void(const std::string& text)> showLoadingAlert;
        std::function<void()> closeLoadingAlert;
        // True when the store holds a newer version (the update prompt is then on screen).
        std::function<void(std::function<void(bool newer)> onResult, OnFail onFail)> checkVersion;
        // Social SDK readiness for a Facebook sign-in; null counts as ready.
        std::function<bool()> facebookInitialised;
        float facebookWaitLimit = 15;  // seconds before a Facebook sign-in gives up
        // Rooms: inside a room left over from a lost connection, and leaving it.
        std::function<bool()> inRoom;
        std::function<void()> leaveRoom;
        // The install-attribution event.
        std::function<void(const std::string& name)> trackEvent;
        // The player profile after the chain: has a display name, tutorial done.
        std::function<bool()> hasDisplayName;
        std::function<bool(const std::string& tutorial)> isTutorialDone;
        // Set each time the scene has consent; the main menu looks at the notices once.
        bool checkNotice = false;
    };
    static Statics& S() { return StaticsOf<UILoginController>(); }

    static void RegisterOps(engine::OpRegistrar<UILoginController>& ops);
    // Registers "Login" and "FirstSetCharacterInfo", and stand-ins of "Menu" and "Map_Training"
    // where no builder of that name exists yet.
    static void RegisterScenes(engine::World& world);

    void Start() override;
    void Update() override;

    void LoginWithFacebook() { StartLogin(LoginType::Facebook); }
    void LoginWithGoogle() { StartLogin(LoginType::Google); }
    void LoginWithCustomID() { StartLogin(LoginType::CustomID); }
    void CheckRelogin();
    void CheckLogin();
    void StartLogin(LoginType type);
    void doLogin();
    void LoadData();
    void Go();
    void IncreaseProgress(int totalTask = -1);

    // What the player sees.
    float loadingForcegroundFill = 0;
    float loadingAmount = 0;
    bool loginButtonsShown = true;
    bool loadingBarShown = false;
    bool downloadingAssetBarShown = false;
    bool downloadingAssetTitleShown = false;
    std::string downloadingProgress;

    LoginType loginType = LoginType::CustomID;
    std::array<bool, kFlagCount> separateLoaded{};
    bool attemptPending() const { return pending; }

private:
    void AfterConsent();
    void AfterSignIn();
    void RunStep(const std::string& name, std::function<void()> onComplete);
    // Runs `names` one after another, each completion adding a step; then `done`.
    void RunSequence(std::vector<std::string> names, size_t index, std::vector<int> flags, std::function<void()> done);
    void Fail(const std::string& what, const std::string& error);
    void SetFlag(int flag);
    void ChooseScene();

    bool pending = false;     // a sign-in attempt or its chain is under way
    bool failed = false;      // the chain stopped on a failure
    bool goPassed = false;
    float facebookWaited = 0;
    int attempt = 0;          // completions of an older attempt are dropped
};

}  // namespace game
