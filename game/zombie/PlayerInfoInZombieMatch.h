#pragma once
// One fighter's panel on the zombie match screen: skin icon, health, name, score, the rank
// badge of the first two places and the dead mark. It reads the fighter's match record live,
// looked up by ID each time, so a fighter that has left leaves the panel as it last was.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Resources;
class Text;
}  // namespace engine

namespace game::zombie {

class PlayerInfoInZombieMatch : public engine::Component {
    VEX_COMPONENT(PlayerInfoInZombieMatch, engine::Component)

public:
    static constexpr float kHeight = 54;
    static void RegisterOps(engine::OpRegistrar<PlayerInfoInZombieMatch>& ops);
    // The template "PlayerInfoInZombieMatch".
    static void RegisterTemplate(engine::Resources& resources, const char* name);

    struct AssignObjects {
        engine::Ref<engine::Image> playerIcon, healthBar;
        engine::Ref<engine::Text> playerName, playerScore;
        engine::Ref<engine::Image> rank, dead;
    };
    AssignObjects assignObjects;
    std::string playerID;

    void Set(const std::string& id);
    void SetInfo();
};

}  // namespace game::zombie
