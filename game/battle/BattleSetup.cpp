#include "game/battle/BattleSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/battle/MatchDataController.h"

namespace game {

void BattleSetup::Install(engine::World& world) {
    LoginSteps::Register(world, {"MatchDataController.GetAndSetData",
                                 [](std::function<void()> ok, LoginSteps::OnFail fail) {
                                     MatchDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "MatchBaseData_2.0"});
}

}  // namespace game
