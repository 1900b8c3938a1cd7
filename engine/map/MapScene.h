#pragma once
// Map scenes: one generic builder makes a map's objects, colliders and walkable graph from
// content/scenes/<name>.json, then runs the scene-setup function the game registered for it.
//
//   auto& maps = world.Service<engine::MapScenes>();
//   maps.Register("Map_City");   // or maps.RegisterAll()
//   maps.SetSetup("Map_City", [](World& w, Scene& s, const MapDefinition& map) { ... });
//   world.Scenes().Load("Map_City");
//
// The file:
//   {"ground": {"size": [60, 60], "center": [0, 0, 0], "layer": "Environment", "tag": "Environment"},
//    "nodeSpacing": 0.5, "agentRadius": 0.3,
//    "obstacles": [{"name": "Block_01", "center": [x, y, z], "size": [x, y, z], "rotationY": 0,
//                   "layer": "Environment", "tag": "Environment"}],
//    "points": {"CenterPoint": [x, y, z], "OverHeadPosition": [x, y, z]},
//    "itemPoints": [[x, y, z]], "spawnAreas": [{"name": "SpawnArea_01", "center": [x, y, z], "size": [x, z]}],
//    "camera": {"name": "PlayerCamera", "position": [x, y, z], "rotation": [x, y, z]}}
// "center" of the ground is the middle of its top face; obstacles' centres are box centres.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Layers;
class Scene;
class World;

struct MapObstacle {
    std::string name;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    float rotationY = 0;
    std::string layer;
    std::string tag;
};

struct MapArea {
    std::string name;
    Vec3 center{0, 0, 0};
    Vec2 size{1, 1};
};

struct MapDefinition {
    std::string name;
    std::string file;
    Vec3 groundCenter{0, 0, 0};
    Vec2 groundSize{0, 0};
    std::string groundLayer;
    std::string groundTag;
    float nodeSpacing = 0.5f;
    float agentRadius = 0.3f;
    std::vector<MapObstacle> obstacles;
    std::vector<std::pair<std::string, Vec3>> points;  // in file order
    std::vector<Vec3> itemPoints;
    std::vector<MapArea> spawnAreas;
    std::string cameraName = "CameraRig";
    Vec3 cameraPosition{0, 0, 0};
    Vec3 cameraRotation{0, 0, 0};  // Euler degrees

    // The named point, or null.
    const Vec3* Point(const std::string& pointName) const;
};

// Reads a map file. Layer names are checked against `layers` when given. On failure `error`
// names the file and the field ("Map file F: field 'obstacles[2].size' ...").
bool ParseMapDefinition(const std::string& text, const std::string& file, const Layers* layers, MapDefinition& out,
                        std::string& error);

// A rectangle on the ground where things may appear.
class SpawnArea : public Component {
    VEX_COMPONENT(SpawnArea, Component)
public:
    Vec2 size{1, 1};
};

using MapSceneSetup = std::function<void(World&, Scene&, const MapDefinition&)>;

class MapScenes {
public:
    explicit MapScenes(World& w) : world(w) {}
    ~MapScenes();
    MapScenes(const MapScenes&) = delete;
    MapScenes& operator=(const MapScenes&) = delete;

    // Registers the scene `name`, built from content/scenes/<name>.json. False for a name that
    // can not be a file of that folder.
    bool Register(const std::string& name);
    // Registers every map file of content/scenes; returns how many.
    int RegisterAll();
    // The game's set-up for a map, run after the builder made the map's objects.
    void SetSetup(const std::string& name, MapSceneSetup setup);

    // The map of the scene last built, or null (also after a map failed to build).
    const MapDefinition* Current() const { return current.get(); }

    // Makes the map's objects in the scene being built; false (with the error logged) when the
    // file is missing or wrong.
    bool Build(const std::string& name, Scene& scene);

private:
    World& world;
    std::map<std::string, MapSceneSetup> setups;
    std::shared_ptr<MapDefinition> current;
    int loadedToken = 0;
};

}  // namespace engine
