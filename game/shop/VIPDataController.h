#pragma once
// VIP levels: the level follows from the total of gems the player ever bought (the top-up
// value); each level has rewards claimable once a server day and benefits read by the match
// (extra experience and gold, the respawn time). The level only ever rises.
#include <optional>
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"

namespace game::shop {

using economy::Action;

class VIPDataController : public Singleton<VIPDataController> {
    VEX_COMPONENT(VIPDataController, Singleton<VIPDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<VIPDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "VIPBaseData";
    static constexpr const char* KEYDATAONSERVER = "VIPData";

    using RewardData = rewards::RewardDataController::RewardData;

    struct VIPBenefit {
        std::string ID = "VIPBenefit_IncreaseEXP";
        std::string Description = "Increase <value>% EXP earn in match";
        float Value = 20;
        VEX_RECORD(VIPBenefit, VEX_FIELD(ID), VEX_FIELD(Description), VEX_FIELD(Value))
    };
    struct VIPBaseData {
        std::string ID = "VIP_01";
        std::vector<RewardData> ListReward;
        std::vector<VIPBenefit> ListBenefit;
        VEX_RECORD(VIPBaseData, VEX_FIELD(ID), VEX_FIELD(ListReward), VEX_FIELD(ListBenefit))
    };
    struct BaseData {
        int MaxVip = 5;
        std::vector<int> TopUpValueOfEachVIP{100, 500, 1000, 2000};
        std::vector<VIPBaseData> ListVIP;
        VEX_RECORD(BaseData, VEX_FIELD(MaxVip), VEX_FIELD(TopUpValueOfEachVIP), VEX_FIELD(ListVIP))
    };
    struct DataOnServer {
        int CurrentVIP = 0;
        std::string ClaimedRewardDay;
        VEX_RECORD(DataOnServer, VEX_FIELD(CurrentVIP), VEX_FIELD(ClaimedRewardDay))
    };


    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();
    bool GetVIPLevelByTopUpValue();
    bool CheckTopUpValue(bool showCongratulationDialogIfVIPLevel);
    bool IsCanClaimReward();
    const VIPBaseData* GetVIPBaseData(const std::string& vipID) const;
    // The level record of a level number (from 1); none outside the table.
    const VIPBaseData* LevelData(int level) const;
    // The respawn time of the player's level (benefit 2), read where the match uses it.
    std::optional<int> PlayerRespawnTime() const;
    // Marks the record read and runs what waited for it.
    void Loaded();
    // The server date as the claim day keeps it: "MM/dd/yyyy".
    static std::string ShortDateText(ServerDateTime time);

    BaseData baseData;
    DataOnServer dataOnServer;
    VIPBaseData currentVIPData;
    bool hasVIP = false;
    // The player record has been read (or made) in this run, after the top-up record.
    bool loaded = false;
    // The congratulation the last level-up opened (empty once it is gone).
    engine::Ref<rewards::CongratulationDialog> levelUpDialog;
};

}  // namespace game::shop
