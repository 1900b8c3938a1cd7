#pragma once
// The gameplay camera rig: follows the fighter set as `character` once everything has moved.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/camera/Camera.h"
#include "game/foundation/Singleton.h"

namespace game {

class CameraPlayerController : public Singleton<CameraPlayerController> {
    VEX_COMPONENT(CameraPlayerController, Singleton<CameraPlayerController>)

public:
    engine::Ref<engine::GameObject> character;
    engine::Ref<engine::Camera> camera;  // set on the template; aimed through and shaken

    void LateUpdate() override;
};

}  // namespace game
