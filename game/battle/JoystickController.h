#pragma once
// The two on-screen sticks of a match screen, read through four named axes: whether each is
// held, its direction on the ground plane and the rotation looking along it, plus the actions
// run when a stick is pressed or released. The own fighter reads the state every frame.
//
// On the desktop the keys feed the same axes (W A S D: movement, the arrows: attack); a stick
// no finger holds counts as pressed while its keys are down.
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "game/foundation/Singleton.h"

namespace game {

class JoystickController : public Singleton<JoystickController> {
    VEX_COMPONENT(JoystickController, Singleton<JoystickController>)

public:
    using Action = std::function<void()>;

    static constexpr const char* kHorizontalMovement = "Horizontal_Movement";
    static constexpr const char* kVerticalMovement = "Vertical_Movement";
    static constexpr const char* kHorizontalShoot = "Horizontal_Shoot";
    static constexpr const char* kVerticalShoot = "Vertical_Shoot";

    // The stick state every fighter reads.
    struct Statics {
        engine::Vec3 joystickDirection_Movement{0, 0, 0};
        engine::Quat targetRotation_Movement{1, 0, 0, 0};
        engine::Vec3 joystickDirection_Shoot{0, 0, 0};
        engine::Quat targetRotation_Shoot{1, 0, 0, 0};
        bool isPressingMovement = false;
        bool isPressingAttack = false;
    };
    static Statics& S() { return StaticsOf<JoystickController>(); }

    static void RegisterOps(engine::OpRegistrar<JoystickController>& ops);

    // The scene's stick controller, or none: it comes with a match screen and is never made
    // on demand (one made outside a match would keep callbacks into fighters long gone).
    static JoystickController* Current();

    void AddMovementPointerDownEvent(Action action) { onMovePointerDownEvents.push_back(std::move(action)); }
    void AddMovementPointerUpEvent(Action action) { onMovePointerUpEvents.push_back(std::move(action)); }
    void AddAttackPointerDownEvent(Action action) { onAttackPointerDownEvents.push_back(std::move(action)); }
    void AddAttackPointerUpEvent(Action action) { onAttackPointerUpEvents.push_back(std::move(action)); }

    void MovementPointerDown();
    void MovementPointerUp();
    void AttackPointerDown();
    void AttackPointerUp();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    std::vector<Action> onMovePointerDownEvents;
    std::vector<Action> onMovePointerUpEvents;
    std::vector<Action> onAttackPointerDownEvents;
    std::vector<Action> onAttackPointerUpEvents;

private:
    void ReadMovement();
    void ReadAttack();
    static void Run(const std::vector<Action>& actions);

    // The stick is held through its keys rather than a finger.
    bool movementByKeys = false;
    bool attackByKeys = false;
};

}  // namespace game
