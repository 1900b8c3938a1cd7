#pragma once
// Keeps a widget over the screen point of an object's position as it was when created.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

class AnchorToObject : public engine::Component {
    VEX_COMPONENT(AnchorToObject, engine::Component)
public:
    bool xPos = false, yPos = false, zPos = false;  // a set flag zeroes that axis
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> objectToAnchor;
    engine::Vec3 offerSet{0, 0, 0};
    engine::Ref<engine::RectTransform> rectransform;
    engine::Vec3 pos{0, 0, 0};

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace game
