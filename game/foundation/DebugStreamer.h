#pragma once
// An on-screen scroller of the last few messages handed to it, newest at the bottom.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Gui.h"

namespace game {

class DebugStreamer : public engine::Component {
    VEX_COMPONENT(DebugStreamer, engine::Component)

public:
    // Messages waiting to be shown, shared by every streamer of the world.
    struct Statics {
        std::vector<std::string> messages;
    };
    static Statics& S();

    bool showLineMovement = false;
    engine::TextAnchor anchorAt = engine::TextAnchor::LowerRight;
    int numberOfLines = 5;
    int pixelOffset = 5;
    engine::Ref<engine::GameObject> guiObj;
    engine::Ref<engine::ScreenText> guiTxt;
    engine::TextAnchor _anchorAt = engine::TextAnchor::LowerRight;
    int _pixelOffset = 5;
    bool _showLineMovement = false;
    std::vector<std::string> messageHistory;  // newest first
    int messageHistoryLength = 0;
    std::string displayText;
    int patternIndex = 0;
    std::array<std::string, 4> pattern{"-", "\\", "|", "/"};

    // Creates a streamer when the scene has none.
    static void AddMessage(const std::string& message);

    void Awake() override;
    void Update() override;

private:
    void Position();
};

}  // namespace game
