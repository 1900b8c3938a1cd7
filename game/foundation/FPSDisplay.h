#pragma once
// Frame time, frame rate and the round trip to the rooms service, near the bottom of the screen.
#include <string>

#include "engine/Component.h"
#include "engine/ui/Gui.h"

namespace game {

class FPSDisplay : public engine::GuiBehaviour {
    VEX_COMPONENT(FPSDisplay, engine::GuiBehaviour)

public:
    float deltaTime = 0;  // smoothed frame time, seconds

    void Update() override;
    void OnGUI(engine::Gui& gui) override;

    // "33.3 ms (30 fps) - 120" for a smoothed frame time and a round trip in milliseconds.
    static std::string Format(float deltaTime, int roundTripMs);
};

}  // namespace game
