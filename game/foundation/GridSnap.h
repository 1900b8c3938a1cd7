#pragma once
// A horizontal one-row carousel: on release the content eases to the nearest cell, and the
// cell in the middle of the view grows.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class GridSnap : public engine::Component {
    VEX_COMPONENT(GridSnap, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<GridSnap>& ops);

    engine::Ref<engine::GridLayoutGroup> grid;
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Vec2 targetPos{2, 2};
    bool done = false;
    float t = 0;

    void touchDown();
    void touchUp();

    void OnEnable() override;
    void Update() override;

    // The child whose centre is nearest the middle of the scroll view; none without children.
    engine::Transform* CentredChild() const;

private:
    float Step() const;
    bool prepared = false;
};

}  // namespace game
