#pragma once
// The roller: every 3 or 4 s it decides (60 %) whether to roll at its target at double speed,
// with its rolling volume out; up close it attacks as the base zombie does.
#include "game/zombie/ZombieController.h"

namespace game::zombie {

class Zombie_04 : public ZombieController {
    VEX_COMPONENT(Zombie_04, ZombieController)

public:
    static void RegisterOps(engine::OpRegistrar<Zombie_04>& ops);

    bool isCanRolling = false;
    bool isRolling = false;
    bool isStartedRoll = false;

    void OnStart() override;
    void MoveController() override;
    void RollingController();
    // The decision on a draw of 0 to 9: roll on 5 or less, with a target, when neither
    // attacking nor in reach; otherwise the decision stands.
    void Decide(int draw);
    void Roll();

protected:
    void HideAttackVolumes() override;

private:
    void StopRolling();
};

}  // namespace game::zombie
