#include "game/backend/UILoginController.h"

#include "game/backend/GeoDataController.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/PrivacyPolicyDialog.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/foundation/Master.h"

namespace game {

namespace {

// The loading phase, by step name. Flags: -1 none.
const std::vector<std::string> kPrefix = {
    "PlayFabManager.GetPlayerProfile",        "PlayFabManager.GetUserAccountInfo",
    "StatsDataController.SetLastLoginTime",   "StatsDataController.GetDataOnServer",
    "GiftCenterDataController.GetAndSetData", "StatsDataController.GetDailyOnlineTimeOnServer"};
const std::vector<std::string> kChainA = {"ItemDataController.GetAndSetData", "TopUpDataController.GetAndSetData",
                                          "VIPDataController.GetAndSetData"};
const std::vector<std::string> kChainB = {"CharacterSkinDataController.GetAndSetData", "GunDataController.GetAndSetData",
                                          "SecondWeaponDataController.GetAndSetData",
                                          "MiniGameDataController.GetAndSetData"};
const std::vector<int> kChainBFlags = {-1, 1, 2, 3};
// Flags 4..17, started one after another without waiting.
const std::vector<std::string> kFanOut = {
    "IAPController.GetAndSetData",         "DailyQuestDataController.GetAndSetData",
    "AchievementDataController.GetAndSetData", "RewardDataController.GetAndSetData",
    "TutorialDataController.GetDataOnServer",  "MatchDataController.GetAndSetData",
    "CurrencyController.GetAndSetData",    "RankingDataController.GetAndSetData",
    "NoticeDataController.GetBaseDataOnServer", "AdsController.GetBaseDataOnServer",
    "ZombieMatchDataController.GetAndSetData", "ZombieDataController.GetAndSetData",
    "GemstoneDataController.GetAndSetData", "EnergyDataController.GetAndSetData"};
const std::vector<std::string> kBeforeLoad = {"PlayFabManager.GetAllData", "Master.GetBaseDataOnServer"};

}  // namespace

const std::vector<std::string>& UILoginController::kPlaceholderSteps() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = kBeforeLoad;
        v.push_back("AssetBundleManager.GetBaseDataAndCheck");
        for (const auto* list : {&kPrefix, &kChainA, &kChainB, &kFanOut}) v.insert(v.end(), list->begin(), list->end());
        v.push_back("CharacterDataController.GetAndSetData");
        v.push_back("StatsDataController.StartCountDailyOnlineTime");
        v.push_back("CharacterDataController.SetPublisherData");
        return v;
    }();
    return all;
}

const char* UILoginController::LoginTypeName(LoginType t) {
    switch (t) {
        case LoginType::Facebook: return "Facebook";
        case LoginType::Google: return "Google";
        default: return "CustomID";
    }
}

void UILoginController::RegisterOps(engine::OpRegistrar<UILoginController>& ops) {
    ops.Add("LoginWithFacebook", &UILoginController::LoginWithFacebook);
    ops.Add("LoginWithGoogle", &UILoginController::LoginWithGoogle);
    ops.Add("LoginWithCustomID", &UILoginController::LoginWithCustomID);
    ops.Add("doLogin", &UILoginController::doLogin);
    ops.Add("Go", &UILoginController::Go);
}

void UILoginController::RegisterScenes(engine::World& world) {
    auto& scenes = world.Scenes();
    if (!scenes.Has("FirstSetCharacterInfo")) UIFirstSetCharacterInfoController::RegisterScene(world);
    scenes.Register("Login", [](engine::World& w, engine::Scene&) {
        w.CreateObject("UILoginController")->AddComponent<UILoginController>();
    });
    for (const char* name : {"Menu", "Map_Training", "FirstSetCharacterInfo"}) {
        if (scenes.Has(name)) continue;
        std::string n = name;
        scenes.Register(n, [n](engine::World& w, engine::Scene&) {
            w.CreateObject("Placeholder: the scene \"" + n + "\" is not built yet");
            w.GetLog().Info("Scene \"" + n + "\" is a placeholder: not built yet");
        });
    }
}

void UILoginController::Start() {
    loadingForcegroundFill = 0;
    loadingBarShown = false;
    loginButtonsShown = true;
    downloadingAssetBarShown = false;
    if (GetWorld().Prefs().GetInt("AgreedPrivacyPolicy", 0) != 0) {
        AfterConsent();
        return;
    }
    engine::Ref<UILoginController> self(this);
    auto onAgree = [self] {
        if (UILoginController* me = self.Get()) me->AfterConsent();
    };
    if (S().showPrivacyPolicyDialog)
        S().showPrivacyPolicyDialog(onAgree);
    else
        PrivacyPolicyDialog::Show()->onAgreeCompleted = onAgree;
}

void UILoginController::AfterConsent() {
    S().checkNotice = true;
    CheckRelogin();
    CheckLogin();
}

void UILoginController::CheckRelogin() {
    if (S().isReconnect && S().inRoom && S().inRoom() && S().leaveRoom) S().leaveRoom();
}

void UILoginController::CheckLogin() {
    auto& prefs = GetWorld().Prefs();
    if (prefs.GetInt("isLoggedInBefore", 0) == 0) return;
    std::string type = prefs.GetString("loggedInType", "");
    StartLogin(type == "Facebook" ? LoginType::Facebook : type == "Google" ? LoginType::Google : LoginType::CustomID);
}

void UILoginController::StartLogin(LoginType type) {
    // One attempt at a time: a press during a running attempt is ignored.
    if (pending) {
        GetWorld().GetLog().Info("UILoginController: a sign-in is already under way");
        return;
    }
    pending = true;
    failed = false;
    goPassed = false;
    ++attempt;
    loginType = type;
    loadingForcegroundFill = 0;
    Statics& s = S();
    if (!(s.isLoadingAlertShown && s.isLoadingAlertShown()) && s.showLoadingAlert) {
        const char* term = type == LoginType::Facebook ? "LoginWithFacebook"
                           : type == LoginType::Google ? "LoginWithGoogle"
                                                       : "LoginAsGuest";
        s.showLoadingAlert(std::string(term) + "...");
    }
    if (type != LoginType::Facebook || !s.facebookInitialised || s.facebookInitialised()) {
        doLogin();
    } else {
        facebookWaited = 0;
        InvokeRepeating("doLogin", 1, 1);
    }
}

void UILoginController::doLogin() {
    Statics& s = S();
    if (loginType == LoginType::Facebook && s.facebookInitialised && !s.facebookInitialised()) {
        facebookWaited += 1;
        if (facebookWaited >= s.facebookWaitLimit) {
            CancelInvoke("doLogin");
            GetWorld().GetLog().Error("UILoginController: the Facebook SDK did not get ready in time");
            if (s.closeLoadingAlert) s.closeLoadingAlert();
            pending = false;  // back to the login buttons
        }
        return;
    }
    CancelInvoke("doLogin");
    engine::Ref<UILoginController> self(this);
    int mine = attempt;
    auto signIn = [self, mine] {
        UILoginController* me = self.Get();
        if (!me || me->attempt != mine) return;
        Statics& st = S();
        if (!st.signIn) {
            me->Fail("PlayFabManager.Login", "no backend sign-in");
            return;
        }
        st.signIn(
            me->loginType,
            [self, mine] {
                if (UILoginController* m = self.Get(); m && m->attempt == mine) m->AfterSignIn();
            },
            [self, mine](const std::string& error) {
                UILoginController* m = self.Get();
                if (!m || m->attempt != mine) return;
                m->GetWorld().GetLog().Error("UILoginController: sign-in failed: " + error);
                if (S().closeLoadingAlert) S().closeLoadingAlert();
                m->pending = false;
            });
    };
    GeoDataController::Instance()->GetGeoData(signIn);
}

void UILoginController::Fail(const std::string& what, const std::string& error) {
    if (failed) return;
    failed = true;
    CancelInvoke("Go");
    GetWorld().GetLog().Error("UILoginController: " + what + " failed: " + error);
    if (S().closeLoadingAlert) S().closeLoadingAlert();
    // Every failure ends in the connection-failure alert; its Yes is a fresh login.
    if (Master::S().showConnectFailAlert) {
        Master::S().showConnectFailAlert("ConnectFail", "ConnectFailContent", [] {
            Master::Instance()->ReLogin(false);
        });
    }
}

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
    auto it = S().steps.find(name);
    if (it == S().steps.end() || !it->second) {
        if (name == "NoticeDataController.GetBaseDataOnServer") {
            NoticeDataController::Instance()->GetBaseDataOnServer(done, fail);
            return;
        }
        GetWorld().GetLog().Info(name + ": not built yet, completes at once");
        done();
        return;
    }
    it->second(done, fail);
}

void UILoginController::AfterSignIn() {
    Statics& s = S();
    if (s.trackEvent) s.trackEvent("af_login");
    auto& prefs = GetWorld().Prefs();
    prefs.SetInt("isLoggedInBefore", 1);
    prefs.SetString("loggedInType", LoginTypeName(loginType));
    prefs.Save();
    if (s.closeLoadingAlert) s.closeLoadingAlert();
    downloadingAssetBarShown = true;
    loginButtonsShown = false;
    loadingBarShown = false;
    downloadingAssetTitleShown = false;
    downloadingProgress = "CheckingAssetBundles";

    RunStep("PlayFabManager.GetAllData", [this] {
        engine::Ref<UILoginController> self(this);
        int mine = attempt;
        auto alive = [self, mine]() -> UILoginController* {
            UILoginController* me = self.Get();
            return me && me->attempt == mine && !me->failed ? me : nullptr;
        };
        Master::Instance()->GetBaseDataOnServer(
            [alive] {
                UILoginController* me = alive();
                if (!me) return;
                auto bundles = [me] {
                    me->RunStep("AssetBundleManager.GetBaseDataAndCheck", [me] {
                        me->loadingBarShown = true;
                        me->loginButtonsShown = false;
                        me->downloadingAssetBarShown = false;
                        me->IncreaseProgress();
                        me->LoadData();
                    });
                };
                if (!S().checkVersion) {
                    me->GetWorld().GetLog().Info("VersionController.CheckVersion: not built yet, completes at once");
                    bundles();
                    return;
                }
                S().checkVersion(
                    [alive, bundles](bool newer) {
                        UILoginController* m = alive();
                        if (!m) return;
                        if (newer) {
                            m->GetWorld().GetLog().Info("UILoginController: a newer version is published");
                            return;  // the update prompt is on screen; the chain ends here
                        }
                        bundles();
                    },
                    [alive](const std::string& error) {
                        if (UILoginController* m = alive()) m->Fail("VersionController.CheckVersion", error);
                    });
            },
            [alive] {
                if (UILoginController* me = alive()) me->Fail("Master.GetBaseDataOnServer", "GameInfoData");
            });
    });
}

void UILoginController::RunSequence(std::vector<std::string> names, size_t index, std::vector<int> flags,
                                    std::function<void()> done) {
    if (index >= names.size()) {
        if (done) done();
        return;
    }
    std::string name = names[index];
    RunStep(name, [this, names = std::move(names), index, flags = std::move(flags), done = std::move(done)]() mutable {
        IncreaseProgress();
        if (index < flags.size() && flags[index] >= 0) SetFlag(flags[index]);
        RunSequence(std::move(names), index + 1, std::move(flags), std::move(done));
    });
}

void UILoginController::SetFlag(int flag) {
    if (flag >= 0 && flag < kFlagCount) separateLoaded[size_t(flag)] = true;
}

void UILoginController::LoadData() {
    separateLoaded = {};
    IncreaseProgress();
    std::vector<int> prefixFlags(kPrefix.size(), -1);
    prefixFlags.back() = 0;
    RunSequence(kPrefix, 0, prefixFlags, [this] {
        RunSequence(kChainA, 0, {}, [this] {
            bool all = true;
            for (bool f : separateLoaded) all = all && f;
            if (all)
                Go();
            else
                InvokeRepeating("Go", 1, 1);
        });
        RunSequence(kChainB, 0, kChainBFlags, [this] {
            for (size_t i = 0; i < kFanOut.size(); ++i) {
                int flag = int(i) + 4;
                RunStep(kFanOut[i], [this, flag] {
                    IncreaseProgress();
                    SetFlag(flag);
                });
            }
        });
    });
}

void UILoginController::Go() {
    for (bool f : separateLoaded)
        if (!f) return;
    CancelInvoke("Go");
    if (goPassed) return;
    goPassed = true;
    RunStep("CharacterDataController.GetAndSetData", [this] {
        IncreaseProgress();
        RunStep("StatsDataController.StartCountDailyOnlineTime", [this] { ChooseScene(); });
    });
}

void UILoginController::ChooseScene() {
    Statics& s = S();
    engine::World& w = GetWorld();
    if (!(s.hasDisplayName && s.hasDisplayName())) {
        w.Scenes().Load("FirstSetCharacterInfo");
        return;
    }
    RunStep("CharacterDataController.SetPublisherData", [this] {
        Statics& st = S();
        engine::World& world = GetWorld();
        if (st.isTutorialDone && st.isTutorialDone("Tutorial_Training")) {
            world.Scenes().Load("Menu");
        } else {
            Master::S().currentGameMode = Master::GameMode::Training;
            world.Scenes().Load("Map_Training");
        }
    });
}

void UILoginController::IncreaseProgress(int totalTask) {
    loadingAmount += totalTask == -1 ? kStep : 1.0f / float(totalTask > 0 ? totalTask : 32);
}

void UILoginController::Update() {
    if (loadingAmount > loadingForcegroundFill) loadingForcegroundFill += 0.6f * GetWorld().GetTime().deltaTime;
    if (loadingAmount < loadingForcegroundFill) loadingForcegroundFill = loadingAmount;
}

}  // namespace game
