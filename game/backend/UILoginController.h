#pragma once
// The "Login" scene's controller: consent, the sign-in method, the country and the backend
// sign-in, the bulk data read, the version check and the asset bundles, then every feature
// loader in a fixed arrangement of sequential and parallel chains, and the first scene.
//
// Every step is reached by its "Class.Operation" name: an entry of `Statics::steps` (set by
// tests) wins, then the loader its subsystem registered in LoginSteps, and a name nobody
// registered is a placeholder that logs that the feature is not built yet and completes at
// once. The chain's arrangement is one table in the .cpp. Every seam of `Statics` left empty
// runs the real module: the gateway, the dialogs, the version check, the bundles, the
// attribution SDK.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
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

    // Every step the chain reaches by name, in chain order.
    static const std::vector<std::string>& ChainSteps();
    // Whether a subsystem registered a loader for `name` in the current world.
    static bool HasLoader(const std::string& name);
    // Runs the step `name` as the chain does (override, registered loader, else placeholder).
    static void RunNamedStep(const std::string& name, std::function<void()> onComplete, OnFail onFail);

    // The defaults of the seams below, for other screens that need the same answers.
    static bool DefaultHasDisplayName();
    // Whether the player has done `tutorial`: the tutorial controller's answer once its folder
    // installed `tutorialDone`, else the player record "TutorialData" of the gateway's cache.
    static bool DefaultIsTutorialDone(const std::string& tutorial);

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
        // Social SDK readiness for a Facebook sign-in; null: the Facebook controller's.
        std::function<bool()> facebookInitialised;
        float facebookWaitLimit = 15;  // seconds before a Facebook sign-in gives up
        // Rooms: inside a room left over from a lost connection, and leaving it (null: no
        // room to leave, until the real-time connection installs both).
        std::function<bool()> inRoom;
        std::function<void()> leaveRoom;
        // The install-attribution event.
        std::function<void(const std::string& name)> trackEvent;
        // The player profile after the chain: has a display name, tutorial done.
        std::function<bool()> hasDisplayName;
        std::function<bool(const std::string& tutorial)> isTutorialDone;
        // The tutorial controller's record, filled by the liveops folder's Install.
        std::function<bool(const std::string& tutorial)> tutorialDone;
        // Set each time the scene has consent; the main menu looks at the notices once.
        bool checkNotice = false;
    };

    static Statics& S() { return StaticsOf<UILoginController>(); }

    static void RegisterOps(engine::OpRegistrar<UILoginController>& ops);
    // Registers "Login" and "FirstSetCharacterInfo" with their widgets and the login dialogs'
    // templates (the backend folder's Install calls it).
    static void RegisterScenes(engine::World& world);
    // Stand-ins of "Menu" and "FirstSetCharacterInfo" where no builder of that
    // name exists; Game::Install calls it after every subsystem had its turn.
    static void RegisterPlaceholderScenes(engine::World& world);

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

    // The scene's widgets (set by the scene's builder; any may be missing).
    engine::Ref<engine::Image> loadingForceground;
    engine::Ref<engine::GameObject> loginButtons;
    engine::Ref<engine::GameObject> loadingBar;
    engine::Ref<engine::GameObject> downloadingAssetBar;
    engine::Ref<engine::Image> downloadingAssetForceground;
    engine::Ref<engine::Text> downloadingAssetTitle;
    engine::Ref<engine::Text> downloadingProgressLabel;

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
    void ShowPanels(bool buttons, bool loading, bool downloading);
    void SetProgressLine(const std::string& text);
    void AfterConsent();
    void AfterSignIn();
    void RunStep(const std::string& name, std::function<void()> onComplete);
    // Runs `names` one after another, each completion adding a step; then `done`.
    void RunSequence(std::vector<std::string> names, size_t index, std::vector<int> flags, std::function<void()> done);
    // Ends the chain with the connection-failure alert, unless the failing module already
    // shows an alert of its own that offers the fresh login.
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
