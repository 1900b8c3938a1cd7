#pragma once
// Draws the minimap's texture in a square at the screen's top-right corner.
#include <string>

#include "engine/Component.h"
#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/Gui.h"

namespace game {

class MiniMapGUI : public engine::GuiBehaviour {
    VEX_COMPONENT(MiniMapGUI, engine::GuiBehaviour)
public:
    std::string miniMapTexture;
    std::string miniMapMaterial;
    float offerset = 10;
    float size = 256;

    void Awake() override { offerset = 10; }
    void OnGUI(engine::Gui& gui) override {
        const engine::Screen& screen = GetWorld().Service<engine::Screen>();
        gui.DrawTexture({float(screen.width) - size - offerset, offerset, size, size}, miniMapTexture, miniMapMaterial);
    }
};

}  // namespace game
