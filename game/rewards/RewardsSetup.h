#pragma once
// The rewards folder's part of start-up: the congratulation and gift-pack templates and the
// reward record's login step, and the opening of unopened gift packs when the menu opens.
namespace engine {
class World;
}

namespace game::rewards {

struct RewardsSetup {
    static void Install(engine::World& world);
    // Each time "Menu" loads, the gift packs granted and not yet opened (a congratulation a
    // scene change closed, an earlier run) open over it.
    static void OpenPendingGiftPacksWhenMenuOpens(engine::World& world);
};

}  // namespace game::rewards
