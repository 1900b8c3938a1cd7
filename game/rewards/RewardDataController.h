#pragma once
// The game-wide reward record, its weighted tables and the one draw and the one grant every
// feature goes through. A reward is an identifier text and a quantity; its kind is read from
// the identifier ("Gold" and "Gem" exactly, every other kind by containment, longer forms first).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"

namespace game::rewards {

using Action = std::function<void()>;

class CongratulationDialog;

class RewardDataController : public Singleton<RewardDataController> {
    VEX_COMPONENT(RewardDataController, Singleton<RewardDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<RewardDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "RewardBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "RewardData_2.0";

    enum class RewardTypes { Gold = 0, Gem = 1, Item = 2, BuffItem = 3, MiniGameTicket = 4, GiftPack = 5 };
    VEX_ENUM_RANGE(RewardTypes, Gold, GiftPack)

    struct RewardData {
        std::string RewardID;
        int Quantity = 0;
        bool operator==(const RewardData&) const = default;
        VEX_RECORD(RewardData, VEX_FIELD(RewardID), VEX_FIELD(Quantity).In(0, sane::kQuantity))
    };

    struct RandomRewardData {
        struct RewardDetail {
            std::string RewardID;
            float RatePick = 0;
            std::vector<int> Quantity;
            VEX_RECORD(RewardDetail, VEX_FIELD(RewardID), VEX_FIELD(RatePick).In(0, sane::kRate),
                       VEX_FIELD(Quantity).In(0, sane::kQuantity))
        };
        std::vector<int> NumberOfRewards;
        std::vector<RewardDetail> ListRewardDetail;
        VEX_RECORD(RandomRewardData, VEX_FIELD(NumberOfRewards).In(0, sane::kPerFrame),
                   VEX_FIELD(ListRewardDetail).Rows(0, sane::kRows))
    };

    struct GiftPackRewards {
        struct GiftPackData : RandomRewardData {
            std::string GiftPackID = "GiftPack_01";
            VEX_RECORD_EXTENDS(GiftPackData, RandomRewardData, VEX_FIELD(GiftPackID))
        };
        std::vector<GiftPackData> listGiftPack;
        VEX_RECORD(GiftPackRewards, VEX_FIELD(listGiftPack))
    };

    // The per-match earnings constants; one for battle matches, one for the zombie mode.
    struct RewardBaseDataInMatch {
        int EXPPerKill = 10;
        float EXPChangingPerKillPerDiffLevel = 1.0f;
        float MaxEXPChangingPerKillPerDiffLevel = 10.0f;
        int GoldPerKill = 20;
        int GoldChangingPerKillPerDiffLevel = 2;
        int MaxGoldChangingPerKillPerDiffLevel = 20;
        std::vector<int> GoldBonusPerKill{1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 5};
        float PercentBonusEXPForVictory = 20;
        float PercentBonusGoldForVictory = 20;
        float PercentBonusEXPFor1st = 20;
        float PercentBonusGoldFor1st = 20;
        float PercentBonusEXPFor2st = 10;
        float PercentBonusGoldFor2st = 10;
        int GemWhenWin = 10;
        int GemWhenLose = 5;
        // A kill drops a coin per GoldBonusPerKill entry drawn: one frame makes them.
        VEX_RECORD(RewardBaseDataInMatch, VEX_FIELD(EXPPerKill).In(0, sane::kQuantity),
                   VEX_FIELD(EXPChangingPerKillPerDiffLevel).In(0, sane::kQuantity),
                   VEX_FIELD(MaxEXPChangingPerKillPerDiffLevel).In(0, sane::kQuantity),
                   VEX_FIELD(GoldPerKill).In(0, sane::kQuantity),
                   VEX_FIELD(GoldChangingPerKillPerDiffLevel).In(0, sane::kQuantity),
                   VEX_FIELD(MaxGoldChangingPerKillPerDiffLevel).In(0, sane::kQuantity),
                   VEX_FIELD(GoldBonusPerKill).In(0, sane::kPerFrame),
                   VEX_FIELD(PercentBonusEXPForVictory).In(0, sane::kPercent),
                   VEX_FIELD(PercentBonusGoldForVictory).In(0, sane::kPercent),
                   VEX_FIELD(PercentBonusEXPFor1st).In(0, sane::kPercent),
                   VEX_FIELD(PercentBonusGoldFor1st).In(0, sane::kPercent),
                   VEX_FIELD(PercentBonusEXPFor2st).In(0, sane::kPercent),
                   VEX_FIELD(PercentBonusGoldFor2st).In(0, sane::kPercent), VEX_FIELD(GemWhenWin).In(0, sane::kQuantity),
                   VEX_FIELD(GemWhenLose).In(0, sane::kQuantity))
    };

    // What the current match has earned so far.
    struct CurrentRewardInMatch {
        float EXPEarned = 0;
        float GoldEarned = 0;
        float GemEarned = 0;
        VEX_RECORD(CurrentRewardInMatch, VEX_FIELD(EXPEarned), VEX_FIELD(GoldEarned), VEX_FIELD(GemEarned))
    };

    // The bonus card table of a match or a zombie level difficulty.
    struct BonusRewardsInMatchOver {
        int TotalRewards = 5;
        int MaxRewardCanPick = 1;
        RandomRewardData RandomPickRewards;
        RandomRewardData RandomRemainingRewards;
        // The cards are made in one frame.
        VEX_RECORD(BonusRewardsInMatchOver, VEX_FIELD(TotalRewards).In(0, 20), VEX_FIELD(MaxRewardCanPick).In(0, 20),
                   VEX_FIELD(RandomPickRewards), VEX_FIELD(RandomRemainingRewards))
    };

    struct BaseData {
        RewardBaseDataInMatch rewardInMatch;
        RewardBaseDataInMatch rewardInZombieMatch;
        GiftPackRewards giftPackRewards;
        std::vector<RewardData> trainingRewards;
        VEX_RECORD(BaseData, VEX_FIELD(rewardInMatch), VEX_FIELD(rewardInZombieMatch), VEX_FIELD(giftPackRewards),
                   VEX_FIELD(trainingRewards))
    };

    // The player record. It held nothing in the first release; gift packs granted and not yet
    // opened are kept here so that a closed application or a scene change does not lose them.
    struct DataOnServer {
        std::vector<std::string> listGiftPackUnopened;
        VEX_RECORD(DataOnServer, VEX_FIELD(listGiftPackUnopened))
    };

    using RewardList = std::vector<RewardData>;

    // How a grant reaches the records of the folders above rewards (weapons, character,
    // liveops); each folder's Install fills its own. An empty hook leaves that kind of reward
    // ungranted, with an error line.
    struct Owners {
        std::function<int()> storedLevel;   // the character record's stored level
        std::function<int()> currentLevel;  // the level the character shows now
        std::function<void(int exp)> gotEXP;
        std::function<void(int tickets)> addTicket;
        std::function<void(const std::string& skin)> unlockCharacterSkin;
        std::function<const RandomRewardData*(const std::string& box)> gunFragsBox;
        std::function<const RandomRewardData*(const std::string& box)> secondWeaponFragsBox;
        std::function<std::string(const std::string& frags)> weaponOfFrags;
        std::function<void(const std::string& weapon, int quantity)> addGunFrags;
        std::function<void(const std::string& weapon, int quantity)> addSecondWeaponFrags;
        std::function<void(const std::string& gun)> unlockGun;
        std::function<void(const std::string& weapon)> unlockSecondWeapon;
        std::function<RewardList(const std::string& chest)> gemstonesFromChest;
        std::function<void(const std::string& gemstone, int quantity)> addGemstone;
    };
    struct Statics {
        Owners owners;
    };
    static Statics& S() { return StaticsOf<RewardDataController>(); }

    // Reads a base table; throws std::runtime_error when the text is not a valid table.
    static BaseData BaseFromJson(const std::string& text);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // `numberOfReward` draws from the table; 0 draws the number itself from `NumberOfRewards`.
    RewardList GetRandomRewards(const RandomRewardData& randomRewardData, int numberOfReward = 0);
    // The draw of the gift pack of that identifier; empty (and an error line) for an unknown pack.
    RewardList GetGiftPackRewards(const std::string& giftPackID);
    const GiftPackRewards::GiftPackData* GetGiftPackData(const std::string& giftPackID) const;
    bool CheckRewardInListReward(const RewardList& listReward, const RewardData& rewardData, bool checkQuantity);

    // Grants every reward of the list in list order, routed by identifier to its owner; then,
    // with the flag, the congratulation; then the level-up and the gift packs one by one.
    // Frag boxes and gemstone chests in the list are replaced in place by what they yielded.
    // `onAllShown` runs once every follow-up has been shown and closed (at once when there is
    // none); the dialog opened for this grant is returned (null without the congratulation).
    CongratulationDialog* GotRewards(RewardList& rewards, bool isShowCongratulationDialog,
                                     Action onAllShown = nullptr);
    CongratulationDialog* GotRewards(RewardList&& rewards, bool isShowCongratulationDialog,
                                     Action onAllShown = nullptr);

    // Match earnings.
    float GetEXPKilledEnemy(int levelPlayerKilled, int levelPlayerWereKilled) const;
    int GetGoldKilledEnemy(int levelPlayerKilled, int levelPlayerWereKilled) const;
    float GetEXPKilledZombie(float currentEXP, int zombieLevel) const;
    void EarnEXP(float val);
    void EarnGold(int val);
    // Every match of every mode starts from nothing earned.
    void ResetRewardInMatch();

    // Opens the gift packs a player was granted and has not opened yet (from an earlier run or
    // scene); nothing when there are none or a grant's follow-ups are still on screen or due.
    void OpenPendingGiftPacks(Action onAllShown = nullptr);
    // Follow-up chains still on screen or due: a chain whose dialog a scene change destroyed
    // no longer counts.
    int RunningFollowUps();

    // Grants now, as `GotRewards` does, and returns what shows it: the congratulation and the
    // follow-ups run when the returned action is called (so another dialog may come first).
    // The rewards are the player's at once, whether or not it is ever called.
    std::function<void(Action onAllShown)> GotRewardsShownLater(RewardList rewards);

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    CurrentRewardInMatch currentRewardInMatch;
    int MaxRankCanGetRewardMatch5Players = 1;
    int MaxRankCanGetRewardMatch10Players = 2;

    // The follow-ups of one grant, run one after another: the congratulation, the level-up, then
    // each gift pack with its own congratulation and level-up.
    struct FollowUps;

private:
    struct Applied {
        int levelBefore = 0;
        std::vector<std::string> giftPacks;
    };
    // Step 2 of the grant: every reward to its owner.
    Applied Apply(RewardList& rewards);
    void ApplyOne(RewardData& reward, std::vector<std::string>& giftPacks);
    RewardList Draw(const RandomRewardData& table, int n);
    std::optional<RewardData> Resolve(const std::string& id, int q);
    std::optional<RewardData> DrawFragsBox(const std::string& id);
    void Continue(const std::shared_ptr<FollowUps>& f);
    void OpenGiftPack(const std::string& pack, const std::shared_ptr<FollowUps>& f);
    void RememberGiftPacks(const std::vector<std::string>& packs);
    void ForgetGiftPack(const std::string& pack);

    // Started follow-up chains; each lives while a dialog or a timer still holds it.
    std::shared_ptr<FollowUps> Track(std::shared_ptr<FollowUps> f);
    CongratulationDialog* Show(RewardList& rewards, bool isShowCongratulationDialog, std::shared_ptr<FollowUps> f);

    int drawDepth = 0;
    std::vector<std::weak_ptr<FollowUps>> followUps;
};

}  // namespace game::rewards
