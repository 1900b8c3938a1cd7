/*
 * Connects the economy to a world: it registers the dialog templates and then adds login steps
 * that load the items, the balances and the energy. Each step hands its two callbacks to a
 * controller, which reports the outcome through them.
 */
#include "game/economy/EconomySetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"

namespace game::economy {

// Only registers; no data is loaded here. Each lambda calls Instance() when its step runs, so the
// controllers are not looked up during Install.
void EconomySetup::Install(engine::World& world) {
    RegisterEconomyDialogTemplates(world.GetResources());
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    LoginSteps::Register(world, {"ItemDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     ItemDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"ItemBaseData\" or \"Items\" could not be read"});
    // This step succeeds only after the currency packs have loaded as well, since GetAndSetData
    // passes its callbacks on to that second load.
    LoginSteps::Register(world, {"CurrencyController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     CurrencyController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "the balances or \"CurrencyPacks\" could not be read"});
    LoginSteps::Register(world, {"EnergyDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     EnergyDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"EnergyBaseData\" or \"EnergyData\" could not be read"});
}

}  // namespace game::economy
