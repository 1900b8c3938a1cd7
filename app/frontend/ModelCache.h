#pragma once
// Models by mesh name: content/models/<name>.glb read once (glTF 2.0 binary), its primitives on
// the GPU, its node hierarchy and node animations kept for posing; content/models/materials.json
// gives each material name its colour and texture. Knows nothing of the game.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frontend/GlRenderer.h"
#include "engine/Math.h"

namespace frontend {

struct ModelMaterial {
    engine::Color colour{0.6f, 0.6f, 0.6f, 1};
    GlTexture* texture = nullptr;
    bool emissive = false;
};

struct Model {
    struct Primitive {
        GlMesh mesh;
        std::optional<ModelMaterial> own;  // the glb's material, when it has one
    };
    struct Node {
        std::string name;
        int parent = -1;
        engine::Vec3 t{0, 0, 0};
        engine::Quat r{1, 0, 0, 0};
        engine::Vec3 s{1, 1, 1};
        std::vector<int> primitives;  // indices into `primitives`
    };
    struct Channel {
        int node = 0;
        enum class Path { Translation, Rotation, Scale } path = Path::Translation;
        bool step = false;
        std::vector<float> times;
        std::vector<engine::Vec4> values;  // xyz, or a quaternion's xyzw
    };
    struct Animation {
        float duration = 0;
        std::vector<Channel> channels;
    };
    std::vector<Primitive> primitives;  // in the glb's mesh order: primitive i takes material i
    std::vector<Node> nodes;            // parents before children
    std::map<std::string, Animation> animations;
    float radius = 0.5f;  // of the rest pose on the ground, for its shadow

    // A clip playing on a second layer over the first.
    struct PoseLayer {
        std::string clip;
        float normalizedTime = 0;
        bool loop = true;
    };
    // Each node's matrix in model space, posed by `clip` at `normalizedTime` (no such clip:
    // "Idle" if any, else the rest pose); `upper`, when given and the model has its clip, poses
    // the torso and all above it (all of a model without a "Torso" node).
    void Pose(const std::string& clip, float normalizedTime, bool loop, std::vector<engine::Mat4>& out,
              const PoseLayer* upper = nullptr) const;
};

class ModelCache {
public:
    ModelCache(GlRenderer& gl, std::string modelsDir);
    ~ModelCache();
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // Null when the mesh has no model (tried once; a line in `warnings` says why).
    const Model* Find(const std::string& meshName);
    // A material by name from materials.json; null when it is not there.
    const ModelMaterial* Material(const std::string& name);
    // Lines about models that could not be read, taken once each.
    std::vector<std::string> TakeWarnings() { return std::move(warnings); }
    // Reads a glb from memory (tests, and Find itself).
    std::unique_ptr<Model> Load(const std::vector<unsigned char>& glb, std::string& error);

private:
    void LoadMaterials();
    GlTexture* Texture(const std::string& relative);
    GlRenderer& gl;
    std::string dir;
    bool materialsRead = false;
    std::map<std::string, std::unique_ptr<Model>> models;  // null: none
    std::map<std::string, ModelMaterial> materials;
    std::map<std::string, GlTexture*> textures;
    std::vector<GlTexture*> ownTextures;
    std::vector<std::string> warnings;
};

}  // namespace frontend
