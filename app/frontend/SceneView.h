#pragma once
// The world in 3D through its active cameras: every active mesh renderer's model posed by its
// animator, the map's ground, walls and props from its box colliders, blob shadows, and the
// shapes and particle puffs the caller adds for what has no model. Knows nothing of the game.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/GlRenderer.h"
#include "app/frontend/MatchView.h"
#include "app/frontend/ModelCache.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class GameObject;
class World;
}  // namespace engine

namespace frontend {

// A shape standing for something without a model.
struct SceneShape {
    enum class Kind {
        Column,  // upright, from `at` up by `height`
        Ball,    // a small block centred at `at`
        Disc,    // flat on the ground under `at`, see-through
        Band,    // a beam from `at` to `to`
        Puff,    // a particle burst at `at`, `phase` 0 to 1 of its life
    };
    Kind kind = Kind::Ball;
    engine::Vec3 at{0, 0, 0}, to{0, 0, 0};
    engine::Vec3 facing{0, 0, 1};
    float radius = 0.5f, height = 1, phase = 0;
    engine::Color colour{1, 1, 1, 1};
    bool shadow = false;
    bool glow = false;  // its own colour, unshaded
    EffectLook look = EffectLook::Plain;  // a puff's
};

class SceneView {
public:
    SceneView(engine::World& world, GlRenderer& gl, std::string modelsDir);

    // The camera that maps world points to the screen (the map's rig, else the main camera, else
    // the first active one); null when none is active.
    engine::Camera* ViewCamera();
    // Draws the world through every active camera, lowest depth first; false with no camera.
    // `skip` leaves out the colliders of objects the caller draws as shapes.
    bool Draw(const std::vector<SceneShape>& shapes, const std::function<bool(const engine::GameObject&)>& skip);
    // Whether the object or one of its children shows a model.
    bool HasModel(const engine::GameObject& go);
    ModelCache& Models() { return *models; }
    // Models from another folder from now on (tests with models of their own).
    void SetModelsDir(const std::string& dir);
    // Models drawn in the last frame.
    int ModelsDrawn() const { return modelsDrawn; }

private:
    struct Camera3D {
        engine::Mat4 viewProj;
        engine::Vec3 position, right, up;
    };
    Camera3D Setup(engine::Camera& cam);
    void DrawModels(const engine::Camera& cam, const Camera3D& c3, std::vector<GlRenderer::FlatVertex>& flat);
    void DrawMap(const engine::Camera& cam, const Camera3D& c3, const std::function<bool(const engine::GameObject&)>& skip);
    // Where characters stand this frame: walls between them and the camera are drawn see-through.
    void FindTargets(const std::vector<SceneShape>& shapes);
    std::vector<engine::Vec3> targets;
    // The map's boxes as one mesh of lit coloured faces, built again only when a box changes:
    // walls first, the ground last (what stands on it hides its pixels before they are shaded).
    struct MapBox {
        const engine::GameObject* object = nullptr;
        engine::Vec3 position, halfExtents;
        engine::Quat rotation;
        int layer = 0;
        bool ground = false;
        int first = 0, count = 0;  // its vertices in the mesh
    };
    std::vector<MapBox> mapBoxes, seenBoxes;
    GlMesh mapMesh;
    bool mapZombie = false;
    void BuildMapMesh();
    std::vector<std::pair<int, int>> opaqueRanges, fadedRanges;
    void Particles(std::vector<GlRenderer::FlatVertex>& flat, const Camera3D& c3, const SceneShape& s);
    void DrawShapes(const Camera3D& c3, const std::vector<SceneShape>& shapes, std::vector<GlRenderer::FlatVertex>& flat, bool seeThrough);
    engine::World& world;
    GlRenderer& gl;
    std::unique_ptr<ModelCache> models;
    GlMesh cube, cylinder;
    int modelsDrawn = 0;
    float groundY = 0;
    std::vector<engine::Mat4> pose;  // reused between models
};

}  // namespace frontend
