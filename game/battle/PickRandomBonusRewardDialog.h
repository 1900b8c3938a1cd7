#pragma once
// The short card game between the end of a match and the results: a row of face-down bonus
// cards, a five-second count in which the player may turn a fixed number of them, random picks
// for those not made, then every card turned and the match-over screen brought in.
// An object of the match scene, hidden until shown; every delay runs in real time.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class RandomBonusRewardItem;

class PickRandomBonusRewardDialog : public engine::Component {
    VEX_COMPONENT(PickRandomBonusRewardDialog, engine::Component)

public:
    static constexpr int kCountdownFrom = 5;
    static constexpr float kCountdownStart = 1;
    static constexpr float kOpenAllAfterRandomPicks = 2;
    static constexpr float kButtonAfterRandomPicks = 2.7f;
    static constexpr float kButtonAfterOwnPicks = 0.7f;
    static constexpr float kResultsAfterContinue = 0.6f;

    struct Statics {
        // The bonus table of the zombie level being played, for its difficulty (the zombie
        // mode fills it); unset or none: no card holds anything.
        std::function<const rewards::RewardDataController::BonusRewardsInMatchOver*()> levelBonusTable;
    };
    static Statics& S() { return StaticsOf<PickRandomBonusRewardDialog>(); }

    static void RegisterOps(engine::OpRegistrar<PickRandomBonusRewardDialog>& ops);
    // Under the match canvas: "PickRandomBonusRewardDialog" with "Main" (hidden), its card row
    // "ListRandomBonusRewardItems", the count and the Continue button.
    static PickRandomBonusRewardDialog* Build(engine::GameObject& canvas);
    static PickRandomBonusRewardDialog* Instance();
    // The bonus table in force: the match configuration's in a battle, the level's otherwise.
    static const rewards::RewardDataController::BonusRewardsInMatchOver& Table();

    std::string pf_randomBonusRewardItem = "RandomBonusRewardItem";
    engine::Ref<engine::GameObject> main;
    engine::Ref<engine::GameObject> listRandomBonusRewardItemRoot;
    engine::Ref<engine::Text> txtTimeRemaining;
    engine::Ref<engine::GameObject> continueButton;
    int currentTimeRemaining = kCountdownFrom;
    int maxRewardsPlayerCanOpen = 0;
    std::string showNameAnimation, closeNameAnimation, showButtonAnimation, closeButtonAnimation;
    std::vector<engine::Ref<RandomBonusRewardItem>> listRewardOpenedByPlayer;
    std::vector<engine::Ref<RandomBonusRewardItem>> listRewardItem;

    void Awake() override;
    void Set();
    void Show();
    void CooldownTime();
    void Continue();

    bool IsShown() const;
    // Every card of the row, in layout order.
    std::vector<RandomBonusRewardItem*> Cards() const;
    bool CountdownEnded() const { return countdownEnded; }

private:
    void ShowButton();
    bool countdownEnded = false;
    bool continued = false;
};

}  // namespace game
