#pragma once
// The gift center's data: the operators' table (title data "GiftCenterBaseData": online-time
// gifts, the login check-in rewards, the share, invite and like gift packs, the treasure chest's
// table and interval) and the player's record (player data "GiftCenterData"), each gift ruled by
// the server calendar day. The online-time counter reaches it through two hooks of
// StatsDataController, installed when the record loads: a new day empties the claimed online
// gifts, and every periodic save raises the online-time event its screens listen to.
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/liveops/Listeners.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class GiftCenterDataController : public Singleton<GiftCenterDataController> {
    VEX_COMPONENT(GiftCenterDataController, Singleton<GiftCenterDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;
    static void RegisterOps(engine::OpRegistrar<GiftCenterDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "GiftCenterBaseData";
    static constexpr const char* KEYDATAONSERVER = "GiftCenterData";

    struct DailyOnlineBaseData {
        struct Gift {
            std::string GiftID = "DailyGift_01";
            int Time = 15;  // online minutes on the server day
            std::vector<RewardData> listReward;
            VEX_RECORD(Gift, VEX_FIELD(GiftID), VEX_FIELD(Time).In(0, 1440), VEX_FIELD(listReward).Rows(0, sane::kRows))
        };
        std::vector<Gift> listGift;
        float IncreasePercentQuantityPerLevel = 5.0f;
        VEX_RECORD(DailyOnlineBaseData, VEX_FIELD(listGift).Rows(0, sane::kRows),
                   VEX_FIELD(IncreasePercentQuantityPerLevel).InOrDefault(0, sane::kPercent))
    };
    struct DailyLoginBaseData {
        // Entry k pays streak day k + 1.
        std::vector<RewardData> listReward;
        VEX_RECORD(DailyLoginBaseData, VEX_FIELD(listReward).Rows(0, sane::kRows))
    };
    struct DailyShareBaseData {
        std::string GiftPackID = "GiftPack_01";
        VEX_RECORD(DailyShareBaseData, VEX_FIELD(GiftPackID))
    };
    struct DailyInviteFriendBaseData {
        std::string GiftPackID = "GiftPack_02";
        int MinNumberOfFriendRequire = 10;
        VEX_RECORD(DailyInviteFriendBaseData, VEX_FIELD(GiftPackID),
                   VEX_FIELD(MinNumberOfFriendRequire).InOrDefault(0, sane::kQuantity))
    };
    struct LikeUseOnFacebookBaseData {
        std::string GiftPackID = "GiftPack_03";
        VEX_RECORD(LikeUseOnFacebookBaseData, VEX_FIELD(GiftPackID))
    };
    struct TreasureChestBaseData : RandomRewardData {
        int MinutesToGet = 60;
        VEX_RECORD_EXTENDS(TreasureChestBaseData, RandomRewardData, VEX_FIELD(MinutesToGet).In(0, sane::kMinutes))
    };
    struct BaseData {
        DailyOnlineBaseData dailyOnline;
        DailyLoginBaseData dailyLogin;
        DailyShareBaseData dailyShare;
        DailyInviteFriendBaseData dailyInviteFriends;
        LikeUseOnFacebookBaseData likeUseOnFacebook;
        TreasureChestBaseData treasureChest;
        VEX_RECORD(BaseData, VEX_FIELD(dailyOnline), VEX_FIELD(dailyLogin), VEX_FIELD(dailyShare),
                   VEX_FIELD(dailyInviteFriends), VEX_FIELD(likeUseOnFacebook), VEX_FIELD(treasureChest))
    };
    struct DataOnServer {
        std::vector<std::string> listDailyOnlineGiftClaimedID;
        std::string firstDayCheckIn;
        std::string lastDayCheckIn;
        std::string lastDayShareFacebook;
        std::string lastDayInviteFriend;
        bool likedUseOnFacebook = false;
        // The server time the treasure chest opens again; empty: now.
        std::string timeToGetTreasureChest;
        VEX_RECORD(DataOnServer, VEX_FIELD(listDailyOnlineGiftClaimedID, ToListString),
                   VEX_FIELD(firstDayCheckIn, ToString), VEX_FIELD(lastDayCheckIn, ToString),
                   VEX_FIELD(lastDayShareFacebook, ToString), VEX_FIELD(lastDayInviteFriend, ToString),
                   VEX_FIELD(likedUseOnFacebook, ToBool), VEX_FIELD(timeToGetTreasureChest, ToString))
    };

    struct Statics {
        // Heard after each periodic online-time save and when a new day empties the claimed
        // online gifts: the gift center's rows and dialog refresh on it.
        Listeners onlineTimeListeners;
    };
    static Statics& S() { return StaticsOf<GiftCenterDataController>(); }
    // `onChanged` runs on every online-time event while `listener` lives.
    static void ListenOnlineTime(engine::Object& listener, Action onChanged);
    static void RaiseOnlineTimeChanged();

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Puts the record back as it is now and saves it: what a claim whose request was refused
    // undoes, so a later save cannot store the mark without the payout.
    std::function<void()> Restorer();

    const DailyOnlineBaseData::Gift* GetDailyOnlineGiftByID(const std::string& giftID) const;

    // Whether a gift can be taken now; no side effects.
    bool IsCanGetDailyOnlineGift() const;
    bool IsCanGetDailyLoginReward() const;
    bool IsCanGetShareFacebookGift() const;
    bool IsCanGetInviteFriendsGift() const;
    bool IsCanGetSocialGift() const;

    // Whole online minutes of the server day, as the gifts count them.
    static int OnlineMinutesToday();
    bool IsDailyOnlineGiftClaimed(const std::string& giftID) const;
    // This gift's minutes are reached and it was not claimed today.
    bool IsCanClaimDailyOnlineGift(const std::string& giftID) const;
    // Records the claim (checked again) and saves; false, changing nothing, when it cannot be
    // claimed. The caller grants the gift's rewards.
    bool ClaimDailyOnlineGift(const std::string& giftID);

    // The login streak: a whole day without a check-in ends it (written at once).
    void CheckLoginStreak();
    // Check-ins of the current streak; 0 without one.
    int GetDaysClaimed() const;
    // What the next check-in pays (null for an empty list); past the list's end the list
    // starts again.
    const RewardData* GetRewardOfNextCheckIn() const;
    // Ends a lapsed streak, stamps today's check-in (checked again) and saves; `reward` gets what
    // it pays (none for an empty list). False, changing nothing, when it was taken today.
    bool CheckIn(RewardData* reward = nullptr);
    // The share, invite and like gifts taken: stamped and saved; false when not available.
    bool TakeShareFacebookGift();
    bool TakeInviteFriendsGift();
    bool TakeSocialGift();

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;

private:
    // The stamp is from another day than today (an empty one too).
    static bool NotToday(const std::string& stamp);
    void InstallDayHooks();
};

}  // namespace game::liveops
