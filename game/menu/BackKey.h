#pragma once
// Escape as the back key of a phone: it closes the dialog on top (by its own close or back
// button, or its resume, cancel or no button), else the menu panel in front, and in a match with nothing open it opens the match's
// settings, in battles, zombie levels and the training map alike.
namespace engine {
class World;
}

namespace game::menu {

class BackKey {
public:
    // Reads Escape every frame, once the input of the frame is latched.
    static void Install(engine::World& world);
    // What one press of Escape does; false when it found nothing to do.
    static bool Press(engine::World& world);
};

}  // namespace game::menu
