#pragma once
// Achievements: the goals the operators publish (title data "AchievementBaseData") and the
// player's progress, steps, rank and achievement EXP (player data "AchievementData"): loading
// with its seeding, the step requirements and rewards, progress reports, claims, the rank and
// the four rank bonuses the character's final stats add.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class AchievementDataController : public Singleton<AchievementDataController> {
    VEX_COMPONENT(AchievementDataController, Singleton<AchievementDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    static void RegisterOps(engine::OpRegistrar<AchievementDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "AchievementBaseData";
    static constexpr const char* KEYDATAONSERVER = "AchievementData";

    // The member names of AchievementID, in order (Achievement_LevelUp is 0): the identifiers
    // the title data, the records and the reporters use.
    static const std::vector<std::string>& AchievementIDs();

    struct AchievementItemBaseData {
        std::string ID = "Achievement_LevelUp";
        std::string Name = "Level Up";
        std::string Description = "Level Up";
        int Point = 15;
        int FirstRequirementValue = 15;
        float IncreaseValueAfterComplete = 10.0f;
        float IncreaseRewardQuantityAfterComplete = 20.0f;
        std::vector<RewardData> ListReward;
        VEX_RECORD(AchievementItemBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Description),
                   VEX_FIELD(Point).In(0, sane::kQuantity), VEX_FIELD(FirstRequirementValue).In(0, sane::kQuantity),
                   VEX_FIELD(IncreaseValueAfterComplete).In(0, sane::kQuantity),
                   VEX_FIELD(IncreaseRewardQuantityAfterComplete).In(0, sane::kPercent),
                   VEX_FIELD(ListReward).Rows(0, sane::kRows))
    };
    struct RankBaseData {
        std::string RankName = "Private Adept";
        int PointRequire = 0;
        VEX_RECORD(RankBaseData, VEX_FIELD(RankName), VEX_FIELD(PointRequire).In(0, sane::kQuantity))
    };
    struct BonusBaseData {
        struct BonusData {
            float FirstValue = 1.0f;
            float IncreaseValue = 1.0f;
            float FinalValue = 0.0f;
            VEX_RECORD(BonusData, VEX_FIELD(FirstValue).In(0, sane::kPercent), VEX_FIELD(IncreaseValue).In(0, sane::kPercent),
                       VEX_FIELD(FinalValue).In(0, sane::kPercent))
        };
        BonusData Health, Armor, MoveSpeed, Dodge;
        VEX_RECORD(BonusBaseData, VEX_FIELD(Health), VEX_FIELD(Armor), VEX_FIELD(MoveSpeed), VEX_FIELD(Dodge))
    };
    struct BaseData {
        std::vector<AchievementItemBaseData> ListAchievementItem;
        std::vector<AchievementDataController::RankBaseData> RankBaseData;
        AchievementDataController::BonusBaseData BonusBaseData;
        VEX_RECORD(BaseData, VEX_FIELD(ListAchievementItem).Rows(0, sane::kRows), VEX_FIELD(RankBaseData).Rows(0, sane::kRows),
                   VEX_FIELD(BonusBaseData))
    };
    struct AchievementItemDataOnServer {
        std::string ID = "Achievement_LevelUp";
        int ProgressValue = 0;
        int Step = 1;
        VEX_RECORD(AchievementItemDataOnServer, VEX_FIELD(ID), VEX_FIELD(ProgressValue), VEX_FIELD(Step))
    };
    struct DataOnServer {
        std::vector<AchievementItemDataOnServer> ListAchievementItem;
        int CurrentAchievementRank = 1;
        int CurrentAchievementEXP = 0;
        VEX_RECORD(DataOnServer, VEX_FIELD(ListAchievementItem), VEX_FIELD(CurrentAchievementRank),
                   VEX_FIELD(CurrentAchievementEXP))
    };
    // The runtime view of one achievement at the player's step.
    struct AchievementItemData {
        std::string ID, Name, Description;
        int Point = 0;
        int FirstRequirementValue = 0;
        float IncreaseValueAfterComplete = 0;
        float IncreaseRewardQuantityAfterComplete = 0;
        int ProgressValue = 0;
        int Step = 1;
        int RequirementValue = 0;
        std::vector<RewardData> ListReward;
    };

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();
    void SetBonusData();

    void IncreaseProgressAchievement(const std::string& achievementID, int val);
    // Moves the entry `val` steps on (a missing one is added at step 1 + val), saves, rebuilds.
    void IncreaseStepAchievement(const std::string& achievementID, int val);
    // The level-up achievement follows the character's level; saved only when it changed.
    void SetLevelProgress(int level);
    // Claims the current step when it is complete: the step moves on, its Point is EXP, and the
    // step's rewards are granted with the congratulation. False (nothing changes) otherwise.
    bool ClaimAchievement(const std::string& achievementID);
    // The EXP total that raises the rank: the next rank's PointRequire. At the top rank (no next
    // row) the top row's, and the rank no longer rises.
    int GetMaxEXP() const;
    bool IsMaxRank() const;
    // Adds achievement EXP; true when the rank rose (one rank per call).
    bool GotEXP(int exp);
    int GetRequirementValueAchievementItem(const std::string& achievementItemID) const;
    bool HaveAchievementCompleted() const;
    const AchievementItemData* GetAchievementItemData(const std::string& id) const;
    const AchievementItemBaseData* GetAchievementItemBaseData(const std::string& id) const;
    const AchievementItemDataOnServer* GetAchievementItemDataOnServer(const std::string& id) const;

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<AchievementItemData> listAchievementItemData;

    // The requirement of `step` and a reward quantity grown to it, both kept within an int.
    static int RequirementAt(const AchievementItemBaseData& base, int step);
    static int RewardQuantityAt(int quantity, int step, float percent);

private:
    AchievementItemDataOnServer* FindEntry(const std::string& id);
    void Finish(Action onComplete);
};

}  // namespace game::liveops
