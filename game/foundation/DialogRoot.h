#pragma once
#include "engine/Component.h"

namespace game {

// The canvas all dialogs live under.
class DialogRoot : public engine::Component {
    VEX_COMPONENT(DialogRoot, engine::Component)

public:
    static constexpr int kOverlaySortingOrder = 10000;

    // The root of the current scene (made from its template when absent).
    static DialogRoot* Instance();

    void Awake() override;
    void SetRenderModeToCamera();
    void SetRenderModeToOverlay();
};

}  // namespace game
