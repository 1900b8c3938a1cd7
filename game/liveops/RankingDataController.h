#pragma once
// The two leaderboards ("TotalKills" for battle matches, "TotalScores" for the zombie mode):
// pages of the board completed from each player's published profile, the player's own row on
// each, and the daily rank reward of the bracket holding the player's position (title data
// "RankingBaseData_2.0"), claimed at most once per server day and board (player data
// "RankingData_2.0").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/CharacterDataController.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::liveops {

class RankingDataController : public Singleton<RankingDataController> {
    VEX_COMPONENT(RankingDataController, Singleton<RankingDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    static void RegisterOps(engine::OpRegistrar<RankingDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "RankingBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "RankingData_2.0";
    // Rows a page asks the board for.
    static constexpr int kPageSize = 50;
    // Published texts longer than this are cut: other players' profiles are outside input.
    static constexpr size_t kMaxNameBytes = 64;

    // The member name is the backend statistic and leaderboard name.
    enum class RankingType { TotalKills = 0, TotalScores = 1 };
    VEX_ENUM_RANGE(RankingType, TotalKills, TotalScores)
    static const char* BoardName(RankingType type);

    // One bracket: positions first..last (from 1, both inclusive) and what they pay.
    struct Rewards {
        std::vector<int> Positions{0, 100};
        std::vector<RewardData> ListReward;
        bool Holds(int position) const;
        VEX_RECORD(Rewards, VEX_FIELD(Positions).In(0, 1e6), VEX_FIELD(ListReward).Rows(0, sane::kRows))
    };
    struct BaseData {
        int ResetAfterDays = 7;  // only the dialog's description reads it
        std::vector<Rewards> ListRewardPVP;
        std::vector<Rewards> ListRewardZombie;
        VEX_RECORD(BaseData, VEX_FIELD(ResetAfterDays).InOrDefault(0, 3650), VEX_FIELD(ListRewardPVP).Rows(0, sane::kRows),
                   VEX_FIELD(ListRewardZombie).Rows(0, sane::kRows))
    };
    struct DataOnServer {
        // The server day of the board's last claim; empty: never claimed.
        std::string DayClaimedRewardPVP;
        std::string DayClaimedRewardZombie;
        VEX_RECORD(DataOnServer, VEX_FIELD(DayClaimedRewardPVP), VEX_FIELD(DayClaimedRewardZombie))
    };
    // A ranking row: one player's public profile with a board's position and value. `Kills`
    // holds the board's statistic (a score on "TotalScores"); `Scores` the career score.
    using PublisherData = character::CharacterDataController::PublisherData;
    using Rows = std::vector<PublisherData>;

    // The login loader: table, record, the claim state (which reads both own positions).
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // One page of up to 50 rows of the board from `positions[0]` (from 0; the end is not
    // sent), in board order. Each call keeps its own rows, so pages answered out of order never
    // mix. A profile that cannot be read gives the made-up row; a board that cannot be read
    // calls `onFail` (when given) and never `onComplete`.
    void GetListPlayerRankingByPositions(RankingType rankingType, std::vector<int> positions,
                                         std::function<void(const Rows&)> onComplete, OnFail onFail = nullptr);
    // Reads and stores the player's own row of the board; a failed read leaves the stored row
    // and calls `onFail`.
    void GetMyRanking(RankingType rankingType, std::function<void(const PublisherData&)> onComplete = nullptr,
                      OnFail onFail = nullptr);
    // One player's published profile as a row (made up when the player published none or the
    // read failed); `PlayerID` is always `userID`.
    void GetUserPublisherData(const std::string& userID, std::function<void(const PublisherData&)> onComplete);
    // The row a profile gives (made up when it holds no key).
    PublisherData RowFromProfile(const std::string& userID, const std::map<std::string, std::string>& profile);
    PublisherData MadeUpRow(const std::string& userID);

    // Refreshes both claimed flags from the stored days and the server's; returns the board's.
    bool IsClaimedReward(RankingType rankingType);
    // Reads both own rows, one after the other, and sets both can-claim flags; completes
    // whatever the reads answer (a board whose position cannot be read cannot be claimed).
    void CheckCanGetRankingRewards(Action onComplete = nullptr, OnFail onFail = nullptr);
    // The bracket that pays the stored own row of the board (the last one holding its
    // position), or null.
    const Rewards* GetRewardOfMyPosition(RankingType rankingType) const;
    // The claim: checked again (a value above 0, a bracket, not claimed today), then the day is
    // stamped, the flags set, the record saved and the rewards granted with the congratulation.
    // False, changing nothing, when the board cannot be claimed now.
    bool ClaimReward(RankingType rankingType);

    // The stored own row of the board.
    const PublisherData& MyRanking(RankingType rankingType) const;
    // The board's value of a row: `Kills` on "TotalKills", `Scores` on "TotalScores".
    static int MyValue(RankingType rankingType, const PublisherData& row);

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    PublisherData myRankingDataPVP;
    PublisherData myRankingDataZombie;
    bool isCanGetRankingRewardsPVP = false;
    bool isClaimedRewardsPVP = false;
    bool isCanGetRankingRewardsZombie = false;
    bool isClaimedRewardsZombie = false;

private:
    // The can-claim flag of a board from its stored own row.
    void DecideCanClaim(RankingType rankingType);
};

}  // namespace game::liveops
