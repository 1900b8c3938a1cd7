#include "game/foundation/Master.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "game/foundation/Extension.h"

namespace game {

void Master::RegisterOps(engine::OpRegistrar<Master>& ops) {
    ops.Add("UnloadUnusedAssets", &Master::UnloadUnusedAssets);
    ops.Add("GoToGameOnStore", &Master::GoToGameOnStore);
    ops.Add("GoToDeveloperStore", &Master::GoToDeveloperStore);
    ops.Add("GoToShareLink", &Master::GoToShareLink);
    ops.Add("ReLogin", &Master::ReLogin);
}

void Master::Awake() {
    engine::World& w = GetWorld();
    S().screenNeverSleeps = true;
    w.GetTime().targetFrameRate = 30;
    if (w.FindObjectsOfType<Master>().size() > 1) {
        // A scene that brings its own Master: the one already running stays.
        duplicate = true;
        w.Destroy(&GetGameObject());
        return;
    }
    w.DontDestroyOnLoad(&GetGameObject());
    S().platform = Platform::Android;
    // The utility instance lives on this object: never inactive, there for the whole run.
    if (!GetComponent<Extension>()) GetGameObject().AddComponent<Extension>();
}

void Master::OnEnable() {
    if (duplicate || enabledOnce) return;
    enabledOnce = true;
    StartRoutine(InternetProbe());
    InvokeRepeating("UnloadUnusedAssets", 30, 30);
}

// The probe keeps its state in members: the routine itself holds no locals across its waits.
engine::Routine Master::InternetProbe() {
    for (;;) {
        if (StartProbeRequest()) {
            co_await engine::WaitUntil([this] { return ProbeAnswered(); });
            FinishProbe();
        }
        co_await engine::WaitForSeconds(5);
    }
}

bool Master::StartProbeRequest() {
    engine::web::WebClient& web = GetWorld().Service<engine::web::WebClient>();
    const std::string& address = web.Settings().probeAddress;
    // Without an address the probe only looks again later, in case a configuration sets one.
    if (address.empty()) return false;
    probeRequest = web.Get(address, S().probeTimeout);
    return true;
}

bool Master::ProbeAnswered() const { return !probeRequest || probeRequest->IsDone(); }

void Master::FinishProbe() {
    bool ok = probeRequest && !probeRequest->IsError();
    probeRequest.reset();
    if (ok) {
        outageAlertShown = false;
        return;
    }
    // One alert per outage, so a prompt the player is answering is not replaced every cycle.
    if (!outageAlertShown && S().showConnectFailAlert) {
        outageAlertShown = true;
        engine::Ref<Master> self(this);
        S().showConnectFailAlert("AlertDialog/Connect fail", "AlertDialog/Connect fail content", [self] {
            if (Master* m = self.Get()) m->ReLogin(true);
        });
    }
    GetWorld().GetLog().Info("faild to connect to internet, trying after 2 seconds.");
}

void Master::ReadTitleData(const std::string& key, std::function<void(const std::string&)> onComplete,
                           std::function<void(const std::string&)> onFail) {
    const TitleDataRead& read = S().getTitleData;
    if (read) {
        read(key, std::move(onComplete), std::move(onFail));
        return;
    }
    if (onFail) onFail("no title-data source");
}

void Master::GetBaseDataOnServer(std::function<void()> onComplete, std::function<void()> onFail) {
    Statics& s = S();
    if (!s.getTitleData) {
        GetWorld().GetLog().Error(std::string("Master: no title-data source to read \"") + KEYBASEDATAONSERVER + "\"");
        if (onFail) onFail();
        return;
    }
    engine::Ref<Master> self(this);
    s.getTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            Master* m = self.Get();
            if (!m) return;
            std::string error;
            std::optional<GameInfo> info = Extension::DeserializeObject<GameInfo>(text, &error);
            if (!info) {
                m->GetWorld().GetLog().Error(std::string("Master: \"") + KEYBASEDATAONSERVER +
                                             "\" is not a game information record: " + error);
                if (onFail) onFail();
                return;
            }
            m->gameInfo = std::move(*info);
            if (onComplete) onComplete();
        },
        [onFail](const std::string&) {
            if (onFail) onFail();
        });
}

float Master::IncreaseValues(float val, int times, float increaseVal, bool isPercent) {
    if (!isPercent) return val + static_cast<float>(times) * increaseVal;
    for (int i = 0; i < times; ++i) {
        float gain = val * increaseVal;
        gain = gain / 100.0f;
        const float next = val + gain;
        // Once a step changes nothing (or the value is past a float) the rest would not either:
        // a stored count of 2^31-1 ends here, not after two billion steps.
        const bool settled = next == val || !std::isfinite(next);
        val = next;
        if (settled) break;
    }
    float w = val * 10.0f;
    float rounded = std::nearbyint(w);  // nearest integer, an exact half to the even one
    return rounded / 10.0f;
}

static std::string D2(long long v) {
    char buf[32];
    if (v < 0) std::snprintf(buf, sizeof buf, "-%02lld", -v);
    else std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

std::string Master::ConvertSecondsToMinutes(int seconds) {
    long long s = seconds;
    return D2((s / 60) % 60) + ":" + D2(s % 60);
}

std::string Master::ConvertSecondsToHours(int seconds) {
    long long s = seconds;
    return D2(s / 3600) + ":" + D2((s / 60) % 60) + ":" + D2(s % 60);
}

void Master::OpenLink(const std::string& url, const char* what) {
    engine::Log& log = GetWorld().GetLog();
    if (url.empty()) {
        log.Warning(std::string("Master: no link for ") + what);
        return;
    }
    // Links come from title data: only web pages over https and the store schemes open.
    bool allowed = url.rfind("https://", 0) == 0 || url.rfind("market://", 0) == 0 || url.rfind("itms-apps://", 0) == 0;
    if (!allowed) {
        log.Error(std::string("Master: refused to open the link for ") + what + ": " + url);
        return;
    }
    if (S().openUrl) S().openUrl(url);
    else log.Info("Master: open " + url);
}

void Master::GoToGameOnStore() { OpenLink(gameInfo.linkGooglePlay, "the game's store page"); }
void Master::GoToDeveloperStore() { OpenLink(gameInfo.linkGooglePlayDeveloperStore, "the developer's store page"); }
void Master::GoToShareLink() { OpenLink(gameInfo.shareAppflyerLink, "sharing"); }

void Master::ReLogin(bool isReconnect) {
    engine::World& w = GetWorld();
    if (S().setReconnectFlag) S().setReconnectFlag(isReconnect);
    w.Scenes().Load("Login");
    w.Destroy(&GetGameObject());
}

void Master::UnloadUnusedAssets() { GetWorld().GetResources().UnloadUnusedAssets(); }

}  // namespace game
