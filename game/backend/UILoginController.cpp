/*
 * Takes the player from the login scene to the menu, the training map or the name scene. Start
 * settles privacy consent, then a remembered or pressed sign-in opens an attempt; doLogin signs in
 * after the geo data request, and AfterSignIn runs the data, version and asset checks. LoadData
 * works through the step table, partly in order and partly at once, until Go finds all flags set
 * and ChooseScene picks the scene. Each attempt has a number that callbacks compare, so a late
 * answer from an earlier attempt is dropped. Fail ends an attempt and offers a fresh login.
 */
#include "game/backend/UILoginController.h"

#include "engine/Engine.h"
#include "game/backend/FacebookController.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/LoginSteps.h"
#include "game/backend/PrivacyPolicyDialog.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginControllerTemplates.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/foundation/Master.h"
#include "game/foundation/Record.h"
#include "game/foundation/VersionController.h"
#include "platform/attribution/Attribution.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

using Step = UILoginController::Step;
using OnFail = UILoginController::OnFail;

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// The chain's arrangement: which step runs in which part, in order, and the flag its
// completion sets (-1 none). The opening and final parts run in the order the code below
// gives; the prefix, chain A and chain B are sequences; the fan-out starts all its steps at once.
enum class Part { Opening, Prefix, ChainA, ChainB, FanOut, Final };
struct ChainRow {
    Part part;
    const char* step;
    int flag;
};
// Row order is execution order inside a sequence. Opening and Final rows are fetched by position
// (0 and 1, then 0 to 2), so a row inserted among them shifts which step the code runs. Flags 0 to
// 17 each occur once, and Go waits until every flag is set, so an added flag needs both a row and
// room in `separateLoaded`. Chain A has no flags because its end is what first calls Go or starts
// its timer.
constexpr ChainRow kChain[] = {
    {Part::Opening, "PlayFabManager.GetAllData", -1},
    {Part::Opening, "AssetBundleManager.GetBaseDataAndCheck", -1},
    {Part::Prefix, "PlayFabManager.GetPlayerProfile", -1},
    {Part::Prefix, "PlayFabManager.GetUserAccountInfo", -1},
    {Part::Prefix, "StatsDataController.SetLastLoginTime", -1},
    {Part::Prefix, "StatsDataController.GetDataOnServer", -1},
    {Part::Prefix, "GiftCenterDataController.GetAndSetData", -1},
    {Part::Prefix, "StatsDataController.GetDailyOnlineTimeOnServer", 0},
    {Part::ChainA, "ItemDataController.GetAndSetData", -1},
    {Part::ChainA, "TopUpDataController.GetAndSetData", -1},
    {Part::ChainA, "VIPDataController.GetAndSetData", -1},
    {Part::ChainB, "CharacterSkinDataController.GetAndSetData", -1},
    {Part::ChainB, "GunDataController.GetAndSetData", 1},
    {Part::ChainB, "SecondWeaponDataController.GetAndSetData", 2},
    {Part::ChainB, "MiniGameDataController.GetAndSetData", 3},
    {Part::FanOut, "IAPController.GetAndSetData", 4},
    {Part::FanOut, "DailyQuestDataController.GetAndSetData", 5},
    {Part::FanOut, "AchievementDataController.GetAndSetData", 6},
    {Part::FanOut, "RewardDataController.GetAndSetData", 7},
    {Part::FanOut, "TutorialDataController.GetDataOnServer", 8},
    {Part::FanOut, "MatchDataController.GetAndSetData", 9},
    {Part::FanOut, "CurrencyController.GetAndSetData", 10},
    {Part::FanOut, "RankingDataController.GetAndSetData", 11},
    {Part::FanOut, "NoticeDataController.GetBaseDataOnServer", 12},
    {Part::FanOut, "AdsController.GetBaseDataOnServer", 13},
    {Part::FanOut, "ZombieMatchDataController.GetAndSetData", 14},
    {Part::FanOut, "ZombieDataController.GetAndSetData", 15},
    {Part::FanOut, "GemstoneDataController.GetAndSetData", 16},
    {Part::FanOut, "EnergyDataController.GetAndSetData", 17},
    {Part::Final, "CharacterDataController.GetAndSetData", -1},
    {Part::Final, "StatsDataController.StartCountDailyOnlineTime", -1},
    {Part::Final, "CharacterDataController.SetPublisherData", -1},
};

std::vector<std::string> Steps(Part part) {
    std::vector<std::string> names;
    for (const ChainRow& row : kChain)
        if (row.part == part) names.push_back(row.step);
    return names;
}

// Filters the table the same way as Steps, so index i in both lists is the same row; a -1 entry is
// kept to hold its place.
std::vector<int> Flags(Part part) {
    std::vector<int> flags;
    for (const ChainRow& row : kChain)
        if (row.part == part) flags.push_back(row.flag);
    return flags;
}

// The step of `part` at `index`, for the parts the code runs one by one.
std::string StepOf(Part part, size_t index) { return Steps(part).at(index); }

bool FacebookReady() {
    auto& s = UILoginController::S();
    return s.facebookInitialised ? s.facebookInitialised() : FacebookController::Instance()->IsInitialized();
}

void CloseLoadingAlert() {
    if (UILoginController::S().closeLoadingAlert) UILoginController::S().closeLoadingAlert();
    else DialogController::CloseLoadingAlertDialog();
}

}  // namespace

const std::vector<std::string>& UILoginController::ChainSteps() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const ChainRow& row : kChain) v.push_back(row.step);
        return v;
    }();
    return all;
}

bool UILoginController::HasLoader(const std::string& name) { return !LoginSteps::IsPlaceholder(name); }

// Looks for an override in `S().steps`, then for a registry entry. An override receives the
// caller's callbacks untouched, so the failure policy below applies to registry loaders only. A
// name known to neither completes at once, which lets the chain move past it.
void UILoginController::RunNamedStep(const std::string& name, std::function<void()> onComplete, OnFail onFail) {
    auto it = S().steps.find(name);
    if (it != S().steps.end() && it->second) {
        it->second(std::move(onComplete), std::move(onFail));
        return;
    }
    const LoginSteps::Entry* entry = LoginSteps::Find(name);
    if (!entry) {
        engine::CurrentWorld().GetLog().Info(name + ": not built yet, completes at once");
        if (onComplete) onComplete();
        return;
    }
    // The chain logs the entry's own text; a different reason from the loader goes on a line
    // of its own, so the failure line stays the same whatever the loader says.
    auto fail = [name, failText = entry->failText, stops = entry->stopsLogin, onComplete,
                 onFail](const std::string& reason) {
        engine::Log& log = engine::CurrentWorld().GetLog();
        // The entry's own text wins over the loader's reason. With failText "GunData" and reason
        // "timeout", the extra warning carries "timeout" and the final text is "GunData"; with no
        // failText the reason itself is passed on.
        const std::string& text = failText.empty() ? reason : failText;
        if (!failText.empty() && !reason.empty() && reason != failText)
            log.Warning("UILoginController: " + name + ": " + reason);
        // A stopping step ends in onFail; any other failure is logged and then counted as
        // completion, so the login goes on without that data.
        if (stops) {
            if (onFail) onFail(text);
            return;
        }
        log.Warning("UILoginController: " + name + " failed: " + text);
        if (onComplete) onComplete();
    };
    Step loader = entry->loader;  // the loader may replace the registry's entries
    loader(std::move(onComplete), std::move(fail));
}

bool UILoginController::DefaultHasDisplayName() {
    const auto& profile = PlayFabManager::Instance()->playerProfile;
    return profile && profile->DisplayName && !profile->DisplayName->empty();
}

// Searches the player record's ListTutorialDone for the exact tutorial name. Missing, unreadable
// or wrongly shaped data counts as not done, which sends the player to the training map.
bool UILoginController::DefaultIsTutorialDone(const std::string& tutorial) {
    if (S().tutorialDone) return S().tutorialDone(tutorial);
    bool done = false;
    // The lambda writes the local `done` by reference and the result is returned straight after,
    // so this relies on GetPlayerData calling back before it returns.
    PlayFabManager::Instance()->GetPlayerData("TutorialData", [&](const std::string& text) {
        std::optional<Json> json = ParseJson(text);
        if (!json || !json->is_object()) return;
        auto list = json->find("ListTutorialDone");
        if (list == json->end() || !list->is_array()) return;
        for (const auto& item : *list)
            if (item.is_string() && item.get<std::string>() == tutorial) done = true;
    });
    return done;
}

// AfterSignIn stores these texts in the preferences and CheckLogin compares them, so a spelling
// changed on one side would turn a remembered Facebook or Google sign-in into a CustomID one.
const char* UILoginController::LoginTypeName(LoginType t) {
    switch (t) {
        case LoginType::Facebook: return "Facebook";
        case LoginType::Google: return "Google";
        default: return "CustomID";
    }
}

// The scene's buttons and the timers find these methods by text: InvokeRepeating is given
// "doLogin" and "Go", so renaming either one here needs the same change there.
void UILoginController::RegisterOps(engine::OpRegistrar<UILoginController>& ops) {
    ops.Add("LoginWithFacebook", &UILoginController::LoginWithFacebook);
    ops.Add("LoginWithGoogle", &UILoginController::LoginWithGoogle);
    ops.Add("LoginWithCustomID", &UILoginController::LoginWithCustomID);
    ops.Add("doLogin", &UILoginController::doLogin);
    ops.Add("Go", &UILoginController::Go);
}

void UILoginController::RegisterScenes(engine::World& world) {
    auto& scenes = world.Scenes();
    RegisterLoginDialogTemplates(world.GetResources());
    {
        engine::World::Scope scope(world);
        // A fresh login after a lost connection tells the scene it is a reconnection.
        if (!Master::S().setReconnectFlag) Master::S().setReconnectFlag = [](bool v) { S().isReconnect = v; };
    }
    // A scene of that name registered earlier is kept, so RegisterPlaceholderScenes has to come
    // after this call, or its placeholder would stay in place of the real scene.
    if (!scenes.Has("FirstSetCharacterInfo")) UIFirstSetCharacterInfoController::RegisterScene(world);
    scenes.Register("Login", [](engine::World& w, engine::Scene&) {
        using loginui::Bar;
        using loginui::Button;
        using loginui::Label;
        using loginui::Widget;
        engine::GameObject* canvas = loginui::Canvas(w, "LoginCanvas");
        engine::GameObject* ctlObj = w.CreateObject("UILoginController");
        auto* ctl = ctlObj->AddComponent<UILoginController>();
        engine::GameObject* bg = Widget(*canvas, "Background", {0.5f, 0.5f}, {0, 0});
        engine::RectOf(*bg).Stretch();
        bg->AddComponent<engine::Image>()->SetColor(engine::Color(0.07f, 0.09f, 0.13f, 1));
        Label(*canvas, "Title", 72, {0.5f, 0.78f}, {1200, 120})->SetText("VEXMORA");

        engine::GameObject* buttons = Widget(*canvas, "LoginButtons", {0.5f, 0.35f}, {1000, 120});
        Button(*buttons, *ctlObj, "FacebookButton", "Login/Facebook", {0.17f, 0.5f}, {300, 100}, "LoginWithFacebook");
        Button(*buttons, *ctlObj, "GoogleButton", "Login/Google", {0.5f, 0.5f}, {300, 100}, "LoginWithGoogle");
        Button(*buttons, *ctlObj, "GuestButton", "Login/Guest", {0.83f, 0.5f}, {300, 100}, "LoginWithCustomID");
        ctl->loginButtons = buttons;

        loginui::BarParts loading = Bar(*canvas, "LoadingBar", {0.5f, 0.15f}, {1200, 30});
        // Child positions are fractions of the bar, which is 30 high, so 2.2 puts the centre 66
        // above its bottom edge and the text stands over the bar.
        Label(*loading.bar, "Text", 30, {0.5f, 2.2f}, {800, 50}, "Login/Loading");
        ctl->loadingForceground = loading.fill;
        ctl->loadingBar = loading.bar;

        loginui::BarParts downloading = Bar(*canvas, "DownloadingAssetBar", {0.5f, 0.15f}, {1200, 30});
        engine::GameObject* dlBar = downloading.bar;
        ctl->downloadingAssetBar = dlBar;
        ctl->downloadingAssetForceground = downloading.fill;
        ctl->downloadingAssetTitle = Label(*dlBar, "Title", 30, {0.5f, 3.4f}, {1000, 50});
        ctl->downloadingProgressLabel = Label(*dlBar, "Progress", 28, {0.5f, 2.0f}, {1000, 50});
    });
}

void UILoginController::RegisterPlaceholderScenes(engine::World& world) {
    auto& scenes = world.Scenes();
    for (const char* name : {"Menu", "FirstSetCharacterInfo"}) {
        if (scenes.Has(name)) continue;
        std::string n = name;
        scenes.Register(n, [n](engine::World& w, engine::Scene&) {
            engine::GameObject* canvas = loginui::Canvas(w, "PlaceholderCanvas");
            loginui::Label(*canvas, "Text", 40, {0.5f, 0.5f}, {1600, 200})->SetText("The scene \"" + n + "\" is not built yet");
            w.GetLog().Info("Scene \"" + n + "\" is a placeholder: not built yet");
        });
    }
}

void UILoginController::ShowPanels(bool buttons, bool loading, bool downloading) {
    loginButtonsShown = buttons;
    loadingBarShown = loading;
    downloadingAssetBarShown = downloading;
    if (auto* go = loginButtons.Get()) go->SetActive(buttons);
    if (auto* go = loadingBar.Get()) go->SetActive(loading);
    if (auto* go = downloadingAssetBar.Get()) go->SetActive(downloading);
}

void UILoginController::SetProgressLine(const std::string& text) {
    downloadingProgress = text;
    if (auto* t = downloadingProgressLabel.Get()) t->SetText(text);
}

// Resets the screen to the bare buttons, hands the widgets to the bundle manager, then settles
// consent. The automatic sign-in waits for AfterConsent, which runs at once when the agreement is
// stored and otherwise from the dialog's callback.
void UILoginController::Start() {
    loadingForcegroundFill = 0;
    if (auto* fill = loadingForceground.Get()) fill->SetFillAmount(0);
    ShowPanels(true, false, false);
    downloadingAssetTitleShown = false;
    if (auto* t = downloadingAssetTitle.Get()) t->GetGameObject().SetActive(false);
    // The bundle manager drives the bar and its texts while it checks.
    AssetBundleManager::Instance()->loginScreen = {downloadingAssetBar, downloadingAssetForceground,
                                                   downloadingAssetTitle, downloadingProgressLabel,
                                                   loadingBar, loginButtons};
    // The Facebook SDK starts initialising as soon as the controller exists.
    if (!S().facebookInitialised) FacebookController::Instance();
    if (GetWorld().Prefs().GetInt("AgreedPrivacyPolicy", 0) != 0) {
        AfterConsent();
        return;
    }
    engine::Ref<UILoginController> self(this);
    auto onAgree = [self] {
        if (UILoginController* me = self.Get()) me->AfterConsent();
    };
    if (S().showPrivacyPolicyDialog) {
        S().showPrivacyPolicyDialog(onAgree);
        return;
    }
    if (PrivacyPolicyDialog* dialog = PrivacyPolicyDialog::Open()) {
        dialog->onAgreeCompleted = onAgree;
        return;
    }
    // Consent can not be asked without the dialog; the scene waits, and the log says why.
    GetWorld().GetLog().Error("UILoginController: the privacy dialog cannot be shown");
}

// CheckRelogin comes first, so that a room still held from before the reconnect is left before a
// new sign-in begins.
void UILoginController::AfterConsent() {
    S().checkNotice = true;
    CheckRelogin();
    CheckLogin();
}

void UILoginController::CheckRelogin() {
    if (S().isReconnect && S().inRoom && S().inRoom() && S().leaveRoom) S().leaveRoom();
}

// Repeats the last successful sign-in without a press. `isLoggedInBefore` is written by
// AfterSignIn, so a first launch returns here and waits for the buttons. A stored type that is
// neither Facebook nor Google falls back to CustomID.
void UILoginController::CheckLogin() {
    auto& prefs = GetWorld().Prefs();
    if (prefs.GetInt("isLoggedInBefore", 0) == 0) return;
    std::string type = prefs.GetString("loggedInType", "");
    StartLogin(type == "Facebook" ? LoginType::Facebook : type == "Google" ? LoginType::Google : LoginType::CustomID);
}

// Opens a new attempt. `pending` is cleared when the sign-in fails or the Facebook wait runs out;
// after a successful sign-in it stays set, and a later failure restarts through Master's ReLogin.
void UILoginController::StartLogin(LoginType type) {
    // One attempt at a time: a press during a running attempt is ignored.
    if (pending) {
        GetWorld().GetLog().Info("UILoginController: a sign-in is already under way");
        return;
    }
    pending = true;
    failed = false;
    goPassed = false;
    // Callbacks keep the number they started with: once this goes from 1 to 2, an answer still
    // holding 1 no longer matches and is dropped.
    ++attempt;
    loginType = type;
    loadingForcegroundFill = 0;
    if (auto* fill = loadingForceground.Get()) fill->SetFillAmount(0);
    Statics& s = S();
    bool alertShown = false;
    if (s.isLoadingAlertShown) {
        alertShown = s.isLoadingAlertShown();
    } else {
        for (auto* alert : GetWorld().FindObjectsOfType<LoadingAlertDialog>()) alertShown = alertShown || alert->isShowing;
    }
    if (!alertShown) {
        const char* term = type == LoginType::Facebook ? "LoginWithFacebook"
                           : type == LoginType::Google ? "LoginWithGoogle"
                                                       : "LoginAsGuest";
        std::string text = Term(term) + "...";
        if (s.showLoadingAlert) s.showLoadingAlert(text);
        else DialogController::ShowLoadingAlertDialog(text, false, nullptr);
    }
    // Only Facebook may have to wait. Otherwise doLogin runs now; while the SDK is not ready it is
    // called once a second and does its own readiness check.
    if (type != LoginType::Facebook || FacebookReady()) {
        doLogin();
    } else {
        facebookWaited = 0;
        InvokeRepeating("doLogin", 1, 1);
    }
}


void UILoginController::doLogin() {
    Statics& s = S();
    if (loginType == LoginType::Facebook) {
        if (!FacebookReady()) {
            facebookWaited += 1;
            // Counts polls, one a second: with a limit of 3, the calls at 1, 2 and 3 seconds find
            // the SDK not ready and the third gives up.
            if (facebookWaited >= s.facebookWaitLimit) {
                CancelInvoke("doLogin");
                GetWorld().GetLog().Error("UILoginController: the Facebook SDK did not get ready in time");
                CloseLoadingAlert();
                pending = false;  // back to the login buttons, saying why
                DialogController::ShowConfirmAlertDialog(Term("AlertDialog/Facebook not ready"),
                                                         Term("AlertDialog/Facebook not ready content"), true, false,
                                                         nullptr, nullptr, Term("OK"), Term("No"));
            }
            return;
        }
    }
    // The poll has to stop here, or the timer would start another sign-in each second.
    CancelInvoke("doLogin");
    engine::Ref<UILoginController> self(this);
    int mine = attempt;
    auto signIn = [self, mine] {
        UILoginController* me = self.Get();
        if (!me || me->attempt != mine) return;
        auto onComplete = [self, mine] {
            if (UILoginController* m = self.Get(); m && m->attempt == mine) m->AfterSignIn();
        };
        auto onFail = [self, mine](const std::string& error) {
            UILoginController* m = self.Get();
            if (!m || m->attempt != mine) return;
            m->GetWorld().GetLog().Error("UILoginController: sign-in failed: " + error);
            CloseLoadingAlert();
            // Sign-in failures do not go through Fail: clearing `pending` makes the login buttons
            // work again, and the panels have not been switched yet at this point.
            m->pending = false;
        };
        if (S().signIn) {
            S().signIn(me->loginType, onComplete, onFail);
            return;
        }
        // The gateway shows the connection-failure alert itself when the backend refuses.
        PlayFabManager::Instance()->Login(
            onComplete,
            [self, mine, onFail](const std::string& reason) {
                onFail("the backend sign-in failed");
                UILoginController* m = self.Get();
                if (m && m->attempt == mine && !reason.empty())
                    m->GetWorld().GetLog().Warning("UILoginController: " + reason);
            },
            me->loginType);
    };
    GeoDataController::Instance()->GetGeoData(signIn);
}

void UILoginController::Fail(const std::string& what, const std::string& error) {
    // Steps running side by side can fail one after another; the first failure is the one
    // reported.
    if (failed) return;
    failed = true;
    // Chain A may have left Go polling. RunStep drops completions once `failed` is set, so the
    // missing flags could never arrive and the poll would tick on.
    CancelInvoke("Go");
    GetWorld().GetLog().Error("UILoginController: " + what + " failed: " + error);
    CloseLoadingAlert();
    // A module that failed with its own alert (the bundles' one) has already offered the
    // fresh login: a second alert over it would only hide it.
    for (auto* alert : GetWorld().FindObjectsOfType<ConfirmAlertDialog>())
        if (alert->isShowing) return;
    // Every failure ends in the connection-failure alert; its Yes is a fresh login.
    if (Master::S().showConnectFailAlert) {
        Master::S().showConnectFailAlert("AlertDialog/Connect fail", "AlertDialog/Connect fail content", [] {
            Master::Instance()->ReLogin(false);
        });
    }
}

// Wraps a step so that its answer counts only while the controller exists, the attempt is current
// and nothing has failed. This is what lets continuations capture a bare `this`. `onComplete` is
// called without a null test, so it must not be empty.
void UILoginController::RunStep(const std::string& name, std::function<void()> onComplete) {
    engine::Ref<UILoginController> self(this);
    int mine = attempt;
    auto alive = [self, mine]() -> UILoginController* {
        UILoginController* me = self.Get();
        return me && me->attempt == mine && !me->failed ? me : nullptr;
    };
    auto done = [alive, onComplete = std::move(onComplete)] {
        if (alive()) onComplete();
    };
    auto fail = [alive, name](const std::string& error) {
        if (UILoginController* me = alive()) me->Fail(name, error);
    };
    RunNamedStep(name, std::move(done), std::move(fail));
}

void UILoginController::AfterSignIn() {
    Statics& s = S();
    if (s.trackEvent) s.trackEvent("af_login");
    else GetWorld().Service<platform::attribution::Attribution>().TrackEvent("af_login");
    auto& prefs = GetWorld().Prefs();
    prefs.SetInt("isLoggedInBefore", 1);
    prefs.SetString("loggedInType", LoginTypeName(loginType));
    prefs.Save();
    CloseLoadingAlert();
    ShowPanels(false, false, true);
    downloadingAssetTitleShown = false;
    if (auto* t = downloadingAssetTitle.Get()) t->GetGameObject().SetActive(false);
    SetProgressLine(Term("CheckingAssetBundles"));

    RunStep(StepOf(Part::Opening, 0), [this] {
        engine::Ref<UILoginController> self(this);
        int mine = attempt;
        // Master's callbacks do not pass through RunStep, so they need the same test of existence,
        // attempt and failure written out here.
        auto alive = [self, mine]() -> UILoginController* {
            UILoginController* me = self.Get();
            return me && me->attempt == mine && !me->failed ? me : nullptr;
        };
        Master::Instance()->GetBaseDataOnServer(
            [alive] {
                UILoginController* me = alive();
                if (!me) return;
                // Holds a bare pointer, which is still valid when used because onResult calls this
                // only after `alive` has confirmed the controller.
                auto bundles = [me] {
                    me->RunStep(StepOf(Part::Opening, 1), [me] {
                        me->ShowPanels(false, true, false);
                        me->IncreaseProgress();
                        me->LoadData();
                    });
                };
                auto onResult = [alive, bundles](bool newer) {
                    UILoginController* m = alive();
                    if (!m) return;
                    if (newer) {
                        m->GetWorld().GetLog().Info("UILoginController: a newer version is published");
                        return;  // the update prompt is on screen; the chain ends here
                    }
                    bundles();
                };
                auto onFail = [alive](const std::string& error) {
                    if (UILoginController* m = alive()) m->Fail("VersionController.CheckVersion", error);
                };
                if (S().checkVersion) {
                    S().checkVersion(onResult, onFail);
                    return;
                }
                VersionController::Instance()->CheckVersion(onResult, [onFail] { onFail("Version"); });
            },
            [alive] {
                if (UILoginController* me = alive()) me->Fail("Master.GetBaseDataOnServer", "GameInfoData");
            });
    });
}

// Runs the steps one by one: each completion counts progress, sets its flag and calls this again
// with the next index. An empty list goes directly to `done`. When a step fails, RunStep does not
// call the continuation, so the rest of the sequence does not run.
void UILoginController::RunSequence(std::vector<std::string> names, size_t index, std::vector<int> flags,
                                    std::function<void()> done) {
    if (index >= names.size()) {
        if (done) done();
        return;
    }
    // Copied out first, because `names` is moved into the callback in the same call.
    std::string name = names[index];
    // The captures are moved onward, hence `mutable`, and each completion is good for one call
    // only.
    RunStep(name, [this, names = std::move(names), index, flags = std::move(flags), done = std::move(done)]() mutable {
        IncreaseProgress();
        if (index < flags.size() && flags[index] >= 0) SetFlag(flags[index]);
        RunSequence(std::move(names), index + 1, std::move(flags), std::move(done));
    });
}

void UILoginController::SetFlag(int flag) {
    if (flag >= 0 && flag < kFlagCount) separateLoaded[size_t(flag)] = true;
}

// Clears the flags before the prefix runs, since the prefix's last step sets flag 0. Chains A and
// B are then both started and neither waits for the other; the fan-out begins when chain B ends.
void UILoginController::LoadData() {
    separateLoaded = {};
    IncreaseProgress();
    RunSequence(Steps(Part::Prefix), 0, Flags(Part::Prefix), [this] {
        RunSequence(Steps(Part::ChainA), 0, Flags(Part::ChainA), [this] {
            // If the loaders answer at once, chain A ends before chain B has started, so flags 1
            // to 17 are still false here and Go is polled once a second until they are set.
            bool all = true;
            for (bool f : separateLoaded) all = all && f;
            if (all)
                Go();
            else
                InvokeRepeating("Go", 1, 1);
        });
        RunSequence(Steps(Part::ChainB), 0, Flags(Part::ChainB), [this] {
            const std::vector<std::string> fanOut = Steps(Part::FanOut);
            const std::vector<int> flags = Flags(Part::FanOut);
            for (size_t i = 0; i < fanOut.size(); ++i) {
                int flag = flags[i];
                // `flag` is captured by value because the local lists are gone when a slow step
                // answers. Completions can arrive in any order, each setting its own flag.
                RunStep(fanOut[i], [this, flag] {
                    IncreaseProgress();
                    SetFlag(flag);
                });
            }
        });
    });
}

// Reached directly from chain A, from the timer, or by its registered name. It returns while a
// flag is missing; `goPassed` then lets the final steps start once per attempt, even if it is
// called again.
void UILoginController::Go() {
    for (bool f : separateLoaded)
        if (!f) return;
    CancelInvoke("Go");
    if (goPassed) return;
    goPassed = true;
    RunStep(StepOf(Part::Final, 0), [this] {
        IncreaseProgress();
        RunStep(StepOf(Part::Final, 1), [this] { ChooseScene(); });
    });
}

// An unnamed player goes to the name scene without publishing here, since that scene by default
// runs the same publishing step after the name is set. With a name, publishing comes first and the
// tutorial state then decides between menu and training.
void UILoginController::ChooseScene() {
    Statics& s = S();
    engine::World& w = GetWorld();
    bool named = s.hasDisplayName ? s.hasDisplayName() : DefaultHasDisplayName();
    if (!named) {
        w.Scenes().Load("FirstSetCharacterInfo");
        return;
    }
    RunStep(StepOf(Part::Final, 2), [this] {
        Statics& st = S();
        engine::World& world = GetWorld();
        bool done = st.isTutorialDone ? st.isTutorialDone("Tutorial_Training") : DefaultIsTutorialDone("Tutorial_Training");
        if (done) {
            world.Scenes().Load("Menu");
        } else {
            Master::S().currentGameMode = Master::GameMode::Training;
            world.Scenes().Load("Map_Training");
        }
    });
}

// A total of -1 uses the fixed step; a positive total gives its share, so 20 adds 0.05. Zero or
// another negative value falls back to 32 and adds 0.03125, which avoids a division by zero.
void UILoginController::IncreaseProgress(int totalTask) {
    loadingAmount += totalTask == -1 ? kStep : 1.0f / float(totalTask > 0 ? totalTask : 32);
}

// The bar moves towards `loadingAmount` at 0.6 a second and is clamped to it: at 0.09 with a
// target of 0.10, a frame of 0.02 seconds adds 0.012, and 0.102 is cut back to 0.10.
void UILoginController::Update() {
    if (loadingAmount > loadingForcegroundFill) loadingForcegroundFill += 0.6f * GetWorld().GetTime().deltaTime;
    if (loadingAmount < loadingForcegroundFill) loadingForcegroundFill = loadingAmount;
    if (auto* fill = loadingForceground.Get()) fill->SetFillAmount(loadingForcegroundFill);
}

}  // namespace game
