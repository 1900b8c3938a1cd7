#pragma once
// The ranking dialog: one of the two leaderboards at a time (battle kills, zombie score) by pages
// of 50, the player's own row, and the daily rank reward of the own position with its claim.
#include <optional>
#include <vector>

#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/RankingDataController.h"

namespace game::liveops {

class RankingDialog : public DialogController {
    VEX_COMPONENT(RankingDialog, DialogController)
public:
    using RankingType = RankingDataController::RankingType;
    using PublisherData = RankingDataController::PublisherData;
    static void RegisterOps(engine::OpRegistrar<RankingDialog>& ops);

    static constexpr const char* kName = "RankingDialog";
    static constexpr const char* kRewardItem = "RewardItem";

    struct AssignObjects {
        struct Buttons {
            engine::Ref<engine::GameObject> showPVPRankingBackground;
            engine::Ref<engine::GameObject> showZombieRankingBackground;
            engine::Ref<engine::GameObject> alertCanClaimRewardPVPRanking;
            engine::Ref<engine::GameObject> alertCanClaimRewardZombieRanking;
        };
        Buttons buttons;
        engine::Ref<engine::GameObject> PVPHeader;
        engine::Ref<engine::GameObject> zombieHeader;
        engine::Ref<engine::GameObject> listPlayerRoot;
        std::string playerRankingItem = "RankingPlayerItem";
        engine::Ref<engine::GameObject> meRoot;
        engine::Ref<engine::GameObject> listRewardRoot;
        std::string rewardItem = kRewardItem;
        engine::Ref<engine::Text> position;
        engine::Ref<engine::GameObject> claimButton;
        engine::Ref<engine::GameObject> claimedButton;
        engine::Ref<engine::Text> currentSelectPositions;
        engine::Ref<engine::GameObject> gettingIcon;
        engine::Ref<engine::GameObject> emptyPlayersAlert;
        engine::Ref<engine::GameObject> rewardRoot;
        engine::Ref<engine::GameObject> notRankingAlert;
        engine::Ref<engine::Text> resetAfterDaysDescription;
    };

    void OnShowDialog() override;
    void OnOpenComplete() override;

    void ShowPVPRanking();
    void ShowZombieRanking();
    void NextPositions();
    void PrevPositions();
    void Refresh();
    void ClaimReward();
    void GetAndSetMyRanking(RankingType rankingType);
    void GetListPlayerByPositionIndexThenSet();
    void SetListPlayer();
    void SetListReward(RankingType rankingType);

    // Whether today's reward of the board can still be claimed: a value above 0, a bracket
    // holding the own position, not claimed on this server day.
    static bool CanClaimNow(RankingType rankingType);

    AssignObjects assignObjects;
    std::optional<RankingDataController::Rewards> currentReward;
    int currentPositionIndex = 0;
    std::vector<int> currentPositions{0, 50};
    bool isGetting = false;
    std::vector<PublisherData> currentListPlayerRankingData;
    RankingType currentRankingType = RankingType::TotalKills;
    PublisherData myRankingData;

    static void RegisterTemplate(engine::Resources& resources);

private:
    void BringToFront(const engine::Ref<engine::GameObject>& face);
    // Every page request is numbered; only the answer of the last one is shown.
    int requestSerial = 0;
};

}  // namespace game::liveops
