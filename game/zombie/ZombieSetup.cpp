#include "game/zombie/ZombieSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchDataController.h"

namespace game::zombie {

void ZombieSetup::Install(engine::World& world) {
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    // Without either table no zombie level can be played: the login says so instead of
    // landing in a menu whose zombie button leads nowhere.
    LoginSteps::Register(world, {"ZombieMatchDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     ZombieMatchDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                          std::move(fail));
                                 },
                                 true, "\"ZombieMatchBaseData\" could not be read"});
    LoginSteps::Register(world, {"ZombieDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     ZombieDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"ZombieBaseData\" could not be read"});
}

}  // namespace game::zombie
