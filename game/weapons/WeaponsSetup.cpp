/*
 * Connects the gun and melee controllers to two outside systems: the login sequence, which loads
 * their records, and the reward controller, which pays out frags, boxes and unlocks. Install only
 * stores callbacks; the controllers are looked up when a callback runs, not when it is registered.
 * A reward therefore travels from the owners' hooks to the matching controller without the rewards
 * code including the weapon headers.
 */
#include "game/weapons/WeaponsSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/weapons/WeaponRows.h"

namespace game::weapons {

// Registers the login steps on the world passed in, then fills the reward hooks. The hooks are
// plain assignments, so installing again replaces them rather than adding a second set.
void WeaponsSetup::Install(engine::World& world) {
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    LoginSteps::Register(world, {"GunDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     // The step's two callbacks are moved into the controller,
                                     // which from then on is what reports success or failure; the
                                     // lambda itself reports nothing.
                                     GunDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"Guns_2.0\" could not be read"});
    // Melee weapons load in a step of their own, with its own failure text, so a failed login
    // tells which of the two records could not be read.
    LoginSteps::Register(world, {"SecondWeaponDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     SecondWeaponDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                          std::move(fail));
                                 },
                                 true, "\"SecondWeapons_2.0\" could not be read"});

    // RewardDataController::S() takes no world argument, so this scope names the world being set
    // up. It must come before the owners are fetched and lasts until Install returns.
    engine::World::Scope scope(world);
    // Rewards of guns, melee weapons, their frags and frag boxes.
    auto& owners = rewards::RewardDataController::S().owners;
    // Returns a pointer into the box the controller holds, not a copy, so the caller must not keep
    // it beyond the life of that box's data. An unknown ID gives null.
    owners.gunFragsBox = [](const std::string& id) -> const rewards::RewardDataController::RandomRewardData* {
        const auto* box = GunDataController::Instance()->GetFragsBoxDataByID(id);
        // The null test has to come first, because the address of a member may not be taken
        // through a null box.
        return box ? &box->RandomFragsData : nullptr;
    };
    // The same contract as the gun hook, but looked up among the melee boxes; a gun box ID belongs
    // to the other hook.
    owners.secondWeaponFragsBox = [](const std::string& id) -> const rewards::RewardDataController::RandomRewardData* {
        const auto* box = SecondWeaponDataController::Instance()->GetFragsBoxDataByID(id);
        return box ? &box->RandomFragsData : nullptr;
    };
    // Gives an empty string for an identifier with fewer than three parts, so a caller can tell
    // that no weapon was named before it adds any frags.
    owners.weaponOfFrags = [](const std::string& id) { return WeaponIDOfFrags(id); };
    // Expects the weapon's ID, not the frags identifier: "GunFrags_Gun_01" must first go through
    // weaponOfFrags to become "Gun_01".
    owners.addGunFrags = [](const std::string& weapon, int q) { GunDataController::Instance()->AddGunFrags(weapon, q, true); };
    owners.addSecondWeaponFrags = [](const std::string& weapon, int q) {
        SecondWeaponDataController::Instance()->AddSecondWeaponFrags(weapon, q, true);
    };
    // Takes the weapon ID directly, since an unlock reward involves no frags identifier.
    owners.unlockGun = [](const std::string& id) { GunDataController::Instance()->UnlockGun(id, true); };
    owners.unlockSecondWeapon = [](const std::string& id) {
        SecondWeaponDataController::Instance()->UnlockSecondWeapon(id, true);
    };
}

}  // namespace game::weapons
