/*
 * Turns the four stick axes into shared press state, directions and rotations, and runs the
 * registered actions on press and release. Pointer calls and key input detected in Update go
 * through the same four pointer methods, so listeners see no difference. A press reads the axes
 * before it runs its actions; Update then reads them again on each frame the stick is held.
 */
#include "game/battle/JoystickController.h"

#include "engine/Engine.h"
#include "engine/input/Input.h"

namespace game {

namespace {

engine::Vec3 ReadStick(const char* horizontal, const char* vertical) {
    const auto& in = engine::CurrentWorld().Service<engine::Input>();
    return {in.GetAxis(horizontal), 0, in.GetAxis(vertical)};
}

bool IsZero(const engine::Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

void JoystickController::RegisterOps(engine::OpRegistrar<JoystickController>& ops) {
    ops.Add("MovementPointerDown", &JoystickController::MovementPointerDown);
    ops.Add("MovementPointerUp", &JoystickController::MovementPointerUp);
    ops.Add("AttackPointerDown", &JoystickController::AttackPointerDown);
    ops.Add("AttackPointerUp", &JoystickController::AttackPointerUp);
}

JoystickController* JoystickController::Current() {
    return engine::CurrentWorld().FindObjectOfType<JoystickController>();
}

void JoystickController::Awake() {
    // A stick held when the last match scene ended never saw its release.
    S() = Statics{};
}

void JoystickController::OnDestroy() { S() = Statics{}; }

void JoystickController::ReadMovement() {
    Statics& s = S();
    s.joystickDirection_Movement = ReadStick(kHorizontalMovement, kVerticalMovement);
    // A centred stick gives a zero vector, which has no direction to look along, so the last
    // rotation stays.
    if (!IsZero(s.joystickDirection_Movement)) s.targetRotation_Movement = engine::math::LookRotation(s.joystickDirection_Movement);
}

void JoystickController::ReadAttack() {
    Statics& s = S();
    s.joystickDirection_Shoot = ReadStick(kHorizontalShoot, kVerticalShoot);
    if (!IsZero(s.joystickDirection_Shoot)) s.targetRotation_Shoot = engine::math::LookRotation(s.joystickDirection_Shoot);
}

void JoystickController::Run(const std::vector<Action>& actions) {
    // An action may register another; that one runs from the next press on.
    const size_t n = actions.size();
    // The loop indexes up to the stored count and skips empty actions, since calling an empty
    // std::function throws.
    for (size_t i = 0; i < n; ++i)
        if (actions[i]) actions[i]();
}

void JoystickController::MovementPointerDown() {
    ReadMovement();
    S().isPressingMovement = true;
    Run(onMovePointerDownEvents);
}

void JoystickController::MovementPointerUp() {
    // Direction and rotation keep their last values after a release, so readers must check the
    // pressed flag first.
    S().isPressingMovement = false;
    movementByKeys = false;
    Run(onMovePointerUpEvents);
}

void JoystickController::AttackPointerDown() {
    ReadAttack();
    S().isPressingAttack = true;
    Run(onAttackPointerDownEvents);
}

void JoystickController::AttackPointerUp() {
    S().isPressingAttack = false;
    attackByKeys = false;
    Run(onAttackPointerUpEvents);
}

void JoystickController::Update() {
    Statics& s = S();
    // Keys stand in for a finger: a stick nobody holds is pressed while its axes move.
    const bool moveKeys = !IsZero(ReadStick(kHorizontalMovement, kVerticalMovement));
    // The ByKeys flag records who pressed. A finger resting at the centre also reads zero, but
    // with the flag unset that does not count as a release.
    if (!s.isPressingMovement && moveKeys) {
        movementByKeys = true;
        MovementPointerDown();
    } else if (movementByKeys && s.isPressingMovement && !moveKeys) {
        MovementPointerUp();
    }
    const bool attackKeys = !IsZero(ReadStick(kHorizontalShoot, kVerticalShoot));
    if (!s.isPressingAttack && attackKeys) {
        attackByKeys = true;
        AttackPointerDown();
    } else if (attackByKeys && s.isPressingAttack && !attackKeys) {
        AttackPointerUp();
    }
    // This comes after the press and release checks, so a stick released above is not read again
    // to zero.
    if (s.isPressingMovement) ReadMovement();
    if (s.isPressingAttack) ReadAttack();
}

}  // namespace game
