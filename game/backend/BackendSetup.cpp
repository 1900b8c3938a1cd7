/*
 * Connects the backend to a world at start-up: it registers the login scenes and steps, lets
 * PlayFabManager serve title data and installs the progress alert functions. Those two functions
 * share a per-world count of open calls. Opening raises it and hands out a handle, closing that
 * handle lowers it, and the alert goes away when the count reaches zero.
 */
#include "game/backend/BackendSetup.h"

#include "engine/World.h"
#include "game/backend/BackendAlerts.h"
#include "game/backend/LoginSteps.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/ProgressingAlertDialog.h"
#include "game/foundation/Master.h"

namespace game {

namespace {

using OnFail = LoginSteps::OnFail;
using Done = std::function<void()>;

// The gateway's own steps and those of the foundation's modules that read through it.
void RegisterLoginSteps(engine::World& world) {
    // Wraps the settings these steps share. Each loader must report through exactly the callbacks
    // it is given, as they are how a step tells its outcome.
    auto add = [&world](const char* name, LoginSteps::Loader loader, const char* failText) {
        LoginSteps::Register(world, {name, std::move(loader), true, failText});
    };
    add("PlayFabManager.GetAllData",
        [](Done ok, OnFail fail) {
            PlayFabManager::Instance()->GetAllData(std::move(ok), [fail](const std::string& e) { fail(e); });
        },
        "");
    add("AssetBundleManager.GetBaseDataAndCheck",
        [](Done ok, OnFail fail) {
            AssetBundleManager::Instance()->GetBaseDataAndCheck(std::move(ok), std::move(fail));
        },
        "AssetBundles_New");
    add("PlayFabManager.GetPlayerProfile",
        [](Done ok, OnFail fail) {
            // A step's success callback takes no argument, so the profile is dropped here; the
            // account information and online time steps do the same with their results.
            PlayFabManager::Instance()->GetPlayerProfile([ok](const PlayFabManager::PlayerProfileModel&) { ok(); },
                                                         std::move(fail));
        },
        "player profile");
    add("PlayFabManager.GetUserAccountInfo",
        [](Done ok, OnFail fail) {
            PlayFabManager::Instance()->GetUserAccountInfo([ok](const PlayFabManager::AccountInfo&) { ok(); },
                                                           std::move(fail));
        },
        "account information");
    add("StatsDataController.SetLastLoginTime",
        [](Done ok, OnFail fail) { StatsDataController::Instance()->SetLastLoginTime(std::move(ok), std::move(fail)); },
        "server time");
    add("StatsDataController.GetDataOnServer",
        [](Done ok, OnFail fail) { StatsDataController::Instance()->GetDataOnServer(std::move(ok), std::move(fail)); },
        "statistics");
    add("StatsDataController.GetDailyOnlineTimeOnServer",
        [](Done ok, OnFail fail) {
            StatsDataController::Instance()->GetDailyOnlineTimeOnServer([ok](int) { ok(); }, std::move(fail));
        },
        "OnlineTime");
    add("NoticeDataController.GetBaseDataOnServer",
        [](Done ok, OnFail fail) { NoticeDataController::Instance()->GetBaseDataOnServer(std::move(ok), std::move(fail)); },
        "");
    add("StatsDataController.StartCountDailyOnlineTime",
        [](Done ok, OnFail) {
            // Starting the count reports nothing back, so the step signals success itself; without
            // that call it would never end.
            StatsDataController::Instance()->StartCountDailyOnlineTime();
            ok();
        },
        "");
}

}  // namespace

void BackendSetup::Install(engine::World& world) {
    UILoginController::RegisterScenes(world);
    RegisterLoginSteps(world);

    // The calls below find their statics through the current world, so this world has to be
    // current while they are set. The installed functions run later and use whichever world is
    // current then.
    engine::World::Scope scope(world);
    // The foundation reads title data through the app-wide object's seam; the gateway's cache
    // answers it (the gateway's Awake sets the same, for worlds without this Install).
    PlayFabManager::ServeTitleData();
    // The progress alert around balance changes: one alert, open while any change is under way.
    BackendAlerts::S().showProgressing = []() -> BackendAlerts::ProgressHandle {
        engine::GameObject* go = DialogController::Show("ProgressingAlertDialog", {}, nullptr, true, 1, false);
        // A dialog that could not be shown is not counted, and closing its null handle does
        // nothing.
        if (!go) return nullptr;
        ++S().progressingOpen;
        // The flag belongs to one call, and the handle hides its type; closeProgressing must cast
        // it back to bool.
        return std::make_shared<bool>(false);  // set once its call has closed it
    };
    BackendAlerts::S().closeProgressing = [](const BackendAlerts::ProgressHandle& handle) {
        auto* closed = static_cast<bool*>(handle.get());
        // Closing the same handle twice counts once. With two changes under way, a repeated close
        // of the first leaves the count at 1, so the alert stays up for the second.
        if (!closed || *closed) return;
        *closed = true;
        if (--S().progressingOpen > 0) return;
        // Brings a count that fell below zero back to zero, so that the next alert starts from a
        // true count.
        S().progressingOpen = 0;
        for (auto* alert : engine::CurrentWorld().FindObjectsOfType<ProgressingAlertDialog>())
            if (alert->isShowing) alert->Close();
    };
}

// Kept per world, so changes under way in one world do not hold another's alert open.
BackendSetup::Statics& BackendSetup::S() { return engine::CurrentWorld().StaticsOf<BackendSetup>(); }

}  // namespace game
