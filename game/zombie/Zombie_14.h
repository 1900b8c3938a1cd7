#pragma once
// The healer: heals the hurt zombies in front of it when its heal is ready, otherwise shoots.
//
// Animation events: "EnableHealingMagic", "DisableHealingMagic", "ShootBullet". Delayed calls:
// "EnableCanUseHealingMagic", "DisableUsingHealingMagic".
#include <array>
#include <string>
#include <vector>

#include "game/zombie/ZombieController.h"

namespace game::zombie {

class Zombie_14 : public ZombieController {
    VEX_COMPONENT(Zombie_14, ZombieController)

public:
    static constexpr float kCheckReach = 20;
    static constexpr float kHealReach = 100;

    static void RegisterOps(engine::OpRegistrar<Zombie_14>& ops);

    std::string pfBullet = "ZombieHealerBullet";
    bool isUsingHealingMagic = false;
    bool isCanUseHealingMagic = true;
    std::array<int, 2> timeToUseHealingMagic{10, 15};  // whole seconds, upper bound excluded
    float healPercent = 50;

    void AttackController() override;
    // A hurt zombie lies within 20 units in front (the healer's own body counts).
    bool CheckAlliesToHeal();
    // The zombies the healing capsule meets when swept `distance` units forward, each once.
    std::vector<ZombieController*> SweepZombies(float distance);

    void EnableHealingMagic();
    void DisableHealingMagic();
    void ShootBullet();
    void EnableCanUseHealingMagic() { isCanUseHealingMagic = true; }
    void DisableUsingHealingMagic() { isUsingHealingMagic = false; }

private:
    std::string ChooseState();
    engine::TaskId healReadyTask = 0;
    engine::TaskId healingDoneTask = 0;
    engine::TaskId hideMagicTask = 0;
};

}  // namespace game::zombie
