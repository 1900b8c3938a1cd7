#pragma once
// Stretches a scroll view's viewport over its parent when created.
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace game {

class ViewportScrollViewFix : public engine::Component {
    VEX_COMPONENT(ViewportScrollViewFix, engine::Component)
public:
    void Awake() override {
        engine::RectTransform& r = engine::RectOf(GetGameObject());
        r.SetAnchors({0, 0}, {1, 1});
        r.SetPivot({0, 1});
    }
};

}  // namespace game
