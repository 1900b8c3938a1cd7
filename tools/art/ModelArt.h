#pragma once
// The game's 3D models, built by code as low-poly figures (boxes, cylinders, cones, balls) and
// written as glTF 2.0 binaries: one file a mesh name, content/models/<mesh>.glb, plus
// content/models/materials.json for the material names and content/models/palette.png, the
// colour swatches every model's texture coordinates point into.
//
// Rigid parts on named nodes, animated by node channels; a model's animations are named as the
// animator states of the template that shows it, so the parts of one character (separate files)
// carry the same rig and the same clips and move together.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "tools/art/SpriteArt.h"

namespace art {

struct ModelMesh {
    std::vector<float> positions;  // x y z per vertex
    std::vector<float> normals;
    std::vector<float> uvs;  // into the palette
    std::vector<uint16_t> indices;
    bool Empty() const { return indices.empty(); }
};

struct ModelNode {
    std::string name;
    int parent = -1;
    engine::Vec3 translation{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 scale{1, 1, 1};
    ModelMesh mesh;
};

struct ModelTrack {
    int node = 0;
    enum class Path { Translation, Rotation, Scale } path = Path::Rotation;
    std::vector<float> times;
    std::vector<float> values;  // 3 (translation, scale) or 4 (rotation x y z w) per key
};

struct ModelClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<ModelTrack> tracks;
};

struct Model {
    std::string mesh;
    std::string material;  // the material the model is drawn with when none is named
    bool emissive = false;
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<ModelClip> clips;
    int FindNode(const std::string& name) const;
};

// Every mesh name the game's templates reach, sorted, each once ("Mesh_Character_01_Body").
std::vector<std::string> ModelNames(const std::string& contentDir);
// Every material name, sorted, each once ("Mat_Character_01_Body").
std::vector<std::string> ModelMaterialNames(const std::string& contentDir);
// The model of a mesh name; a name the generator does not know gets a plain crate.
Model BuildModel(const std::string& meshName, const std::string& contentDir);

// The glb bytes of a model (empty when tinygltf can not write it).
std::string EncodeGlb(const Model& model);
// materials.json: every material name with its colour, the palette and whether it glows.
std::string MaterialsJson(const std::string& contentDir);
// The palette picture the models' texture coordinates point into.
Picture PaletteTexture();
constexpr const char* kPaletteFile = "palette.png";

// Whether glb bytes are ours (asset.generator "Vexmora artgen"); any other file is an artist's
// model that the generator leaves in place.
bool IsGeneratedGlb(const std::string& bytes);
constexpr const char* kGenerator = "Vexmora artgen";

// Where a mesh's file lives under the content folder: "models/" + mesh + ".glb".
std::string ModelFile(const std::string& meshName);

}  // namespace art
