#pragma once
// The lucky wheel: slots of rewards on a 2D rigid body that a spin sets turning with a random
// torque. When it has come to rest the reward nearest the fixed arrow is paid, a new layout is
// drawn and the wheel is set back to its rest angle; a tick sound follows it and slows with it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "game/foundation/ButtonController.h"
#include "game/foundation/Record.h"
#include "game/rewards/RewardDataController.h"
#include "game/rewards/RewardItem.h"

namespace engine {
class Rigidbody2D;
}

namespace game::liveops {

class LuckyWheelController : public engine::Component {
    VEX_COMPONENT(LuckyWheelController, engine::Component)
public:
    using RewardData = rewards::RewardDataController::RewardData;
    static void RegisterOps(engine::OpRegistrar<LuckyWheelController>& ops);

    static constexpr const char* kTickSound = "snd_wheel";
    static constexpr const char* kRewardItem = "RewardItemBig";
    // Below this speed (degrees per second) and unchanged between two samples the wheel is at
    // rest; the body sleeps, with no speed at all, soon after.
    static constexpr float kRestSpeed = 2.0f;

    enum class Status { Idle = 0, Spining = 1 };
    VEX_ENUM_RANGE(Status, Idle, Spining)

    struct AssignObjects {
        engine::Ref<engine::GameObject> border_1;
        engine::Ref<engine::GameObject> border_2;
        // Its children are the slot pieces in slot order, each with a child "RewardPosition".
        engine::Ref<engine::GameObject> pieces;
        engine::Ref<engine::GameObject> rotationPart;
        engine::Ref<engine::GameObject> arrowPosition;
        engine::Ref<ButtonController> spinButton;
        const engine::Template* rewardItem = nullptr;
    };

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Set();
    void SetRewardPositions();
    void SetReward();
    void CheckCanSpin();
    void EnableSpinButton(bool isEnable);
    void SetBorder();

    // The spin button: spends a spin and sets the wheel turning; nothing without a spin. The
    // prize is the slot this torque brings the wheel to rest on: it is granted in the request
    // that spends the spin, and shown when the wheel stops.
    void Spin();
    void CheckStop();
    void PlayWheelSound();
    void DecreaseChangingPlayWheelSound();
    // Pays the slot nearest the arrow, draws the next layout and rests the wheel.
    void Finish();

    // The slot whose icon is nearest the arrow in the x-y plane (the earlier of equally near
    // ones); -1 without icons.
    int SlotUnderArrow() const;
    // The slot the wheel comes to rest on after `torque` (the body's drag decides how far it
    // turns); -1 without slots.
    int SlotAtRest(float torque) const;
    engine::Rigidbody2D* Body() const;
    // Spins spent whose payout is still to come.
    int PendingSpins() const { return pendingSpins; }

    // Builds the wheel under `root`: the rotating part with `slots` pieces, the borders, the
    // arrow above it and the spin button below.
    static LuckyWheelController* Build(engine::GameObject& root, engine::GameObject& owner, int slots = 10);
    // Lays the pieces out evenly around the wheel, slot 0 under the arrow at rest and the next
    // ones clockwise; makes missing pieces and hides surplus ones.
    void ArrangePieces(int slots);

    AssignObjects assignObjects;
    std::vector<RewardData> listReward;
    std::vector<engine::Ref<engine::GameObject>> listRewardPosition;
    std::vector<engine::Ref<rewards::RewardItem>> listRewardItem;
    float rotationForce = 200;
    float lastRotationZ = 0;
    Status status = Status::Idle;
    float timeStepWheel = 0.05f;
    float changingPlayWheelSound = 40;
    // The pieces' distance from the centre.
    float pieceRadius = 190;

private:
    // Ends the oldest spin: its prize (granted at the spin) is shown when `showCongratulation`,
    // the wheel set on the prize's slot, and the next layout drawn; `rebuild`: shows it too.
    void PayOut(bool showCongratulation, bool rebuild);
    void ScheduleCheckStop();
    void SchedulePlayWheelSound();
    int pendingSpins = 0;
    // The spins still turning, oldest first: the prize's slot and what shows it.
    struct PendingPrize {
        int slot = -1;
        std::function<void(std::function<void()>)> show;
        std::shared_ptr<bool> refused;  // the spin's request was refused: nothing to show
    };
    std::vector<PendingPrize> pendingPrizes;
    // The tick sound's next tick; a further spin restarts the one loop instead of adding one.
    engine::TaskId tickTask = 0;
};

}  // namespace game::liveops
