#pragma once
// The player's top-up: the gems ever bought through the store (it drives the VIP level), whether
// the first gem purchase is still to come, and the day today's pack was last bought; and the two
// offers of the title data: the first top-up rewards and one daily pack a weekday.
#include <string>
#include <vector>

#include "game/backend/ServerTime.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::shop {

using economy::Action;

class TopUpDataController : public Singleton<TopUpDataController> {
    VEX_COMPONENT(TopUpDataController, Singleton<TopUpDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<TopUpDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "TopUpBaseData";
    static constexpr const char* KEYDATAONSERVER = "TopUpData";

    using RewardData = rewards::RewardDataController::RewardData;

    struct TodayPack {
        std::string SKU;
        float Price = 0;
        std::vector<RewardData> ListReward;
        VEX_RECORD(TodayPack, VEX_FIELD(SKU), VEX_FIELD(Price), VEX_FIELD(ListReward))
    };
    struct FirstTopUp {
        std::string Description;
        std::vector<RewardData> ListReward;
        VEX_RECORD(FirstTopUp, VEX_FIELD(Description), VEX_FIELD(ListReward))
    };
    struct BaseData {
        std::vector<TodayPack> ListTodayPack;  // Sunday first
        TopUpDataController::FirstTopUp FirstTopUp;
        VEX_RECORD(BaseData, VEX_FIELD(ListTodayPack), VEX_FIELD(FirstTopUp))
    };
    struct DataOnServer {
        bool IsFirstTopUp = true;
        std::string LastGotTodayPack;
        int CurrentTopUpValue = 0;
        VEX_RECORD(DataOnServer, VEX_FIELD(IsFirstTopUp), VEX_FIELD(LastGotTodayPack), VEX_FIELD(CurrentTopUpValue))
    };

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // The pack of the server day's weekday (Sunday 0 .. Saturday 6); an empty pack when the
    // table lacks that day or the server time is not known yet.
    TodayPack GetTodayPack();
    // Adds gems bought to the total and lets the VIP level rise; true when it rose.
    bool AddTopUpValue(int val, bool showCongratulationDialogIfVIPLevelUp);
    void DoFirstTopUp();
    // The weekday of a server time, Sunday 0 .. Saturday 6.
    static int DayOfWeek(ServerDateTime time);

    bool MainMenuFirstTime = true;
    BaseData baseData;
    DataOnServer dataOnServer;
};

}  // namespace game::shop
