#pragma once
// The rewards folder's part of start-up: the congratulation and gift-pack templates and the
// reward record's login step. The main menu opens the gift packs still unopened.
namespace engine {
class World;
}

namespace game::rewards {

struct RewardsSetup {
    static void Install(engine::World& world);
};

}  // namespace game::rewards
