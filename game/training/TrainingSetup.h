#pragma once
// The training folder's part of start-up: the training map's scene setup and its templates
// (the training fighter, the dummies, the tutorial overlays).
namespace engine {
class Resources;
class World;
}  // namespace engine

namespace game {

struct TrainingSetup {
    static void Install(engine::World& world);
    static void RegisterTemplates(engine::Resources& resources);
};

}  // namespace game
