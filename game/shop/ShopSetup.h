#pragma once
// The shop folder's part of start-up: its object templates (dialogs and rows) and the login
// steps of the store, top-up, VIP and ads records.
namespace engine {
class Resources;
class World;
}  // namespace engine

namespace game::shop {

struct ShopSetup {
    static void Install(engine::World& world);
    static void RegisterTemplates(engine::Resources& resources);
};

}  // namespace game::shop
