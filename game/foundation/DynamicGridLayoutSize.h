#pragma once
// Sizes a grid's content rectangle to its number of cells, growing right and down from where
// it was first placed.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace game {

class DynamicGridLayoutSize : public engine::Component {
    VEX_COMPONENT(DynamicGridLayoutSize, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<DynamicGridLayoutSize>& ops);

    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::GridLayoutGroup> gridLayoutGroup;
    engine::Vec2 contentSize{0, 0};
    engine::Vec2 firstSize{0, 0};
    engine::Vec2 firstPoisition{0, 0};
    engine::Vec2 offerSizeSet{0, 0};

    // -1: the current number of children.
    void Set(int childCount = -1);

    void Awake() override;
    void OnEnable() override;

private:
    bool firstEnable = true;
};

}  // namespace game
