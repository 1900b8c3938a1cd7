#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"

namespace game {

// Placed on a scene's cover object: removes it one second after its scene has loaded.
class PreLoadController : public engine::Component {
    VEX_COMPONENT(PreLoadController, engine::Component)

public:
    void OnEnable() override;
    void OnDisable() override;

private:
    int loadedToken = 0;
};

}  // namespace game
