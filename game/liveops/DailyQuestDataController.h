#pragma once
// Daily quests: the quests the operators publish (title data "DailyQuestBaseData") and the
// player's day (player data "DailyQuestData"): progress reported by quest name, claims, the
// point total with its four gift-pack slots, and the reset on each new server day.
#include <functional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class DailyQuestDataController : public Singleton<DailyQuestDataController> {
    VEX_COMPONENT(DailyQuestDataController, Singleton<DailyQuestDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    static void RegisterOps(engine::OpRegistrar<DailyQuestDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "DailyQuestBaseData";
    static constexpr const char* KEYDATAONSERVER = "DailyQuestData";
    static constexpr int kGiftPackSlots = 4;

    // The member names of DailyQuestID, in order (DailyQuest_KillEnemy is 0).
    static const std::vector<std::string>& DailyQuestIDs();

    struct DailyQuestBaseData {
        std::string ID = "DailyQuest_KillEnemy";
        std::string Name = "Kill Enemy";
        std::string Description = "Kill Enemy";
        int Point = 15;
        int RequirementValue = 15;
        std::vector<RewardData> ListReward;
        VEX_RECORD(DailyQuestBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Description),
                   VEX_FIELD(Point).In(0, sane::kQuantity), VEX_FIELD(RequirementValue).In(0, sane::kQuantity),
                   VEX_FIELD(ListReward).Rows(0, sane::kRows))
    };
    struct BaseData {
        int MaxPoint = 80;
        std::vector<int> GiftAtPoint{20, 40, 60, 80};
        std::vector<DailyQuestBaseData> ListQuest;
        VEX_RECORD(BaseData, VEX_FIELD(MaxPoint).In(0, sane::kQuantity), VEX_FIELD(GiftAtPoint).In(0, sane::kQuantity),
                   VEX_FIELD(ListQuest).Rows(1, sane::kRows))
    };
    struct DailyQuestDataOnServer {
        std::string ID;
        int ProgressValue = 0;
        bool IsClaimedReward = false;
        VEX_RECORD(DailyQuestDataOnServer, VEX_FIELD(ID), VEX_FIELD(ProgressValue), VEX_FIELD(IsClaimedReward))
    };
    struct DataOnServer {
        std::vector<DailyQuestDataOnServer> ListQuest;
        std::vector<bool> GiftPackRewardClaimed = std::vector<bool>(kGiftPackSlots, false);
        int CurrentPoint = 0;
        // The server day of the last reset, in the one stored date form; empty: none.
        std::string LastSavedDay;
        VEX_RECORD(DataOnServer, VEX_FIELD(ListQuest), VEX_FIELD(GiftPackRewardClaimed), VEX_FIELD(CurrentPoint),
                   VEX_FIELD(LastSavedDay))
    };
    // The runtime view of one quest; never stored.
    struct DailyQuestData {
        std::string ID, Name, Description;
        int Point = 0;
        int RequirementValue = 0;
        std::vector<RewardData> ListReward;
        int ProgressValue = 0;
        bool IsClaimedReward = false;
    };

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Puts the record back as it is now and saves it (a refused claim's undo).
    std::function<void()> Restorer();
    void SetData();

    // Adds `val` to the quest's progress (any ID; a missing entry is added), saves, rebuilds.
    void IncreaseProgressDailyQuest(const std::string& dailyQuestID, int val);
    // Resets the day when the stored day is not the server's; true when it did.
    bool CheckNewDayAndSetDailyQuest();
    void SetDailyQuestDataOnServer(bool saveDataOnServer);
    // Marks the player's entry claimed, saves, rebuilds; nothing for an ID without an entry.
    void ClaimReward(const std::string& dailyQuestID);
    // The whole claim of a complete, unclaimed quest: counts toward Achievement_CompleteDailyQuest,
    // adds its points, marks it, saves and grants its rewards with the congratulation. False
    // (nothing changes) for a quest that is not complete, already claimed or unknown.
    bool ClaimQuest(const std::string& dailyQuestID);
    // Slot i (0..3) can be claimed once its threshold is reached and until it was claimed today.
    bool CanClaimGiftPack(int slot) const;
    // Marks the slot claimed and saves; false for a slot that cannot be claimed.
    bool ClaimGiftPack(int slot);

    const DailyQuestData* GetDailyQuestData(const std::string& id) const;
    const DailyQuestBaseData* GetDailyQuestBaseData(const std::string& id) const;
    const DailyQuestDataOnServer* GetDailyQuestDataOnServer(const std::string& id) const;
    bool HaveQuestCompleted() const;

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<DailyQuestData> listDailyQuestData;

private:
    DailyQuestDataOnServer* FindEntry(const std::string& id);
};

}  // namespace game::liveops
