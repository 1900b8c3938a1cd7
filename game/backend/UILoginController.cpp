#include "game/backend/UILoginController.h"

#include "engine/Engine.h"
#include "game/backend/FacebookController.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/PrivacyPolicyDialog.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginControllerTemplates.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/foundation/Master.h"
#include "game/foundation/Record.h"
#include "game/foundation/VersionController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/AdsController.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "platform/attribution/Attribution.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

using Step = UILoginController::Step;
using OnFail = UILoginController::OnFail;

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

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

// The loaders built so far, by step name. A module that builds one of the placeholders adds
// its call here and drops the name from kPlaceholderSteps.
const std::map<std::string, Step>& Loaders() {
    static const std::map<std::string, Step> table = {
        {"PlayFabManager.GetAllData",
         [](std::function<void()> ok, OnFail fail) {
             PlayFabManager::Instance()->GetAllData(std::move(ok), [fail](const std::string& e) { fail(e); });
         }},
        {"AssetBundleManager.GetBaseDataAndCheck",
         [](std::function<void()> ok, OnFail fail) {
             AssetBundleManager::Instance()->GetBaseDataAndCheck(std::move(ok), [fail] { fail("AssetBundles_New"); });
         }},
        {"PlayFabManager.GetPlayerProfile",
         [](std::function<void()> ok, OnFail fail) {
             PlayFabManager::Instance()->GetPlayerProfile([ok](const PlayFabManager::PlayerProfileModel&) { ok(); },
                                                          [fail] { fail("player profile"); });
         }},
        {"PlayFabManager.GetUserAccountInfo",
         [](std::function<void()> ok, OnFail fail) {
             PlayFabManager::Instance()->GetUserAccountInfo([ok](const PlayFabManager::AccountInfo&) { ok(); },
                                                            [fail] { fail("account information"); });
         }},
        {"StatsDataController.SetLastLoginTime",
         [](std::function<void()> ok, OnFail fail) {
             StatsDataController::Instance()->SetLastLoginTime(std::move(ok), [fail] { fail("server time"); });
         }},
        {"StatsDataController.GetDataOnServer",
         [](std::function<void()> ok, OnFail fail) {
             StatsDataController::Instance()->GetDataOnServer(std::move(ok), [fail] { fail("statistics"); });
         }},
        {"StatsDataController.GetDailyOnlineTimeOnServer",
         [](std::function<void()> ok, OnFail fail) {
             StatsDataController::Instance()->GetDailyOnlineTimeOnServer([ok](int) { ok(); },
                                                                        [fail] { fail("OnlineTime"); });
         }},
        {"NoticeDataController.GetBaseDataOnServer",
         [](std::function<void()> ok, OnFail fail) {
             NoticeDataController::Instance()->GetBaseDataOnServer(std::move(ok), std::move(fail));
         }},
        {"ItemDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             economy::ItemDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"ItemBaseData\" or \"Items\" could not be read"); });
         }},
        {"CurrencyController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             economy::CurrencyController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("the balances or \"CurrencyPacks\" could not be read"); });
         }},
        {"EnergyDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             economy::EnergyDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"EnergyBaseData\" or \"EnergyData\" could not be read"); });
         }},
        {"MatchDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             MatchDataController::Instance()->GetAndSetData(std::move(ok), [fail] { fail("MatchBaseData_2.0"); });
         }},
        {"TopUpDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             shop::TopUpDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"TopUpBaseData\" or \"TopUpData\" could not be read"); });
         }},
        {"VIPDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             shop::VIPDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"VIPBaseData\" or \"VIPData\" could not be read"); });
         }},
        {"IAPController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             shop::IAPController::Instance()->GetAndSetData(std::move(ok), [fail] { fail("\"IAPBaseData\" could not be read"); });
         }},
        {"AdsController.GetBaseDataOnServer",
         [](std::function<void()> ok, OnFail fail) {
             shop::AdsController::Instance()->GetBaseDataOnServer(std::move(ok),
                                                                  [fail] { fail("\"AdsSetting\" could not be read"); });
         }},
        {"RewardDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             rewards::RewardDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"RewardBaseData_2.0\" or \"RewardData_2.0\" could not be read"); });
         }},
        {"CharacterSkinDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             character::CharacterSkinDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"CharacterSkins\" could not be read"); });
         }},
        {"GunDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             weapons::GunDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"Guns_2.0\" could not be read"); });
         }},
        {"SecondWeaponDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             weapons::SecondWeaponDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"SecondWeapons_2.0\" could not be read"); });
         }},
        {"MiniGameDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             liveops::MiniGameDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"MiniGamesData\" could not be read"); });
         }},
        {"GemstoneDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             character::GemstoneDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"GemstoneData\" could not be read"); });
         }},
        {"AchievementDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             liveops::AchievementDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"AchievementBaseData\" or \"AchievementData\" could not be read"); });
         }},
        {"CharacterDataController.GetAndSetData",
         [](std::function<void()> ok, OnFail fail) {
             character::CharacterDataController::Instance()->GetAndSetData(
                 std::move(ok), [fail] { fail("\"Character\" could not be read"); });
         }},
        {"StatsDataController.StartCountDailyOnlineTime",
         [](std::function<void()> ok, OnFail) {
             StatsDataController::Instance()->StartCountDailyOnlineTime();
             ok();
         }},
    };
    return table;
}

bool FacebookReady() {
    auto& s = UILoginController::S();
    return s.facebookInitialised ? s.facebookInitialised() : FacebookController::Instance()->IsInitialized();
}

void CloseLoadingAlert() {
    if (UILoginController::S().closeLoadingAlert) UILoginController::S().closeLoadingAlert();
    else DialogController::CloseLoadingAlertDialog();
}

}  // namespace

const std::vector<std::string>& UILoginController::kPlaceholderSteps() {
    static const std::vector<std::string> placeholders = {
        "GiftCenterDataController.GetAndSetData",
        "DailyQuestDataController.GetAndSetData",
        "TutorialDataController.GetDataOnServer",
        "RankingDataController.GetAndSetData",
        "ZombieMatchDataController.GetAndSetData",
        "ZombieDataController.GetAndSetData",
        "CharacterDataController.SetPublisherData",
    };
    return placeholders;
}

const std::vector<std::string>& UILoginController::ChainSteps() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {"PlayFabManager.GetAllData", "AssetBundleManager.GetBaseDataAndCheck"};
        for (const auto* list : {&kPrefix, &kChainA, &kChainB, &kFanOut}) v.insert(v.end(), list->begin(), list->end());
        v.push_back("CharacterDataController.GetAndSetData");
        v.push_back("StatsDataController.StartCountDailyOnlineTime");
        v.push_back("CharacterDataController.SetPublisherData");
        return v;
    }();
    return all;
}

bool UILoginController::HasLoader(const std::string& name) { return Loaders().count(name) > 0; }

void UILoginController::RunNamedStep(const std::string& name, std::function<void()> onComplete, OnFail onFail) {
    auto it = S().steps.find(name);
    if (it != S().steps.end() && it->second) {
        it->second(std::move(onComplete), std::move(onFail));
        return;
    }
    auto loader = Loaders().find(name);
    if (loader != Loaders().end()) {
        loader->second(std::move(onComplete), std::move(onFail));
        return;
    }
    engine::CurrentWorld().GetLog().Info(name + ": not built yet, completes at once");
    if (onComplete) onComplete();
}

bool UILoginController::DefaultHasDisplayName() {
    const auto& profile = PlayFabManager::Instance()->playerProfile;
    return profile && profile->DisplayName && !profile->DisplayName->empty();
}

bool UILoginController::DefaultIsTutorialDone(const std::string& tutorial) {
    bool done = false;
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
    RegisterLoginDialogTemplates(world.GetResources());
    {
        engine::World::Scope scope(world);
        // A fresh login after a lost connection tells the scene it is a reconnection.
        if (!Master::S().setReconnectFlag) Master::S().setReconnectFlag = [](bool v) { S().isReconnect = v; };
    }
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
    for (const char* name : {"Menu", "Map_Training", "FirstSetCharacterInfo"}) {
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
            m->pending = false;
        };
        if (S().signIn) {
            S().signIn(me->loginType, onComplete, onFail);
            return;
        }
        // The gateway shows the connection-failure alert itself when the backend refuses.
        PlayFabManager::Instance()->Login(onComplete, [onFail] { onFail("the backend sign-in failed"); },
                                          me->loginType);
    };
    GeoDataController::Instance()->GetGeoData(signIn);
}

void UILoginController::Fail(const std::string& what, const std::string& error) {
    if (failed) return;
    failed = true;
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
    bool named = s.hasDisplayName ? s.hasDisplayName() : DefaultHasDisplayName();
    if (!named) {
        w.Scenes().Load("FirstSetCharacterInfo");
        return;
    }
    RunStep("CharacterDataController.SetPublisherData", [this] {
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

void UILoginController::IncreaseProgress(int totalTask) {
    loadingAmount += totalTask == -1 ? kStep : 1.0f / float(totalTask > 0 ? totalTask : 32);
}

void UILoginController::Update() {
    if (loadingAmount > loadingForcegroundFill) loadingForcegroundFill += 0.6f * GetWorld().GetTime().deltaTime;
    if (loadingAmount < loadingForcegroundFill) loadingForcegroundFill = loadingAmount;
    if (auto* fill = loadingForceground.Get()) fill->SetFillAmount(loadingForcegroundFill);
}

}  // namespace game
