#pragma once
// The lucky wheel's data: its table (title data "MiniGamesBaseData") and the player's spins and
// tickets (player data "MiniGamesData"). This is the start of the controller: loading, saving
// and tickets; the wheel layout, the free-spin timer and video spins come with the wheel.
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class MiniGameDataController : public Singleton<MiniGameDataController> {
    VEX_COMPONENT(MiniGameDataController, Singleton<MiniGameDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;
    static void RegisterOps(engine::OpRegistrar<MiniGameDataController>&) {}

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
        VEX_RECORD_EXTENDS(LuckyWheelBaseData, RandomRewardData, VEX_FIELD(TicketRequire), VEX_FIELD(TotalSlots),
                           VEX_FIELD(GoldSlots), VEX_FIELD(GemSlots), VEX_FIELD(MinMaxWheelForce),
                           VEX_FIELD(RateWinningGold), VEX_FIELD(RateWinningGem), VEX_FIELD(RateWinningItem),
                           VEX_FIELD(RateWinningBuffItem), VEX_FIELD(RateWinningMiniGameTicket),
                           VEX_FIELD(RateWinningGiftPack))
    };
    struct BaseData {
        LuckyWheelBaseData luckyWheelBaseData;
        int videosForExtraSpin = 0;
        int minutesForNextVideo = 0;
        VEX_RECORD(BaseData, VEX_FIELD(luckyWheelBaseData), VEX_FIELD(videosForExtraSpin),
                   VEX_FIELD(minutesForNextVideo))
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

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Adds tickets and saves them at once, so a closed application does not lose them.
    void AddTicket(int quantiy);

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    int secondsRemaining = 0;
    int secondsTime = 86400;
};

}  // namespace game::liveops
