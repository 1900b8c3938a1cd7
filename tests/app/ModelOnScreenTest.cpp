// Models on screen: small glTF boxes written by the test, named as meshes, coloured through
// materials.json; a bot match shows each fighter's model where the camera projects it, in its
// material's colour, with the HUD over it; a model's node animations pose it by clip name and
// time.
#include <tiny_gltf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "MatchViewFixture.h"
#include "app/frontend/ModelCache.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/Engine.h"
#include "app/frontend/SceneView.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/foundation/GameContrants.h"

using namespace engine;

namespace {

using vtest::MatchOnScreen;
using vtest::Pixel;

// Appends `data` to the model's first buffer and describes it with a new buffer view and accessor;
// the returned accessor index is what primitives and animation samplers refer to. `type` must
// match how the values are laid out, since the element count is derived from it.
template <class T>
int AddData(tinygltf::Model& m, const std::vector<T>& data, int type, int componentType, int target) {
    // The caller must have created buffer 0 already. The padding below starts each block on a
    // 4-byte boundary, as glTF wants for float data, even after a block of 16-bit indices of odd
    // length.
    tinygltf::Buffer& b = m.buffers[0];
    while (b.data.size() % 4) b.data.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    // Taken after the padding and before the insert, so it is the exact place where this block
    // begins.
    v.byteOffset = b.data.size();
    v.byteLength = data.size() * sizeof(T);
    v.target = target;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    b.data.insert(b.data.end(), bytes, bytes + v.byteLength);
    m.bufferViews.push_back(v);
    tinygltf::Accessor a;
    a.bufferView = int(m.bufferViews.size() - 1);
    a.componentType = componentType;
    a.type = type;
    // Accessors count elements, not numbers: the box's 72 position floats as VEC3 make 24, while
    // its 36 scalar indices stay 36.
    a.count = data.size() / size_t(tinygltf::GetNumComponentsInType(uint32_t(type)));
    // glTF requires bounds on POSITION accessors. `i % 3` sorts the flat list into x, y and z; the
    // huge starting values give way to the first element.
    if (type == TINYGLTF_TYPE_VEC3) {
        a.minValues = {1e9, 1e9, 1e9};
        a.maxValues = {-1e9, -1e9, -1e9};
        for (size_t i = 0; i < data.size(); ++i) {
            a.minValues[i % 3] = std::min(a.minValues[i % 3], double(data[i]));
            a.maxValues[i % 3] = std::max(a.maxValues[i % 3], double(data[i]));
        }
    }
    m.accessors.push_back(a);
    return int(m.accessors.size() - 1);
}

// A box `w` wide and `h` tall standing on the origin as one node "Body"; with `jump`, an
// animation of that name lifting it 2 units over one second.
std::vector<unsigned char> BoxGlb(float w, float h, bool jump) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.buffers.resize(1);
    std::vector<float> pos, normals;
    std::vector<uint16_t> idx;
    // Each face gets four vertices of its own, because a corner shared by three faces could not
    // carry three flat normals. That makes 24 vertices and 36 indices.
    const Vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : faces) {
        // Any axis not parallel to `n` serves as the first edge direction. With `v` = n x u, the
        // cross product u x v gives `n` back, so the corners run counter-clockwise seen from
        // outside, which glTF treats as the front.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        // Index of this face's first vertex, read before its corners are added: 0, 4, 8 and so on.
        const uint16_t base = uint16_t(pos.size() / 3);
        for (int k = 0; k < 4; ++k) {
            // Walks the corners in a loop: (-,-), (+,-), (+,+), (-,+). The two triangles 0-1-2 and
            // 0-2-3 rely on that order.
            const float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
            const Vec3 p = (n + u * su + v * sv) * 0.5f;
            // Moves y from -0.5..0.5 to 0..h so the box stands on the ground; x and z stay centred
            // and both use `w`. For w 0.8 and h 1.7, the first corner of the +X face lands at
            // (0.4, 0, -0.4).
            pos.insert(pos.end(), {p.x * w, (p.y + 0.5f) * h, p.z * w});
            normals.insert(normals.end(), {n.x, n.y, n.z});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(base + k));
    }
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] = AddData(m, pos, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.attributes["NORMAL"] = AddData(m, normals, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.indices = AddData(m, idx, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(prim);
    m.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = "Body";
    node.mesh = 0;
    m.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes = {0};
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    if (jump) {
        tinygltf::Animation a;
        a.name = "Jump";
        tinygltf::AnimationSampler s;
        // Two key times, 0 and 1 second, paired with two translations, (0,0,0) and (0,2,0).
        // Animation data is not vertex or index data, so its buffer views get no target.
        s.input = AddData(m, std::vector<float>{0, 1}, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
        s.output = AddData(m, std::vector<float>{0, 0, 0, 0, 2, 0}, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 0);
        s.interpolation = "LINEAR";
        a.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = 0;
        // Node 0 is "Body", the only node, so the channel moves the whole box.
        c.target_node = 0;
        c.target_path = "translation";
        a.channels.push_back(c);
        m.animations.push_back(a);
    }
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The last two arguments choose compact JSON and the binary container, so the result is one
    // self-contained .glb.
    EXPECT_TRUE(writer.WriteGltfSceneToStream(&m, out, false, true));
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

// Fills `dir` with what the tests need: Test_Figure.glb, a jumping box 0.8 wide and 1.7 tall, and
// a materials.json with one opaque colour per name. The measured points in the tests below depend
// on those two sizes.
void WriteModels(const std::string& dir, const std::map<std::string, Color>& materials) {
    std::filesystem::create_directories(dir);
    const auto glb = BoxGlb(0.8f, 1.7f, true);
    // The temporary stream closes at the end of this statement, so the model is fully on disk
    // before anything loads it.
    std::ofstream(std::filesystem::path(dir) / "Test_Figure.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    std::ofstream json(std::filesystem::path(dir) / "materials.json");
    json << "{";
    bool first = true;
    for (const auto& [name, c] : materials) {
        // Names go into the JSON unescaped, so they must hold no quotes or backslashes. One entry
        // reads "Test_Red": {"color": [0.85,0.15,0.2,1]}.
        json << (first ? "" : ",") << "\"" << name << "\": {\"color\": [" << c.r << "," << c.g << "," << c.b << ",1]}";
        first = false;
    }
    json << "}";
}

// The test's box as the model of an object, in `material`.
void Dress(GameObject& go, const std::string& material) {
    // The model hangs on a child object, so it follows its owner. Callers hold the world in use
    // around this call.
    GameObject* body = go.GetWorld().CreateObject("Test_Body");
    body->GetTransform().SetParent(&go.GetTransform(), false);
    auto* r = body->AddComponent<SkinnedMeshRenderer>();
    // The mesh name is the file name WriteModels gave the .glb, without its extension.
    r->sharedMesh = "Test_Figure";
    r->sharedMaterials = {material};
}

TEST_F(MatchOnScreen, EachFightersModelIsDrawnWhereTheCameraSeesItInItsMaterialUnderTheHud) {
    const std::map<std::string, Color> skins{{"Test_Red", Color(0.85f, 0.15f, 0.2f)}, {"Test_Teal", Color(0.1f, 0.7f, 0.65f)}};
    WriteModels(dir.File("models"), skins);
    screen.view.Scene()->SetModelsDir(dir.File("models"));
    const Vec3 start = OwnAt();
    // Four units to the side, so the two boxes, each 0.8 wide, stand well apart.
    auto* bot = Bot(2, "Bot", start + Vec3(4, 0, 0));
    {
        auto use = screen.tw.Use();
        Dress(own->GetGameObject(), "Test_Teal");
        Dress(bot->GetGameObject(), "Test_Red");
    }
    screen.Frames(3);
    ASSERT_TRUE(screen.Snap());
    // Exactly the two dressed fighters; a third would mean something else was drawn as a model.
    EXPECT_EQ(screen.view.Scene()->ModelsDrawn(), 2);
    auto check = [&](game::CharacterControllerInMatch* f, Color skin, int team, const std::string& what) {
        // Read after the frames have run, so the projected points match where the fighter stood in
        // the picture and not where it was placed.
        Vec3 at;
        {
            auto use = screen.tw.Use();
            at = f->GetTransform().Position();
        }
        // The box's top faces the sun: its material's own colour.
        const Vec2 top = screen.view.MapPoint(at + Vec3(0, 1.7f, 0));
        EXPECT_TRUE(Near(screen.AtWindow(int(top.x), int(top.y)), Rgb(skin))) << what << "'s model in its material's colour";
        // Its front, a shade darker, keeps the skin's hue: no stand-in figure is drawn.
        const Vec2 side = screen.view.MapPoint(at + Vec3(0, 0.9f, -0.4f));
        const Pixel p = screen.AtWindow(int(side.x), int(side.y));
        EXPECT_FALSE(Near(p, Rgb(frontend::TeamColour(team)), 20)) << what << " is no stand-in figure";
        const float channels[3] = {skin.r, skin.g, skin.b};
        // Compares which channel is strongest, not its value, because shading darkens the colour
        // but keeps its order. Teal (0.1, 0.7, 0.65) must peak in green, red (0.85, 0.15, 0.2) in
        // red.
        EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(), std::max_element(channels, channels + 3) - channels)
            << what << "'s front keeps the skin's hue";
        // The head element over it: the HUD draws on the 3D picture.
        const Vec2 feet = screen.view.MapPoint(at);
        const Color bar = team == 1 ? game::GameContrants::Colors::Green : game::GameContrants::Colors::Red;
        // Window y grows downwards, so subtracting 58 pixels goes up from the feet to the bar.
        EXPECT_TRUE(Near(screen.AtWindow(int(feet.x), int(feet.y) - 58), Rgb(bar))) << what << "'s health bar";
    };
    check(own, skins.at("Test_Teal"), 1, "the own fighter");
    check(bot, skins.at("Test_Red"), 2, "the bot");
    ASSERT_TRUE(screen.Screenshot(dir.File("models-match.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_MODEL_SCREENSHOT")) screen.Screenshot(std::string(keep) + ".match.png");
}

TEST(ModelPose, NodeAnimationsPoseByClipNameAndTimeAndBrokenFilesAreRefused) {
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();
    std::string error;
    auto model = screen.view.Scene()->Models().Load(BoxGlb(1, 1, true), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 1u);
    std::vector<Mat4> pose;
    // The jump climbs 2 units per second, so 0.5 s gives 1. Looping, 1.25 s wraps to 0.25 s and
    // gives 0.5; not looping, 3 s holds the end at 2. A clip the model lacks, or an empty name,
    // leaves the rest pose at 0.
    struct Case {
        const char* clip;
        float time;
        bool loop;
        float y;
    } cases[] = {{"Jump", 0.5f, false, 1.0f}, {"Jump", 1.0f, false, 2.0f}, {"Jump", 1.25f, true, 0.5f},
                 {"Jump", 3.0f, false, 2.0f}, {"Walk", 0.5f, true, 0.0f},   {"", 0.5f, true, 0.0f}};
    for (const Case& c : cases) {
        model->Pose(c.clip, c.time, c.loop, pose);
        // glm matrices are stored by column, so column 3 holds the translation of node 0, the box.
        EXPECT_NEAR(pose[0][3].y, c.y, 1e-4f) << c.clip << " at " << c.time;
    }
    // Damaged files are refused with a reason, never read past their end.
    auto glb = BoxGlb(1, 1, false);
    // The file's header still states the full length, so the loader has to notice that the data
    // stops half way.
    glb.resize(glb.size() / 2);
    EXPECT_FALSE(screen.view.Scene()->Models().Load(glb, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(screen.view.Scene()->Models().Load({}, error));
}

// A fighter attacking while it runs: the legs keep the first layer's run, the torso, head and
// arms take the second layer's attack; a weapon in the hand (no torso) follows the second layer
// whole; a second layer without its clip in the model changes nothing.
TEST(ModelPose, TheSecondLayerPosesTheUpperBodyOverTheFirst) {
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();
    // A file that cannot be opened yields an empty vector; the load assertion after it then
    // reports the problem.
    auto read = [](const std::string& name) {
        std::ifstream in(engine::DefaultContentDir() + "/models/" + name + ".glb", std::ios::binary);
        return std::vector<unsigned char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    std::string error;
    auto body = screen.view.Scene()->Models().Load(read("Mesh_Character_01_Body"), error);
    ASSERT_TRUE(body) << error;
    auto node = [&](const char* name) {
        for (size_t i = 0; i < body->nodes.size(); ++i)
            if (body->nodes[i].name == name) return i;
        // ASSERT macros cannot be used in a lambda that returns a value, so a missing node is
        // recorded as a failure and index 0 keeps the later lookups in range.
        ADD_FAILURE() << "no node " << name;
        return size_t(0);
    };
    const size_t legL = node("LegL"), armR = node("ArmR"), hips = node("Hips");
    // `run` and `attack` are each clip alone, the references; `both` is the run with the attack
    // layered on it, and `none` the run with a layer whose clip does not exist.
    std::vector<Mat4> run, attack, both, none;
    body->Pose("Base-Gun-Run", 0.3f, true, run);
    body->Pose("Upper-Gun-Attack", 0.5f, false, attack);
    const frontend::Model::PoseLayer upper{"Upper-Gun-Attack", 0.5f, false};
    body->Pose("Base-Gun-Run", 0.3f, true, both, &upper);
    const frontend::Model::PoseLayer missing{"Upper-Nothing", 0.5f, false};
    body->Pose("Base-Gun-Run", 0.3f, true, none, &missing);
    // Compares element by element with a small tolerance, since layered and single poses may round
    // differently.
    auto same = [](const Mat4& a, const Mat4& b) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
        return true;
    };
    EXPECT_TRUE(same(both[legL], run[legL])) << "the legs run";
    // The arm relative to the hips: the attack's, on the running hips.
    EXPECT_TRUE(same(glm::inverse(both[hips]) * both[armR], glm::inverse(attack[hips]) * attack[armR])) << "the arm attacks";
    // Guards the check before it, which would also pass if both clips held the arm alike.
    EXPECT_FALSE(same(both[armR], run[armR])) << "the attack moves the arm away from the run's";
    for (size_t i = 0; i < run.size(); ++i) EXPECT_TRUE(same(none[i], run[i])) << body->nodes[i].name;

    auto gun = screen.view.Scene()->Models().Load(read("Mesh_Gun_01"), error);
    ASSERT_TRUE(gun) << error;
    // Only a gun that carries the attack clip can follow the second layer, so the comparison
    // depends on it. The pose vectors are reused here, as the body's checks are finished.
    if (gun->animations.count("Upper-Gun-Attack")) {
        gun->Pose("Upper-Gun-Attack", 0.5f, false, attack);
        gun->Pose("Base-Gun-Run", 0.3f, true, both, &upper);
        for (size_t i = 0; i < attack.size(); ++i) EXPECT_TRUE(same(both[i], attack[i])) << "the gun's " << gun->nodes[i].name;
    }
}

}  // namespace

namespace {

using ModelMenu = vtest::OffscreenFixture;

// The models directory is set before the game starts, and the stand is dressed only once the menu,
// which holds it, has been entered.
TEST_F(ModelMenu, TheCharacterStandShowsItsModelThroughTheMenuCamera) {
    const Color skin(0.9f, 0.55f, 0.1f);
    WriteModels(dir.File("models"), {{"Test_Orange", skin}});
    screen.view.Scene()->SetModelsDir(dir.File("models"));
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    ASSERT_EQ(screen.Scene(), "Menu");
    Vec3 at;
    {
        auto use = screen.tw.Use();
        GameObject* stand = screen.tw->Find("CharacterShowRoot");
        // A fatal failure leaves the test from inside this block, and the world's use ends with
        // the scope.
        ASSERT_NE(stand, nullptr);
        Dress(*stand, "Test_Orange");
        at = stand->GetTransform().Position();
    }
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    EXPECT_GE(screen.view.Scene()->ModelsDrawn(), 1);
    // The stand's model where the menu camera sees its middle, lit from the front: the skin's hue.
    const Vec2 p = screen.view.MapPoint(at + Vec3(0, 0.85f, 0));
    // The point must lie within the picture's width before its pixel is read.
    ASSERT_GT(p.x, 0);
    ASSERT_LT(p.x, float(screen.width));
    const Pixel px = screen.AtWindow(int(p.x), int(p.y));
    // The skin (0.9, 0.55, 0.1) falls from red to blue; the pixel must keep that order under the
    // menu's light.
    EXPECT_GT(px[0], px[1]);
    EXPECT_GT(px[1], px[2]);
    EXPECT_GT(px[0], 120) << "the stand's model, not the background";
    ASSERT_TRUE(screen.Screenshot(dir.File("menu-model.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_MODEL_SCREENSHOT")) screen.Screenshot(std::string(keep) + ".menu.png");
}

}  // namespace

namespace {

using ModelLegacyAnimation = vtest::OffscreenFixture;

// An object with a legacy animation and no animator (the training dummy's appear and fall): its
// model is posed by the clip it played, and rests at the end of a clip that has finished.
TEST_F(ModelLegacyAnimation, TheModelIsPosedByTheClipItsAnimationPlayed) {
    const Color skin(0.9f, 0.55f, 0.1f);
    WriteModels(dir.File("models"), {{"Test_Orange", skin}});
    screen.view.Scene()->SetModelsDir(dir.File("models"));
    engine::Animation* anim = nullptr;
    {
        auto use = screen.tw.Use();
        GameObject* cam = screen.tw->CreateObject("Camera");
        // A black background makes an empty place read close to 0, which the colour limits below
        // rely on.
        cam->AddComponent<engine::Camera>()->backgroundColor = Color(0, 0, 0);
        cam->GetTransform().SetPosition({0, 2, -8});
        GameObject* dummy = screen.tw->CreateObject("Dummy");
        anim = dummy->AddComponent<engine::Animation>();
        engine::AnimationClipDef jump;
        // The definition gives only a name and a length; the movement comes from the model's own
        // animation of the same name, which also lasts one second.
        jump.name = "Jump";
        jump.length = 1;
        anim->AddClip(jump);
        // Switched off before the first frame, so the first picture shows the rest pose.
        anim->playAutomatically = false;
        Dress(*dummy, "Test_Orange");
    }
    // Red, green and blue at height `y` on the box's front face, from the last snapped picture;
    // take a new Snap after anything moves.
    auto colourAt = [&](float y) {
        auto use = screen.tw.Use();
        const Vec2 p = screen.view.MapPoint({0, y, -0.4f});
        return screen.AtWindow(int(p.x), int(p.y));
    };
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(colourAt(0.3f)[0], 100) << "before any clip: the rest pose on the ground";
    {
        auto use = screen.tw.Use();
        anim->Play("Jump");
    }
    // Longer than the one-second clip, so the animation has stopped by the time the picture is
    // taken.
    screen.Seconds(1.3f);
    ASSERT_TRUE(screen.Snap());
    {
        auto use = screen.tw.Use();
        EXPECT_FALSE(anim->IsPlaying());
    }
    // The box now spans 2 to 3.7 in height, so 0.3 shows the background, while 2.3 is the same
    // spot on the box that 0.3 was at rest.
    EXPECT_LT(colourAt(0.3f)[0], 40) << "the finished jump rests 2 units up: the ground place is empty";
    EXPECT_GT(colourAt(2.3f)[0], 100) << "the model where the jump ended";
}

}  // namespace

