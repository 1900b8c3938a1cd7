#pragma once
// The lucky wheel's data: its table (title data "MiniGamesBaseData") and the player's spins and
// tickets (player data "MiniGamesData"): the wheel's layout, the free spin that returns 24 hours
// of server time after it was used (counted down by a one-second timer), extra spins from
// rewarded videos, and the tickets rewards grant.
#include <string>
#include <vector>

#include "game/backend/ServerTime.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Saturating.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/liveops/Listeners.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class MiniGameDataController : public Singleton<MiniGameDataController> {
    VEX_COMPONENT(MiniGameDataController, Singleton<MiniGameDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;
    static void RegisterOps(engine::OpRegistrar<MiniGameDataController>& ops) {
        ops.Add("CheckNewDay", &MiniGameDataController::CheckNewDay);
    }

    static constexpr const char* KEYBASEDATAONSERVER = "MiniGamesBaseData";
    static constexpr const char* KEYDATAONSERVER = "MiniGamesData";

    struct LuckyWheelBaseData : RandomRewardData {
        int TicketRequire = 1;
        int TotalSlots = 10;
        std::vector<int> GoldSlots{3, 4};
        std::vector<int> GemSlots{2, 3};
        std::vector<int> MinMaxWheelForce{500, 800};
        float RateWinningGold = 60;
        float RateWinningGem = 10;
        float RateWinningItem = 10;
        float RateWinningBuffItem = 10;
        float RateWinningMiniGameTicket = 5;
        float RateWinningGiftPack = 5;
        // The wheel's slots are made in one frame; a wheel has at least one.
        VEX_RECORD_EXTENDS(LuckyWheelBaseData, RandomRewardData, VEX_FIELD(TicketRequire).In(0, sane::kPrice),
                           VEX_FIELD(TotalSlots).In(1, 50), VEX_FIELD(GoldSlots).In(0, 50),
                           VEX_FIELD(GemSlots).In(0, 50), VEX_FIELD(MinMaxWheelForce).In(0, sane::kStat),
                           VEX_FIELD(RateWinningGold).In(0, sane::kRate), VEX_FIELD(RateWinningGem).In(0, sane::kRate),
                           VEX_FIELD(RateWinningItem).In(0, sane::kRate),
                           VEX_FIELD(RateWinningBuffItem).In(0, sane::kRate),
                           VEX_FIELD(RateWinningMiniGameTicket).In(0, sane::kRate),
                           VEX_FIELD(RateWinningGiftPack).In(0, sane::kRate))
    };
    struct BaseData {
        LuckyWheelBaseData luckyWheelBaseData;
        int videosForExtraSpin = 0;
        int minutesForNextVideo = 0;
        VEX_RECORD(BaseData, VEX_FIELD(luckyWheelBaseData), VEX_FIELD(videosForExtraSpin).In(0, sane::kQuantity),
                   VEX_FIELD(minutesForNextVideo).In(0, sane::kMinutes))
    };
    struct DataOnServer {
        std::vector<RewardData> currentLuckyWheelRewards;
        int MiniGameTickets = 0;
        int WheelOfPownTimes = 0;
        std::string LastDaySaved;
        int VideoCounter = 0;
        std::string LastVideoDaySaved;
        int ExtraSpins = 0;
        VEX_RECORD(DataOnServer, VEX_FIELD(currentLuckyWheelRewards), VEX_FIELD(MiniGameTickets),
                   VEX_FIELD(WheelOfPownTimes), VEX_FIELD(LastDaySaved), VEX_FIELD(VideoCounter),
                   VEX_FIELD(LastVideoDaySaved), VEX_FIELD(ExtraSpins))
    };

    struct Statics {
        // Heard whenever the spins change (a spin spent, the free spin back, an extra spin
        // earned): the wheel panel, its spin button and the menu's wheel text refresh on it.
        Listeners spinsListeners;
    };
    static Statics& S() { return StaticsOf<MiniGameDataController>(); }
    static void ListenSpins(engine::Object& listener, Action onChanged) {
        S().spinsListeners.Add(listener, std::move(onChanged));
    }

    // The login loader: the table, then the record with the free spin's rules. Nothing reads the
    // record again later in the run, so changes made after the load are never undone.
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Writes the record; `dataNull`: the free spin was just used, so its 24-hour wait starts
    // (from the server's time, fetched; until it answers, from the last one read).
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr, bool dataNull = false);
    // The one-second timer: counts the free spin's wait down and gives it back one tick after 0.
    void CheckNewDay();
    // Adds tickets and saves them at once, so a closed application does not lose them.
    void AddTicket(int quantiy);
    // Spends one spin, extra spins first; false (nothing spent) when none is held.
    bool ConsumeWheelOfPown(int quantity = 1);
    // A rewarded video of the wheel paid out: every `videosForExtraSpin` videos give an extra spin.
    void NewVideoWatched();
    // Draws a layout of `TotalSlots` rewards; with `isSaveOnServer` it becomes the current one
    // and is saved. A table outside the recipe's limits still gives a full layout.
    std::vector<RewardData> GetLuckyWheelRewards(bool isSaveOnServer);

    int SpinsAvailable() const { return SaturatingAdd(dataOnServer.WheelOfPownTimes, dataOnServer.ExtraSpins); }

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    int secondsRemaining = 0;
    int secondsTime = 86400;

private:
    void RestartTimer();
    // Stamps the free spin's return `secondsTime` after `from`.
    void StartWaitFrom(ServerDateTime from);
};

}  // namespace game::liveops
