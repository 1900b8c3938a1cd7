#pragma once
// What a world needs for the way into a battle match: the templates of the battle dialog, the
// create and join forms and the mode and map rows, and the scenes of the maps that exist.
namespace engine {
class Resources;
class World;
}  // namespace engine

namespace game {

class MatchScreens {
public:
    static void Install(engine::World& world);
    static void RegisterTemplates(engine::Resources& resources);
};

}  // namespace game
