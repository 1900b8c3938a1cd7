#pragma once
// The necromancer: raises a group of minions where its target stood when the raise is ready,
// otherwise strikes up close or sends a tornado.
//
// Animation events: "RaiseMinions", "CreateTornado". Delayed calls: "EnableCanRaiseMinion",
// "DisableIsRaising".
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/zombie/ZombieController.h"

namespace game::zombie {

class Zombie_15 : public ZombieController {
    VEX_COMPONENT(Zombie_15, ZombieController)

public:
    static constexpr float kNear = 6;
    static constexpr int kSearchRadius = 5000;
    static constexpr int kSearchRate = 20;

    static void RegisterOps(engine::OpRegistrar<Zombie_15>& ops);

    bool isRaisingMinion = false;
    bool isCanRaiseMinion = true;
    std::array<int, 2> timeToRaiseMinion{17, 22};              // whole seconds, upper bound excluded
    std::array<int, 2> minionAmountCanBeRaiseEachTime{5, 8};  // both included
    std::vector<std::string> listMinionIDCanRaise{"Zombie_11", "Zombie_11", "Zombie_11",
                                                  "Zombie_12", "Zombie_12", "Zombie_13"};
    std::string pfTornado = "ZombieTornado";
    engine::Vec3 startPositionToRaiseMinion{0, 0, 0};

    void AttackController() override;
    void RaiseMinions();
    // Raises up to `amount` minions at the first of `points`; fewer when there are fewer points.
    int RaiseAt(const std::vector<engine::Vec3>& points, int amount);
    void CreateTornado();
    void EnableCanRaiseMinion() { isCanRaiseMinion = true; }
    void DisableIsRaising() { isRaisingMinion = false; }

private:
    std::string ChooseState();
    engine::TaskId raiseReadyTask = 0;
    engine::TaskId raisingDoneTask = 0;
};

}  // namespace game::zombie
