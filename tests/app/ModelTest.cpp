// The game's 3D models: every mesh and material name the shipped templates reach (every
// registered template, the zombie bundle's kinds, the after-match poses of every skin, the
// meshes skins put on characters) resolves to content/models/<mesh>.glb, which tinygltf reads
// and which carries the clips of the animator above it, and to materials.json. Run scripts/art
// after adding a template, a skin or a clip. Also the generator itself: what it writes reads
// back with the rig, the clips and the sizes the templates' colliders give.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "app/frontend/PngImage.h"
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/bundles/BundleTemplate.h"
#include "engine/physics/Physics.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/battle/CharacterControllerAfterMatch.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/training/TrainingTargetController.h"
#include "support/GameFixture.h"
#include "tools/art/ModelArt.h"

namespace fs = std::filesystem;

namespace {

const std::string& Content() {
    static const std::string dir = engine::DefaultContentDir();
    return dir;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kRegenerate = " (run scripts/art after changing templates, skins, clips or the generator)";

bool LoadGlb(const std::string& bytes, tinygltf::Model& model, std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warn;
    return loader.LoadBinaryFromMemory(&model, &error, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       unsigned(bytes.size()));
}

std::set<std::string> AnimationNames(const tinygltf::Model& m) {
    std::set<std::string> names;
    for (const auto& a : m.animations) names.insert(a.name);
    return names;
}

std::vector<std::string> NodeNames(const tinygltf::Model& m) {
    std::vector<std::string> names;
    for (const auto& n : m.nodes) names.push_back(n.name);
    return names;
}

// Every clip name the animator plays, all layers.
std::set<std::string> ClipsOf(const engine::Animator* animator) {
    std::set<std::string> clips;
    if (!animator || !animator->Controller()) return clips;
    for (const auto& layer : animator->Controller()->layers)
        for (const auto& state : layer.states) clips.insert(state.ClipName());
    return clips;
}

struct Reached {
    std::map<std::string, std::set<std::string>> meshes;  // mesh -> clips it must carry
    std::set<std::string> materials;
};

// Builds every template the game ships under a switched-off holder (so nothing wakes up) and
// collects the names its renderers use, with the clips of the animator nearest each.
Reached WalkTemplates(vtest::GameWorld& g) {
    auto use = g.Use();
    engine::World& w = g.tw.W();
    engine::Resources& res = w.GetResources();
    for (const char* skin : {"CharacterSkin_01", "CharacterSkin_02", "CharacterSkin_03", "CharacterSkin_04",
                                    "CharacterSkin_05", "CharacterSkin_06", "CharacterSkin_07"})
        game::CharacterControllerAfterMatch::RegisterTemplate(res, skin);

    std::vector<engine::Template> templates;
    for (const auto& path : res.TemplatePaths()) templates.push_back(*res.LoadTemplate(path));
    // The zombie kinds come from the bundle, built on the registered bodies.
    const std::string bundle = ReadAll(fs::path(Content()) / "bundles" / "Zombie.vexbundle");
    const auto payload = nlohmann::ordered_json::parse(bundle.substr(bundle.find_last_of('\n', bundle.size() - 2) + 1), nullptr, false);
    EXPECT_TRUE(payload.is_object() && payload.contains("templates")) << "the zombie bundle's templates";
    if (payload.is_object() && payload.contains("templates"))
        for (auto it = payload["templates"].begin(); it != payload["templates"].end(); ++it) {
            std::string error;
            auto t = engine::bundles::BuildTemplate(res, w.Service<engine::Physics>().GetLayers(), it.key(), it.value(), &error);
            EXPECT_TRUE(t) << it.key() << ": " << error;
            if (t) templates.push_back(*t);
        }

    engine::GameObject* holder = w.CreateObject("Holder");
    holder->SetActive(false);
    Reached out;
    std::set<std::string> skinClips;
    std::set<std::string> skinMeshes;
    for (const auto& t : templates) {
        engine::GameObject* copy = res.Instantiate(t, &holder->GetTransform());
        if (!copy) continue;
        const bool isSkinSource = t.path == game::character::CharacterMeshTemplates::kMeshPrefab;
        for (auto* r : copy->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
            for (const auto& m : r->sharedMaterials) out.materials.insert(m);
            const auto clips = ClipsOf(r->GetGameObject().GetComponentInParent<engine::Animator>());
            if (isSkinSource) skinMeshes.insert(r->sharedMesh);
            // A renderer without a mesh, or with a skin's, is dressed by the skins.
            const bool dressed = r->sharedMesh.empty() || r->sharedMesh.rfind("Mesh_Character_", 0) == 0;
            if (dressed) skinClips.insert(clips.begin(), clips.end());
            if (!r->sharedMesh.empty()) out.meshes[r->sharedMesh].insert(clips.begin(), clips.end());
        }
        w.DestroyImmediate(copy);
    }
    for (const auto& mesh : skinMeshes) out.meshes[mesh].insert(skinClips.begin(), skinClips.end());
    return out;
}

TEST(GameModels, EveryMeshAndMaterialTheTemplatesReachResolvesToAModelWithItsClips) {
    vtest::GameWorld g;
    const Reached reached = WalkTemplates(g);

    // The kinds of thing the window shows are all there, with the clips their animators play.
    for (const char* must : {"Mesh_Character_01_Body", "Mesh_Character_07_Cape", "Mesh_Gun_01", "Mesh_Gun_12", "Mesh_Sword_01",
                             "Mesh_Axe_03", "Mesh_Zombie_01", "Mesh_Zombie_05", "Mesh_Zombie_15", "Mesh_ZombieTornado",
                             "Mesh_ZombieRock", "Mesh_ZombieArrow", "Mesh_ZombieKnifeProjectile", "Mesh_TrainingTarget",
                             "Mesh_GoldDrop", "Mesh_Item_Health_Show", "Mesh_Item_Bomb", "Mesh_Item_Rocket", "Mesh_Bullet"})
        EXPECT_TRUE(reached.meshes.count(must)) << must << " is not reached by any template";
    const auto& body = reached.meshes.at("Mesh_Character_03_Body");
    for (const char* clip : {"Base-Gun-Idle", "Base-Sword-Run", "Base-Axe-Attack-5", "Upper-Throw-ThrowItem", "Base-Gun-Dead",
                             "Base-Gun-GetHit", "Win_CharacterSkin_03", "Lose_CharacterSkin_07"})
        EXPECT_TRUE(body.count(clip)) << "a skin's body must carry " << clip;
    for (const char* clip : {"Walk", "Attack1", "Attack3", "Die", "Spawn"})
        EXPECT_TRUE(reached.meshes.at("Mesh_Zombie_05").count(clip)) << "the rock boss's " << clip;
    EXPECT_TRUE(reached.meshes.at("Mesh_Zombie_04").count("Attack2_1")) << "the roller's roll";
    EXPECT_TRUE(reached.meshes.at("Mesh_Zombie_09").count("JumpingAttack"));

    // Exactly the generator's list: nothing reached is missing, nothing listed is unused.
    std::set<std::string> listed;
    for (const auto& m : art::ModelNames(Content())) listed.insert(m);
    std::set<std::string> names;
    for (const auto& [mesh, clips] : reached.meshes) names.insert(mesh);
    EXPECT_EQ(names, listed) << kRegenerate;

    for (const auto& [mesh, clips] : reached.meshes) {
        tinygltf::Model model;
        std::string error;
        const std::string bytes = ReadAll(fs::path(Content()) / art::ModelFile(mesh));
        ASSERT_FALSE(bytes.empty()) << "no content/" << art::ModelFile(mesh) << kRegenerate;
        ASSERT_TRUE(LoadGlb(bytes, model, error)) << mesh << ": " << error;
        EXPECT_FALSE(model.meshes.empty()) << mesh << " draws nothing";
        for (const auto& m : model.meshes)
            for (const auto& p : m.primitives)
                for (const char* attribute : {"POSITION", "NORMAL", "TEXCOORD_0"})
                    EXPECT_TRUE(p.attributes.count(attribute)) << mesh << " lacks " << attribute;
        const auto animations = AnimationNames(model);
        for (const auto& clip : clips) EXPECT_TRUE(animations.count(clip)) << mesh << " has no animation \"" << clip << "\"" << kRegenerate;
    }

    const auto materials = nlohmann::json::parse(ReadAll(fs::path(Content()) / "models" / "materials.json"), nullptr, false);
    ASSERT_TRUE(materials.is_object()) << "content/models/materials.json" << kRegenerate;
    for (const auto& name : reached.materials) {
        ASSERT_TRUE(materials.contains(name)) << "no material \"" << name << "\"" << kRegenerate;
        const auto& m = materials[name];
        ASSERT_TRUE(m["color"].is_array() && m["color"].size() == 4) << name;
        if (m.contains("texture")) {
            int w = 0, h = 0;
            std::vector<uint8_t> rgba;
            std::string error;
            EXPECT_TRUE(frontend::ReadPng((fs::path(Content()) / "models" / m["texture"].get<std::string>()).string(), w, h, rgba, error))
                << name << ": " << error;
        }
    }
    // The skin table names a material per skin too.
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(materials.contains("Mat_Character_0" + std::to_string(i)));
}

// The committed models are the generator's (by their structure: another maths library may move
// a vertex by a rounding step), and no model sits there that no name asks for.
TEST(GameModels, CommittedModelsAreWhatTheGeneratorMakes) {
    const auto names = art::ModelNames(Content());
    std::set<std::string> expected;
    for (const auto& mesh : names) {
        expected.insert(art::ModelFile(mesh));
        tinygltf::Model stored, made;
        std::string error;
        const std::string bytes = ReadAll(fs::path(Content()) / art::ModelFile(mesh));
        if (!art::IsGeneratedGlb(bytes)) continue;  // an artist's model
        ASSERT_TRUE(LoadGlb(bytes, stored, error)) << mesh << ": " << error << kRegenerate;
        ASSERT_TRUE(LoadGlb(art::EncodeGlb(art::BuildModel(mesh, Content())), made, error)) << mesh << ": " << error;
        EXPECT_EQ(NodeNames(stored), NodeNames(made)) << mesh << kRegenerate;
        EXPECT_EQ(AnimationNames(stored), AnimationNames(made)) << mesh << kRegenerate;
        ASSERT_EQ(stored.accessors.size(), made.accessors.size()) << mesh << kRegenerate;
        for (size_t i = 0; i < made.accessors.size(); ++i) EXPECT_EQ(stored.accessors[i].count, made.accessors[i].count) << mesh;
    }
    EXPECT_EQ(ReadAll(fs::path(Content()) / "models" / "materials.json"), art::MaterialsJson(Content())) << kRegenerate;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(Content()) / "models"))
        if (e.is_regular_file() && e.path().extension() == ".glb") {
            EXPECT_TRUE(expected.count(fs::relative(e.path(), Content()).generic_string())) << e.path() << " is not the generator's" << kRegenerate;
        }
}

// ---- the generator ----

glm::mat4 Local(const tinygltf::Node& n, const std::map<int, glm::mat4>& posed = {}, int index = -1) {
    if (auto it = posed.find(index); it != posed.end()) return it->second;
    glm::mat4 m(1);
    if (n.translation.size() == 3) m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    if (n.rotation.size() == 4) m *= glm::mat4_cast(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

const float* Data(const tinygltf::Model& m, int accessor) {
    const auto& a = m.accessors[size_t(accessor)];
    const auto& v = m.bufferViews[size_t(a.bufferView)];
    return reinterpret_cast<const float*>(m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset);
}

// The node placements of an animation at its key `key` (every channel with that many keys).
std::map<int, glm::mat4> PoseAt(const tinygltf::Model& m, const std::string& animation, size_t key) {
    std::map<int, glm::vec3> t, s;
    std::map<int, glm::quat> r;
    for (const auto& a : m.animations) {
        if (a.name != animation) continue;
        for (const auto& ch : a.channels) {
            const auto& sampler = a.samplers[size_t(ch.sampler)];
            const size_t k = std::min(key, m.accessors[size_t(sampler.input)].count - 1);
            const float* v = Data(m, sampler.output);
            if (ch.target_path == "translation") t[ch.target_node] = {v[k * 3], v[k * 3 + 1], v[k * 3 + 2]};
            else if (ch.target_path == "scale") s[ch.target_node] = {v[k * 3], v[k * 3 + 1], v[k * 3 + 2]};
            else r[ch.target_node] = glm::quat(v[k * 4 + 3], v[k * 4], v[k * 4 + 1], v[k * 4 + 2]);
        }
    }
    std::map<int, glm::mat4> out;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const auto& n = m.nodes[i];
        const int id = int(i);
        glm::vec3 tr = n.translation.size() == 3 ? glm::vec3(n.translation[0], n.translation[1], n.translation[2]) : glm::vec3(0);
        glm::quat ro = n.rotation.size() == 4 ? glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]))
                                              : glm::quat(1, 0, 0, 0);
        glm::vec3 sc = n.scale.size() == 3 ? glm::vec3(n.scale[0], n.scale[1], n.scale[2]) : glm::vec3(1);
        if (t.count(id)) tr = t[id];
        if (r.count(id)) ro = r[id];
        if (s.count(id)) sc = s[id];
        out[id] = glm::translate(glm::mat4(1), tr) * glm::mat4_cast(ro) * glm::scale(glm::mat4(1), sc);
    }
    return out;
}

struct Bounds {
    glm::vec3 lo{1e9f}, hi{-1e9f};
};

// Where the model's vertices lie in its own space, at rest or in a pose.
Bounds BoundsOf(const tinygltf::Model& m, const std::map<int, glm::mat4>& posed = {}, glm::mat4 place = glm::mat4(1)) {
    Bounds b;
    std::function<void(int, glm::mat4)> walk = [&](int index, glm::mat4 parent) {
        const auto& n = m.nodes[size_t(index)];
        const glm::mat4 world = parent * Local(n, posed, index);
        if (n.mesh >= 0)
            for (const auto& p : m.meshes[size_t(n.mesh)].primitives) {
                const int acc = p.attributes.at("POSITION");
                const float* v = Data(m, acc);
                for (size_t i = 0; i < m.accessors[size_t(acc)].count; ++i) {
                    const glm::vec3 at = glm::vec3(world * glm::vec4(v[i * 3], v[i * 3 + 1], v[i * 3 + 2], 1));
                    b.lo = glm::min(b.lo, at);
                    b.hi = glm::max(b.hi, at);
                }
            }
        for (int c : n.children) walk(c, world);
    };
    for (int root : m.scenes[0].nodes) walk(root, place);
    return b;
}

tinygltf::Model Generated(const std::string& mesh) {
    tinygltf::Model m;
    std::string error;
    EXPECT_TRUE(LoadGlb(art::EncodeGlb(art::BuildModel(mesh, Content())), m, error)) << mesh << ": " << error;
    return m;
}

TEST(ModelGenerator, ACharacterPartReadsBackWithItsRigClipsAndTheFighterSize) {
    const tinygltf::Model body = Generated("Mesh_Character_01_Body");
    EXPECT_EQ(NodeNames(body), (std::vector<std::string>{"Root", "Hips", "Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"}));
    ASSERT_EQ(body.images.size(), 1u);
    EXPECT_EQ(body.images[0].width, art::PaletteTexture().width) << "the embedded palette decodes";
    ASSERT_EQ(body.materials.size(), 1u);
    EXPECT_EQ(body.materials[0].name, "Mat_Character_01_Body");

    // Standing on the ground inside the fighter's capsule (radius 0.5, height 2).
    const Bounds rest = BoundsOf(body);
    EXPECT_NEAR(rest.lo.y, 0, 0.01f);
    EXPECT_GT(rest.hi.y, 1.3f);
    const Bounds head = BoundsOf(Generated("Mesh_Character_01_Head"));
    EXPECT_GT(head.hi.y, 1.8f);
    EXPECT_LT(head.hi.y, 2.05f);
    EXPECT_LT(std::max(-rest.lo.x, rest.hi.x), 0.5f);
    EXPECT_LT(std::max(-rest.lo.z, rest.hi.z), 0.5f);

    // Every clip spans its state's length, and the run moves the legs.
    for (const auto& a : body.animations)
        for (const auto& s : a.samplers) {
            const auto& input = body.accessors[size_t(s.input)];
            ASSERT_FALSE(input.maxValues.empty()) << a.name;
            EXPECT_GT(input.maxValues[0], 0.2) << a.name;
        }
    const int legL = 6;
    bool legMoves = false;
    for (const auto& a : body.animations)
        if (a.name == "Base-Gun-Run")
            for (const auto& ch : a.channels) legMoves = legMoves || (ch.target_node == legL && ch.target_path == "rotation");
    EXPECT_TRUE(legMoves);
    // Dead lies on the ground: at its last key the figure is flat.
    const Bounds dead = BoundsOf(body, PoseAt(body, "Base-Gun-Dead", 8));
    EXPECT_LT(dead.hi.y, 0.6f);
    // The win pose jumps.
    const Bounds win = BoundsOf(body, PoseAt(body, "Win_CharacterSkin_01", 2));
    EXPECT_GT(win.lo.y, 0.2f);
}

TEST(ModelGenerator, WeaponsAndOtherThingsHaveTheirShapes) {
    // A gun points ahead from its grip and plays only the fighter's clips: no "Idle" to fall to.
    const tinygltf::Model gun = Generated("Mesh_Gun_04");
    EXPECT_EQ(NodeNames(gun), (std::vector<std::string>{"Weapon"}));
    const auto gunClips = AnimationNames(gun);
    EXPECT_TRUE(gunClips.count("Base-Gun-Attack"));
    EXPECT_FALSE(gunClips.count("Idle"));
    EXPECT_FALSE(gunClips.count("Base-Sword-Attack"));
    const Bounds g = BoundsOf(gun);
    EXPECT_GT(g.hi.z, 0.5f);
    EXPECT_GT(g.lo.z, -0.4f);

    // A blade lies along -X, so the stand's turn (0, 0, -90) stands it upright.
    const tinygltf::Model axe = Generated("Mesh_Axe_02");
    EXPECT_TRUE(AnimationNames(axe).count("Base-Axe-Attack-3"));
    const Bounds upright = BoundsOf(axe, {}, glm::mat4_cast(engine::math::FromEuler({0, 0, -90})));
    EXPECT_GT(upright.hi.y, 0.6f);
    EXPECT_GT(upright.lo.y, -0.2f);
    // Held (the fighter's idle), the blade rises above the hand.
    const Bounds held = BoundsOf(axe, PoseAt(axe, "Base-Axe-Idle", 0));
    EXPECT_GT(held.hi.y, 0.4f);

    // The boss is bigger than a walker; the roller rolls.
    EXPECT_GT(BoundsOf(Generated("Mesh_Zombie_05")).hi.y, BoundsOf(Generated("Mesh_Zombie_01")).hi.y + 0.3f);
    EXPECT_TRUE(AnimationNames(Generated("Mesh_Zombie_04")).count("Attack2_1"));

    // The dummy carries its two clips.
    const auto dummy = AnimationNames(Generated("Mesh_TrainingTarget"));
    EXPECT_TRUE(dummy.count(game::TrainingTargetController::kAppearClip));
    EXPECT_TRUE(dummy.count(game::TrainingTargetController::kDeadClip));

    // What the generator writes is known as its own; anything else is an artist's.
    EXPECT_TRUE(art::IsGeneratedGlb(art::EncodeGlb(art::BuildModel("Mesh_Bullet", Content()))));
    EXPECT_FALSE(art::IsGeneratedGlb(""));
    EXPECT_FALSE(art::IsGeneratedGlb(std::string("glTF\2\0\0\0", 8) + std::string(40, '\0')));

    // A name the generator does not know still gets a model.
    const tinygltf::Model crate = Generated("Mesh_SomethingNew");
    EXPECT_EQ(crate.meshes.size(), 1u);
    EXPECT_GT(BoundsOf(crate).hi.y, 0.9f);
}

}  // namespace
