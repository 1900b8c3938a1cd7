#pragma once
// The shop's object templates (dialogs and rows), registered once per world before its scenes.
namespace engine {
class Resources;
}

namespace game::shop {

struct ShopSetup {
    static void RegisterTemplates(engine::Resources& resources);
};

}  // namespace game::shop
