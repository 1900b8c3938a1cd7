#pragma once
// The app-wide object: frame rate and screen, the internet probe with its fresh-login offer,
// the timed asset release, the game information record "GameInfoData", the current game mode,
// and the helpers every subsystem shares (growth formula, deep copies and byte payloads of
// records, time texts, store links, fresh login).
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/World.h"
#include "engine/web/WebClient.h"
#include "game/foundation/Payload.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class Master : public Singleton<Master> {
    VEX_COMPONENT(Master, Singleton<Master>)

public:
    static constexpr const char* KEYBASEDATAONSERVER = "GameInfoData";

    enum class GameMode { Classic = 0, Training = 1, Zombie = 2 };
    VEX_ENUM_RANGE(GameMode, Classic, Zombie)
    enum class Platform { Android = 0, iOS = 1 };
    VEX_ENUM_RANGE(Platform, Android, iOS)

    // The game information record, title data "GameInfoData".
    struct GameInfo {
        std::string linkWebsite;
        std::string linkWebsiteTournaments;
        std::string linkGooglePlay;
        std::string linkAppStore;
        std::string linkGooglePlayDeveloperStore;
        std::string linkAppsStoreDeveloperStore;
        std::string deepLink;
        std::string shareAppflyerLink;
        std::string bannerImageLink;
        std::string linkToManualTopUpUsingMobile;
        int timesLevelCompleteToShowRatingDialog = 0;
        bool showFirstTopUpDialog = true;
        int minTimesToShowTopUpDialog = 3;
        int timesToShowTopUpDialog = 1;
        VEX_RECORD(GameInfo, VEX_FIELD(linkWebsite, ToString), VEX_FIELD(linkWebsiteTournaments, ToString),
                   VEX_FIELD(linkGooglePlay, ToString), VEX_FIELD(linkAppStore, ToString),
                   VEX_FIELD(linkGooglePlayDeveloperStore, ToString), VEX_FIELD(linkAppsStoreDeveloperStore, ToString),
                   VEX_FIELD(deepLink, ToString), VEX_FIELD(shareAppflyerLink, ToString),
                   VEX_FIELD(bannerImageLink, ToString), VEX_FIELD(linkToManualTopUpUsingMobile, ToString),
                   VEX_FIELD(timesLevelCompleteToShowRatingDialog, ToInt), VEX_FIELD(showFirstTopUpDialog, ToBool),
                   VEX_FIELD(minTimesToShowTopUpDialog, ToInt), VEX_FIELD(timesToShowTopUpDialog, ToInt))
    };

    // The title-data read of the backend gateway (answered from its cache).
    using TitleDataRead = std::function<void(const std::string& key, std::function<void(const std::string&)> onComplete,
                                             std::function<void(const std::string&)> onFail)>;
    // The connection-failure alert: title and content term keys, and the Yes action.
    using ConnectFailAlert =
        std::function<void(const std::string& titleTerm, const std::string& contentTerm, std::function<void()> onYes)>;

    // Reads title data through `getTitleData`; without a source the read fails with that reason.
    static void ReadTitleData(const std::string& key, std::function<void(const std::string&)> onComplete,
                              std::function<void(const std::string&)> onFail);

    struct Statics {
        Platform platform = Platform::Android;
        GameMode currentGameMode = GameMode::Zombie;
        // Seams that later layers install.
        // The probe's address is the web settings' probeAddress (empty: the probe is off).
        float probeTimeout = 10;  // seconds of real time before a probe counts as failed
        TitleDataRead getTitleData;
        ConnectFailAlert showConnectFailAlert;
        std::function<void(const std::string& url)> openUrl;
        std::function<void(bool isReconnect)> setReconnectFlag;  // the login scene's flag
        bool screenNeverSleeps = false;
    };
    static Statics& S() { return StaticsOf<Master>(); }

    static void RegisterOps(engine::OpRegistrar<Master>& ops);

    void Awake() override;
    void OnEnable() override;

    GameInfo gameInfo;

    void GetBaseDataOnServer(std::function<void()> onComplete = nullptr, std::function<void()> onFail = nullptr);

    // Linear growth val + times * increaseVal, or `times` rounds of compound percent growth
    // rounded to one decimal with halves to the even tenth; single precision throughout.
    static float IncreaseValues(float val, int times, float increaseVal, bool isPercent);

    // A deep copy of a record: every nested record and list copied, nothing shared.
    template <class T>
    static T CloneObject(const T& other) {
        std::string error;
        T copy = DeepCopy(other, &error);
        if (!error.empty()) engine::LogError("Master.CloneObject: " + error);
        return copy;
    }
    template <class T>
    static std::shared_ptr<T> CloneObject(const std::shared_ptr<T>& other) {
        return other ? std::make_shared<T>(CloneObject(*other)) : nullptr;
    }
    // The byte payload of a record of the closed payload list (nothing for nothing).
    template <class T>
    static Bytes ObjectToByteArray(const T& obj) {
        return EncodePayload(obj);
    }
    template <class T>
    static Bytes ObjectToByteArray(const T* obj) {
        return obj ? EncodePayload(*obj) : Bytes{};
    }
    // The record back from a payload, only as the type the receiver expects; none (and the
    // reason) for anything else.
    template <class T>
    static std::optional<T> ByteArrayToObject(const Bytes& arrBytes, std::string* error = nullptr) {
        if (arrBytes.empty()) return std::nullopt;
        return DecodePayload<T>(arrBytes, error);
    }

    // "mm:ss" of the minutes (0 to 59) and seconds components.
    static std::string ConvertSecondsToMinutes(int seconds);
    // "hh:mm:ss" with the total hours in the first field (a day reads "24:00:00").
    static std::string ConvertSecondsToHours(int seconds);

    void GoToGameOnStore();
    void GoToDeveloperStore();
    void GoToShareLink();
    void ReLogin(bool isReconnect);
    void UnloadUnusedAssets();

    // True while this object was found to be a second Master and is going away.
    bool IsDuplicate() const { return duplicate; }

    // Opens a link of the game information record; `what` names it in the log lines.
    void OpenLink(const std::string& url, const char* what);

private:
    engine::Routine InternetProbe();
    bool StartProbeRequest();
    bool ProbeAnswered() const;
    void FinishProbe();

    bool duplicate = false;
    bool enabledOnce = false;
    bool outageAlertShown = false;
    std::shared_ptr<engine::web::WebRequest> probeRequest;
};

}  // namespace game
