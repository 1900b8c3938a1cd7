#pragma once
// The career statistics mirrored from the backend, the backend's clock as last read (the only
// clock daily rules and countdowns use), the day's online time with its one-second counter
// (player record "OnlineTime"), the own fighter's match statistics and two local counters.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/World.h"
#include "game/backend/ServerTime.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class StatsDataController : public Singleton<StatsDataController> {
    VEX_COMPONENT(StatsDataController, Singleton<StatsDataController>)

public:
    static constexpr const char* KEY_ONLINE_TIME = "OnlineTime";
    static constexpr const char* kTimeFormat = "MM/dd/yyyy HH:mm:ss";

    // The career statistics; each field is named as its backend statistic.
    struct DataOnServer {
        int TotalKills = 0;
        int TotalDead = 0;
        int TotalWins = 0;
        int TotalLosses = 0;
        int TotalScores = 0;
        VEX_RECORD(DataOnServer, VEX_FIELD(TotalKills, ToInt), VEX_FIELD(TotalDead, ToInt), VEX_FIELD(TotalWins, ToInt),
                   VEX_FIELD(TotalLosses, ToInt), VEX_FIELD(TotalScores, ToInt))
    };

    // Player record "OnlineTime".
    struct OnlineTime {
        std::string LastDateTimeSaved;  // server time of the last save, "MM/dd/yyyy HH:mm:ss"
        int DailyOnlineTime = 0;        // seconds online on that server day
        VEX_RECORD(OnlineTime, VEX_FIELD(LastDateTimeSaved, ToString), VEX_FIELD(DailyOnlineTime, ToInt))
    };

    // One fighter's statistics in one match; part of the match record peers receive.
    struct StatsInMatch {
        int Kills = 0;
        int Dead = 0;
        int Score = 0;
        VEX_RECORD(StatsInMatch, VEX_FIELD(Kills, ToInt), VEX_FIELD(Dead, ToInt), VEX_FIELD(Score, ToInt))
    };

    using Action = std::function<void()>;

    struct Statics {
        // The gift center's part of a new server day: empty the claimed daily-online gifts and
        // save its record; and the refresh of its rows and dialog after each periodic save.
        // The gift center installs both when it loads.
        Action clearDailyOnlineGifts;
        Action refreshDailyOnlineGifts;
    };
    static Statics& S() { return StaticsOf<StatsDataController>(); }

    static void RegisterOps(engine::OpRegistrar<StatsDataController>& ops);

    DataOnServer dataOnServer;
    OnlineTime onlineTime;
    // The stored "OnlineTime" could not be read at the last load: nothing is saved over it.
    bool onlineTimeRefused = false;
    // The own fighter's match statistics; the player's match record holds this same object.
    std::shared_ptr<StatsInMatch> statsInMatch = std::make_shared<StatsInMatch>();
    std::optional<ServerDateTime> serverTime;  // never advanced between reads
    int dailyCountFromZero = 0;

    // Local counters in the preferences; setting one saves the preferences at once.
    static int PlayedMatchTimes();
    static void SetPlayedMatchTimes(int value);
    static int OpenMenuTimes();
    static void SetOpenMenuTimes(int value);

    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // A failed read runs `onFail` when given, and changes nothing.
    void GetStatisticsOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetStatisticsOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetLastLoginTime(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete = nullptr, OnFail onFail = nullptr);
    void GetDailyOnlineTimeOnServer(std::function<void(int)> onComplete = nullptr, OnFail onFail = nullptr);
    // Starts the one-second counter; a second start keeps the one counter running.
    void StartCountDailyOnlineTime();
    void doCountDailyOnlineTime();
    void CheckNewDay(Action onComplete = nullptr);
    void SetDailyOnlineTimeOnServer(int dailyOnlineTime = -1, Action onComplete = nullptr, OnFail onFail = nullptr);

private:
    // The day rule: a stamp of another calendar day than `now` starts a new day.
    bool IsNewDay(const std::string& stamp, ServerDateTime now);
    void StartNewDay();

    // Seconds counted since the last save that succeeded, and whose they are: a fresh sign-in
    // adds only these to the record it reads, never seconds the record already holds.
    int unsavedSeconds = 0;
    std::string countedFor;
};

}  // namespace game
