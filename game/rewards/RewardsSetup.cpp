/*
 * Registers the reward templates and a login step that loads the reward record.
 */
#include "game/rewards/RewardsSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"

namespace game::rewards {

void RewardsSetup::Install(engine::World& world) {
    CongratulationDialog::RegisterTemplates(world.GetResources());
    // The controller is fetched when the step runs, not at registration. Both callbacks are handed
    // over to GetAndSetData, which therefore decides when the step ends and how.
    LoginSteps::Register(world, {"RewardDataController.GetAndSetData",
                                 [](std::function<void()> ok, LoginSteps::OnFail fail) {
                                     RewardDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"RewardBaseData_2.0\" or \"RewardData_2.0\" could not be read"});
}

}  // namespace game::rewards
