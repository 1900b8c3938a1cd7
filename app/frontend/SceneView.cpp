/*
 * Draws the world through its active cameras: skinned models, map boxes, simple shapes and effect
 * particles. Draw fixes the ground height and the points to keep in view once, then repeats a
 * fixed order for each camera: solid figures, map, see-through shapes, faded walls, and last the
 * flat triangles. Shadows, discs and particles are not drawn where they arise but gathered in one
 * list for that last step. The map's boxes live in one GPU mesh that is rebuilt when a box
 * changes, and each camera picks vertex ranges from it.
 */
#include "app/frontend/SceneView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/map/MapScene.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace frontend {

using engine::Color;
using engine::GameObject;
using engine::Mat4;
using engine::Vec3;

namespace {

// Clamps to 0..1 and rounds: 0.5 becomes 128. Negative numbers and NaN fail the comparison and
// give 0, so the conversion stays within a byte.
uint8_t Byte(float v) { return v > 0 ? uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f) : 0; }

GlRenderer::FlatVertex Flat(const Vec3& p, const Color& c) {
    return {p.x, p.y, p.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// A disc flat on the ground as a fan of triangles.
void Disc(std::vector<GlRenderer::FlatVertex>& out, const Vec3& centre, float r, const Color& c, const Color& rim) {
    constexpr int kSides = 20;
    for (int i = 0; i < kSides; ++i) {
        // Side i runs from i/20 to (i+1)/20 of a turn, so the last one ends where the first began
        // and the disc closes.
        const float a0 = float(i) / kSides * 2 * engine::math::kPi, a1 = float(i + 1) / kSides * 2 * engine::math::kPi;
        // The middle and the rim have their own colours, which lets a shadow run from dark to
        // nothing at its edge.
        out.push_back(Flat(centre, c));
        out.push_back(Flat(centre + Vec3(std::cos(a0) * r, 0, std::sin(a0) * r), rim));
        out.push_back(Flat(centre + Vec3(std::cos(a1) * r, 0, std::sin(a1) * r), rim));
    }
}

// A square facing the camera, built from the camera's own right and up axes. `r` is half its side,
// so it measures 2r across.
void Billboard(std::vector<GlRenderer::FlatVertex>& out, const Vec3& at, const Vec3& right, const Vec3& up, float r, const Color& c) {
    const Vec3 a = at - right * r - up * r, b = at + right * r - up * r, d = at + right * r + up * r, e = at - right * r + up * r;
    // Two triangles that share the diagonal from a to d.
    for (const Vec3& p : {a, b, d, a, d, e}) out.push_back(Flat(p, c));
}

// A cube of side 1 around the origin, so a scale given to Trs is its size. Each face has four
// vertices of its own, as a shared corner could not hold three different normals.
GlMesh Cube(GlRenderer& gl) {
    std::vector<Vertex3D> v;
    std::vector<uint32_t> idx;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Any axis across the normal will do; for the top and bottom faces y would be parallel to
        // it and the cross product zero, so x is taken.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 w = glm::cross(n, u);
        const uint32_t base = uint32_t(v.size());
        for (int k = 0; k < 4; ++k) {
            // k walks around the face: (-1,-1), (1,-1), (1,1), (-1,1). The two triangles 0 1 2 and
            // 0 2 3 below rely on that order.
            const float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sw = k >= 2 ? 1.0f : -1.0f;
            const Vec3 p = (n + u * su + w * sw) * 0.5f;
            v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, su * 0.5f + 0.5f, sw * 0.5f + 0.5f});
        }
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
    return gl.Upload(v, idx);
}

// Radius 1, from y 0 to 1.
GlMesh Cylinder(GlRenderer& gl) {
    std::vector<Vertex3D> v;
    std::vector<uint32_t> idx;
    constexpr int kSides = 16;
    // One step more than there are sides: the last pair repeats the first, so each side joins pair
    // i to pair i + 1 without wrapping.
    for (int i = 0; i <= kSides; ++i) {
        const float a = float(i) / kSides * 2 * engine::math::kPi;
        const float x = std::cos(a), z = std::sin(a);
        v.push_back({x, 0, z, x, 0, z, 0, 0});
        v.push_back({x, 1, z, x, 0, z, 0, 1});
    }
    // Pair i has its bottom vertex at 2i and its top at 2i + 1, so side 0 consists of 0 1 3 and 0
    // 3 2.
    for (uint32_t i = 0; i < kSides; ++i)
        for (uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) idx.push_back(i * 2 + k);
    // The lid needs new vertices because its normals point up, not outward. There is no bottom
    // face.
    const uint32_t top = uint32_t(v.size());
    v.push_back({0, 1, 0, 0, 1, 0, 0.5f, 0.5f});
    for (int i = 0; i <= kSides; ++i) {
        const float a = float(i) / kSides * 2 * engine::math::kPi;
        v.push_back({std::cos(a), 1, std::sin(a), 0, 1, 0, 0, 0});
    }
    // `top` is the centre and the ring starts one after it; side 15 ends at top + 17, the repeated
    // last vertex.
    for (uint32_t i = 0; i < kSides; ++i) idx.insert(idx.end(), {top, top + 1 + i, top + 2 + i});
    return gl.Upload(v, idx);
}

// The scale acts first, along the shape's own axes, so a turned box keeps its proportions.
Mat4 Trs(const Vec3& t, const engine::Quat& r, const Vec3& s) {
    return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// The unit cube and cylinder are uploaded here, so the renderer must already be able to take
// meshes.
SceneView::SceneView(engine::World& w, GlRenderer& g, std::string modelsDir)
    : world(w), gl(g), models(std::make_unique<ModelCache>(g, std::move(modelsDir))) {
    cube = Cube(gl);
    cylinder = Cylinder(gl);
}

// The old cache is destroyed with its meshes and textures, so a Model pointer taken from it must
// not be kept across this call.
void SceneView::SetModelsDir(const std::string& dir) { models = std::make_unique<ModelCache>(gl, dir); }

// Picks one camera in order of preference: the one under the map's named rig, then the main one,
// then the first listed. The first two must be active; null means the world has no camera.
engine::Camera* SceneView::ViewCamera() {
    if (const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current())
        if (GameObject* rig = world.Find(map->cameraName))
            if (auto* cam = rig->GetComponentInChildren<engine::Camera>(); cam && cam->IsActiveAndEnabled()) return cam;
    if (engine::Camera* main = engine::Camera::Main(world); main && main->IsActiveAndEnabled()) return main;
    auto all = engine::Camera::AllCameras(world);
    return all.empty() ? nullptr : all.front();
}

SceneView::Camera3D SceneView::Setup(engine::Camera& cam) {
    const engine::Transform& t = cam.GetTransform();
    // The view is the inverse of the camera's placement. It is built from position and rotation
    // alone, so a scale on the camera's parents does not distort the picture.
    const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation()));
    const float aspect = cam.Aspect();
    // The projection divides by far minus near, and perspective also needs near above 0: two zeros
    // become 0.01 and 1.01.
    const float nearZ = std::max(cam.nearClipPlane, 0.01f), farZ = std::max(cam.farClipPlane, nearZ + 1);
    Mat4 proj;
    if (cam.orthographic) {
        // The orthographic size is half the height: 5 with an aspect of 2 shows 20 x 10 units.
        const float h = cam.orthographicSize, w = h * aspect;
        proj = glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    } else {
        // The angle is the vertical one, in degrees. At 0 or 180 its tangent gives no usable
        // projection, hence the clamp.
        proj = glm::perspectiveLH_NO(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * engine::math::kDeg2Rad, aspect, nearZ, farZ);
    }
    // The right and up axes travel along for the sprites, which Billboard turns towards this
    // camera.
    return {proj * view, t.Position(), t.Rotation() * Vec3(1, 0, 0), t.Rotation() * Vec3(0, 1, 0)};
}

// Looks at the object and its children. The first question about a mesh may read its file, since
// Find loads on demand.
bool SceneView::HasModel(const GameObject& go) {
    for (auto* r : go.GetComponentsInChildren<engine::SkinnedMeshRenderer>())
        if (r->Enabled() && models->Find(r->sharedMesh)) return true;
    return false;
}

// Returns false when no camera can show a picture; nothing is drawn then, and the models' warnings
// wait for a later call. `modelsDrawn` adds up over the cameras, so a model seen by two counts
// twice.
bool SceneView::Draw(const std::vector<SceneShape>& shapes, const std::function<bool(const GameObject&)>& skip) {
    modelsDrawn = 0;
    auto cameras = engine::Camera::AllCameras(world);
    std::erase_if(cameras, [](engine::Camera* c) { return !c->IsActiveAndEnabled() || c->PixelWidth() < 1 || c->PixelHeight() < 1; });
    if (cameras.empty()) return false;
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    // Set before the drawing starts, because shadows, discs and ground effects take their height
    // from it and not from their owner.
    groundY = map ? map->groundCenter.y : 0.0f;
    bool first = true;
    std::vector<GlRenderer::FlatVertex> flat;
    // Once is enough for the frame: the points do not depend on the camera, only the lines of
    // sight to them do.
    FindTargets(shapes);
    for (engine::Camera* cam : cameras) {
        const Camera3D c3 = Setup(*cam);
        // The lowest camera fills the background; the ones over it draw on its picture.
        gl.BeginView(cam->PixelRect(), c3.viewProj, first, cam->backgroundColor);
        first = false;
        // Emptied for each camera, as the sprites in it face the one they were built for.
        flat.clear();
        // The figures first: the walls and ground behind them are hidden before they are shaded.
        gl.MarkFigures(true);
        DrawModels(*cam, c3, flat);
        DrawShapes(c3, shapes, flat, false);
        gl.MarkFigures(false);
        DrawMap(*cam, c3, skip);
        // See-through shapes (the dead, pickups) over the ground they stand on.
        DrawShapes(c3, shapes, flat, true);
        // Walls in the way, see-through and not over the figures: those keep their full colour.
        gl.DrawFlatRanges(mapMesh, fadedRanges, 0.3f, true);
        // Drawn last because these triangles blend: what lies behind them must already be in the
        // picture.
        gl.SceneTriangles(flat, true);
        gl.EndView();
    }
    // Taking the warnings empties the list, so a missing model is reported once and not each
    // frame.
    for (const std::string& w : models->TakeWarnings()) world.GetLog().Warning("frontend: " + w);
    return true;
}

// For each enabled renderer with a model: choose the clip, pose the nodes, draw their primitives,
// and add a shadow to `flat` if its character has none yet.
void SceneView::DrawModels(const engine::Camera& cam, const Camera3D&, std::vector<GlRenderer::FlatVertex>& flat) {
    std::vector<const GameObject*> shadowed;
    for (engine::SkinnedMeshRenderer* r : world.FindObjectsOfType<engine::SkinnedMeshRenderer>()) {
        if (!r->Enabled()) continue;
        const GameObject& go = r->GetGameObject();
        // The camera's mask has one bit per layer: layer 3 is bit value 8. The `& 31` keeps the
        // shift within an int's 32 bits.
        if (!(cam.cullingMask & (1 << (go.Layer() & 31)))) continue;
        const Model* model = models->Find(r->sharedMesh);
        if (!model) continue;
        // The nearest animator poses the parts of one character alike.
        const engine::Animator* animator = nullptr;
        // Climbs from the object itself towards the root and stops at the first enabled animator,
        // so body, hair and weapon under one animator get the same clip and time.
        for (const engine::Transform* t = &go.GetTransform(); t && !animator; t = t->Parent())
            if (auto* a = t->GetGameObject().GetComponent<engine::Animator>(); a && a->Enabled()) animator = a;
        std::string clip;
        float time = 0;
        bool loop = true;
        if (animator && animator->LayerCount() > 0) {
            const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
            const auto clips = animator->GetCurrentClipInfo(0);
            // The clip's own name is preferred and the state's name stands in when no clip is
            // listed; Pose looks the result up among the model's animations.
            clip = clips.empty() ? info.name : clips.front().name;
            time = info.normalizedTime;
            loop = info.loop;
        } else if (!animator) {
            // Without an animator, the nearest legacy animation (the training dummy's appear and
            // fall) poses the model by the clip it played last.
            for (const engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
                if (auto* a = t->GetGameObject().GetComponent<engine::Animation>(); a && a->Enabled() && !a->LastClip().empty()) {
                    // An animation that has not played a clip yet was passed over, and the search
                    // went on to the parents.
                    clip = a->LastClip();
                    time = a->LastClipTime();
                    loop = a->LastClipLoops();
                    break;
                }
        }
        // The second layer (attacks while running, throws) over the first while it plays a clip.
        Model::PoseLayer upper;
        bool hasUpper = false;
        if (animator && animator->LayerCount() > 1) {
            const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(1);
            const auto clips = animator->GetCurrentClipInfo(1);
            upper.clip = clips.empty() ? info.name : clips.front().name;
            upper.normalizedTime = info.normalizedTime;
            upper.loop = info.loop;
            // The upper layer counts if the model has its clip. An empty name or "No-Animation"
            // leaves the whole body to the first layer.
            hasUpper = !upper.clip.empty() && upper.clip != "No-Animation" && model->animations.count(upper.clip);
        }
        model->Pose(clip, time, loop, pose, hasUpper ? &upper : nullptr);
        // Hides the member `world` until the end of this loop body: the name means the object's
        // matrix here.
        const Mat4 world = go.GetTransform().LocalToWorld();
        for (size_t n = 0; n < model->nodes.size(); ++n) {
            // The pose brings the node into model space, then the object's matrix brings it into
            // the world.
            const Mat4 m = world * pose[n];
            for (int pi : model->nodes[n].primitives) {
                const Model::Primitive& prim = model->primitives[size_t(pi)];
                GlRenderer::Material mat;
                const ModelMaterial* named = nullptr;
                // Materials go by the primitive's number in the whole model, not within its node,
                // and the last one serves the rest: primitives 0, 1, 2 with two materials take 0,
                // 1, 1.
                if (!r->sharedMaterials.empty())
                    named = models->Material(r->sharedMaterials[std::min(size_t(pi), r->sharedMaterials.size() - 1)]);
                const ModelMaterial fallback;
                // A named material from the materials file wins over the glb's own, and a plain
                // grey is used when there is neither.
                const ModelMaterial& use = named ? *named : prim.own ? *prim.own : fallback;
                mat.colour = use.colour;
                mat.texture = use.texture;
                mat.lit = !use.emissive;
                gl.DrawMesh(prim.mesh, m, mat);
            }
        }
        ++modelsDrawn;
        // One shadow under each character (or lone model), on the ground below its root.
        const GameObject* root = animator ? &animator->GetGameObject() : &go;
        // The parts of one character share the animator's object as root, so the first part drawn
        // brings the shadow and decides its radius.
        if (std::find(shadowed.begin(), shadowed.end(), root) != shadowed.end()) continue;
        shadowed.push_back(root);
        const Vec3 at = root->GetTransform().Position();
        // No shadow for what is more than 4 above the ground or more than 0.5 below it: over
        // ground at height 0, a root at 4.5 gets none.
        if (at.y - groundY > 4 || at.y < groundY - 0.5f) continue;
        // Raised by 0.02 so that it does not flicker against the ground's surface at equal depth.
        Disc(flat, Vec3(at.x, groundY + 0.02f, at.z), model->radius, Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0.0f));
    }
}

// Collects the points that walls must not hide: the middle of each column taller than 1, and a
// point 1 above the root of each skinned figure. DrawMap aims its lines of sight at them.
void SceneView::FindTargets(const std::vector<SceneShape>& shapes) {
    targets.clear();
    for (const SceneShape& s : shapes)
        if (s.kind == SceneShape::Kind::Column && s.height > 1) targets.push_back(s.at + Vec3(0, s.height * 0.5f, 0));
    for (engine::SkinnedMeshRenderer* r : world.FindObjectsOfType<engine::SkinnedMeshRenderer>()) {
        // Climbs to the object with the animator, or to the topmost parent without one, so the
        // parts of a character lead to the same point.
        const engine::Transform* t = &r->GetTransform();
        while (t->Parent() && !t->GetGameObject().GetComponent<engine::Animator>()) t = t->Parent();
        const Vec3 at = t->Position() + Vec3(0, 1, 0);
        // Exact comparison is enough to drop repeats, since parts of one character read the same
        // root position.
        if (std::find(targets.begin(), targets.end(), at) == targets.end()) targets.push_back(at);
        // Also bounds the work, as each box is tested against these points for each camera.
        if (targets.size() > 64) break;  // enough to find the walls in the way
    }
}

namespace {
// Whether the segment from `a` to `b` passes through the box (centre, rotation, half extents).
bool SegmentHitsBox(const Vec3& a, const Vec3& b, const engine::WorldShape& box) {
    // In the box's own frame it is centred and its sides follow the axes, so each axis can be
    // tested by itself. The direction keeps its length, so 0..1 spans just the segment.
    const engine::Quat inv = glm::inverse(box.rotation);
    const Vec3 p = inv * (a - box.position), d = inv * (b - a);
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of sides: the segment is either outside them throughout, or they
        // set no limit. Dividing would blow up.
        if (std::abs(d[i]) < 1e-6f) {
            if (std::abs(p[i]) > box.halfExtents[i]) return false;
            continue;
        }
        // Where the line enters and leaves this pair of sides: from -5 with a step of 10 and a
        // half extent of 1, that is 0.4 and 0.6. The swap covers a segment running the other way.
        float n = (-box.halfExtents[i] - p[i]) / d[i], f = (box.halfExtents[i] - p[i]) / d[i];
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n), t1 = std::min(t1, f);
        // The stretches inside the three pairs of sides do not overlap, so the segment passes by.
        // An end that lies inside the box counts as a hit.
        if (t0 > t1) return false;
    }
    return true;
}
}  // namespace

namespace {

// The colour of a map box by what the map calls it: grass or a forest floor, buildings, hedges,
// props.
Color BoxColour(const GameObject& go, const Vec3& size, bool ground, bool zombie) {
    // The first match decides, so the order matters: a low hedge is green because names are asked
    // before heights.
    const std::string& tag = go.Tag();
    const std::string& name = go.Name();
    if (ground) return zombie ? Color(0.3f, 0.36f, 0.2f) : Color(0.32f, 0.5f, 0.3f);
    if (Contains(name, "Hedge") || Contains(name, "Bush") || Contains(name, "Tree")) return Color(0.2f, 0.45f, 0.2f);
    if (Contains(name, "Water")) return Color(0.2f, 0.45f, 0.75f);
    if (size.y <= 1.6f) return zombie ? Color(0.45f, 0.33f, 0.22f) : Color(0.62f, 0.5f, 0.35f);
    if (tag == "Environment" || tag == "Untagged" || tag.empty()) return zombie ? Color(0.4f, 0.38f, 0.34f) : Color(0.72f, 0.7f, 0.66f);
    return Color(0.6f, 0.6f, 0.65f);
}

// A box's outward faces, each lit by the sun in its colour. A tall box's top is a darker roof
// inside a rim of the wall colour: one layer of pixels, no plate drawn over it.
void BoxFaces(std::vector<GlRenderer::FlatVertex>& out, const Vec3& centre, const engine::Quat& rot, const Vec3& half,
              const Color& colour, bool roof) {
    auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n, const Color& col) {
        // The light is worked into the vertex colours, so the normal must be turned into the world
        // first; a box that turns needs its faces built again.
        const float shade = GlRenderer::Shade(rot * n);
        const Color lit(col.r * shade, col.g * shade, col.b * shade, 1);
        // Clockwise on screen seen from outside, as the engine's left-handed space has it.
        for (const Vec3* p : {&a, &b, &c, &a, &c, &d}) out.push_back(Flat(centre + rot * *p, lit));
    };
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 w = glm::cross(n, u);
        // Multiplying by the half extents stretches a unit cube's corner to the box. The inset
        // pulls the corner inward within the face but leaves it in the same plane: with half
        // extents (2, 3, 2) and 0.92, x goes from 2 to 1.84 while the top stays at 3.
        auto corner = [&](float su, float sw, float inset) { return (n + u * su * inset + w * sw * inset) * half; };
        if (roof && n.y > 0.5f) {
            const Color dark(colour.r * 0.8f, colour.g * 0.78f, colour.b * 0.76f);
            const float k = 0.92f;
            const Vec3 o[4] = {corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1)};
            const Vec3 i[4] = {corner(-1, -1, k), corner(1, -1, k), corner(1, 1, k), corner(-1, 1, k)};
            quad(i[0], i[1], i[2], i[3], n, dark);
            // Four strips fill the gap between outer and inner square; `% 4` joins the last corner
            // to the first.
            for (int e = 0; e < 4; ++e) quad(o[e], o[(e + 1) % 4], i[(e + 1) % 4], i[e], n, colour);
            continue;
        }
        quad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), n, colour);
    }
}

// Exact comparison, so the slightest move counts as a change. The other fields follow from these
// or are set when the mesh is built.
bool SameBox(const auto& a, const auto& b) {
    return a.object == b.object && a.position == b.position && a.rotation == b.rotation && a.halfExtents == b.halfExtents &&
           a.layer == b.layer;
}

}  // namespace

// Replaces the old mesh and notes which vertices belong to which box, so boxes can be drawn singly
// or left out without another upload.
void SceneView::BuildMapMesh() {
    gl.Release(mapMesh);
    // Walls come before ground, each group in its old order. DrawMap sorts the same way before
    // comparing, and the two must agree.
    std::stable_partition(mapBoxes.begin(), mapBoxes.end(), [](const MapBox& b) { return !b.ground; });
    std::vector<GlRenderer::FlatVertex> v;
    for (MapBox& b : mapBoxes) {
        const Vec3 size = b.halfExtents * 2.0f;
        // A plain box takes 6 faces of 6 vertices, 36 in all; a roofed one has five quads on top
        // and takes 60. A box after one plain box therefore starts at 36.
        b.first = int(v.size());
        // Reads the object's name and tag, which holds because DrawMap filled the list from living
        // objects just before. Boxes over 2 high that are not ground get a roof.
        BoxFaces(v, b.position, b.rotation, b.halfExtents, BoxColour(*b.object, size, b.ground, mapZombie), !b.ground && size.y > 2);
        b.count = int(v.size()) - b.first;
    }
    mapMesh = gl.UploadFlat(v);
}

// Collects the solid box colliders anew for each camera, rebuilds the mesh if they changed, then
// sorts the visible boxes into opaque and faded ranges.
void SceneView::DrawMap(const engine::Camera& cam, const Camera3D& c3, const std::function<bool(const GameObject&)>& skip) {
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    const bool zombie = map && Contains(map->name, "Zombie");
    seenBoxes.clear();
    for (engine::BoxCollider* c : world.FindObjectsOfType<engine::BoxCollider>()) {
        if (!c->Enabled() || c->isTrigger) continue;
        const GameObject& go = c->GetGameObject();
        if (skip && skip(go)) continue;
        if (go.GetComponentInChildren<engine::SkinnedMeshRenderer>()) continue;  // it has a look of its own
        const engine::WorldShape s = c->GetWorldShape();
        MapBox b;
        b.object = &go;
        b.position = s.position;
        b.rotation = s.rotation;
        b.halfExtents = s.halfExtents;
        b.layer = go.Layer();
        const Vec3 size = s.halfExtents * 2.0f;
        // Ground is wide and thin: height under a fifth of the shorter side and an area above 16.
        // A box of 20 x 1 x 10 qualifies (1 < 2, 200 > 16); one of 4 x 0.5 x 4 does not, since its
        // area is just 16.
        b.ground = size.y < 0.2f * std::min(size.x, size.z) && size.x * size.z > 16;
        seenBoxes.push_back(b);
    }
    // The same boxes in the same places as the mesh was built from: it stays on the GPU.
    std::vector<MapBox> sorted = seenBoxes;
    std::stable_partition(sorted.begin(), sorted.end(), [](const MapBox& b) { return !b.ground; });
    // The zombie palette is part of the vertex colours, so a change of it needs a new mesh even
    // with the same boxes.
    bool same = zombie == mapZombie && sorted.size() == mapBoxes.size();
    for (size_t i = 0; same && i < sorted.size(); ++i) same = SameBox(sorted[i], mapBoxes[i]);
    // A vertex array of 0 means that nothing has been uploaded yet.
    if (!same || !mapMesh.vao) {
        mapBoxes = std::move(sorted);
        mapZombie = zombie;
        BuildMapMesh();
    }
    // Filled again per camera, since the layer mask and the lines of sight depend on it.
    opaqueRanges.clear();
    fadedRanges.clear();
    for (const MapBox& b : mapBoxes) {
        if (!(cam.cullingMask & (1 << (b.layer & 31))) || b.count == 0) continue;
        engine::WorldShape s;
        s.position = b.position;
        s.rotation = b.rotation;
        s.halfExtents = b.halfExtents;
        // In the way of a fighter: see-through, so the player keeps sight of the fight.
        const bool inTheWay = !b.ground && std::any_of(targets.begin(), targets.end(), [&](const Vec3& t) { return SegmentHitsBox(c3.position, t, s); });
        auto& ranges = inTheWay ? fadedRanges : opaqueRanges;
        // Neighbours in the mesh are joined into one range: (0, 36) followed by a box at 36 grows
        // to (0, 72). A box that is masked out or goes to the other list leaves a gap, and a new
        // range begins after it.
        if (!ranges.empty() && ranges.back().first + ranges.back().second == b.first) ranges.back().second += b.count;
        else ranges.emplace_back(b.first, b.count);
    }
    // The faded ranges stay in the member for Draw, which draws them after the see-through shapes.
    gl.DrawFlatRanges(mapMesh, opaqueRanges, 1.0f, false);
}

namespace {

// A repeatable number in [0, 1) for particle `i` of a burst: the same burst looks the same
// frame after frame.
float Jitter(int i, int salt) {
    // Mixes index and salt in unsigned arithmetic, where overflow simply wraps. A different salt
    // gives the same particle another number, so speed, size and height do not move together.
    uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits give at most 65535 / 65536, so the result stays below 1.
    return float(h & 0xffffu) / 65536.0f;
}

Color Fade(Color c, float keep) {
    // The clamp lets callers pass numbers outside 0..1: `1.2f - t` stays at full strength until t
    // = 0.2 and then fades.
    c.a *= std::clamp(keep, 0.0f, 1.0f);
    return c;
}

}  // namespace

// Builds the burst from its phase alone and remembers nothing between frames: phase 0 is its
// start, 1 its end, and a particle's place follows from its index. The sprites go into `flat`,
// turned to this camera.
void SceneView::Particles(std::vector<GlRenderer::FlatVertex>& flat, const Camera3D& c3, const SceneShape& s) {
    const float t = std::clamp(s.phase, 0.0f, 1.0f);
    const float r = std::max(s.radius, 0.05f);
    // Normalising a zero vector would give NaN, so a shape without a direction faces +z.
    const Vec3 fwd = glm::length(s.facing) > 1e-4f ? glm::normalize(s.facing) : Vec3(0, 0, 1);
    // Lies level, at right angles to a level `fwd`: +z gives +x.
    const Vec3 side(fwd.z, 0, -fwd.x);
    // A little above the shadows at 0.02, so the two do not share a depth.
    const float ground = groundY + 0.03f;
    auto sprite = [&](const Vec3& at, float size, const Color& c) { Billboard(flat, at, c3.right, c3.up, size, c); };
    // A direction on the ground, evenly about the circle with a little scatter.
    auto around = [](int i, int n, float scatter) {
        // Particle i gets its slice of the circle and the scatter moves it within: with 12
        // particles and 0.9, number 3 lies between 90 and 117 degrees.
        const float a = (float(i) + Jitter(i, 7) * scatter) / float(n) * 2 * engine::math::kPi;
        return Vec3(std::cos(a), 0, std::sin(a));
    };
    switch (s.look) {
    case EffectLook::Plain: {
        // A few sprites thrown out from the centre, fading as they go.
        const float grow = 0.4f + 0.6f * t;
        for (int i = 0; i < 7; ++i) {
            // About 137.5 degrees per step, which keeps the sprites from lining up in spokes.
            const float a = float(i) * 2.39996f;
            // The first sprite stays in the middle and is the largest; the others move out around
            // it.
            const float reach = i == 0 ? 0.0f : r * 0.6f * grow;
            const Vec3 at = s.at + Vec3(std::cos(a) * reach, 0.3f + std::sin(float(i) * 1.7f) * 0.3f * r * grow, std::sin(a) * reach);
            sprite(at, r * (i == 0 ? 0.7f : 0.45f) * grow, Fade(s.colour, 1.0f - 0.6f * t));
        }
        break;
    }
    case EffectLook::Blood:
        // Drops thrown up and out, falling back under their weight.
        for (int i = 0; i < 10; ++i) {
            const Vec3 d = around(i, 10, 0.8f);
            const float speed = 0.6f + Jitter(i, 3) * 0.6f;
            const float up = 0.8f + Jitter(i, 5) * 0.7f;
            // The height is 1 + up x t - 2t². With `up` at 1 a drop peaks at t = 0.25, passes its
            // starting height at 0.5 and is 1 lower at the end.
            const Vec3 at = s.at + Vec3(0, 1.0f, 0) + d * (speed * t * 1.4f) + Vec3(0, up * t - 2.0f * t * t, 0);
            const Color c = i % 3 ? s.colour : Color(0.45f, 0.0f, 0.02f, s.colour.a);
            sprite(at, 0.09f + 0.05f * Jitter(i, 9), Fade(c, 1.2f - t));
        }
        break;
    case EffectLook::Puddle:
        // Spreads from half its radius to the whole of it, with a rim fainter than the middle.
        Disc(flat, Vec3(s.at.x, ground, s.at.z), r * (0.5f + 0.5f * t), Fade(s.colour, 1.3f - t), Fade(s.colour, 0.6f * (1.3f - t)));
        break;
    case EffectLook::Explosion: {
        // Undoes a growth of 0.4 + 0.6t in the given radius: if that has reached 2.1 of 3 at t =
        // 0.5, dividing by 0.7 gives 3 again, and the sprites can move on their own curves.
        const float reach = std::max(r, 0.3f) / (0.4f + 0.6f * t);  // the full blast
        // The flash: white-yellow, swelling and gone by mid-life.
        sprite(s.at + Vec3(0, 0.5f, 0), reach * (0.3f + 0.5f * t), Fade(Color(1.0f, 0.95f, 0.7f, 0.9f), 1.0f - 2.0f * t));
        // Fire thrown out, orange to deep red.
        for (int i = 0; i < 12; ++i) {
            const Vec3 d = around(i, 12, 0.9f);
            const float k = 0.5f + 0.5f * Jitter(i, 11);
            // The square root makes the fire burst out fast and then slow down: half the way is
            // done at t = 0.25.
            const Vec3 at = s.at + d * (reach * k * std::sqrt(t)) + Vec3(0, 0.3f + Jitter(i, 13) * reach * 0.5f * t, 0);
            const Color c = Color(1.0f, 0.35f + 0.35f * Jitter(i, 17), 0.05f, 0.85f);
            sprite(at, reach * (0.18f + 0.1f * Jitter(i, 19)) * (1.0f - 0.4f * t), Fade(c, 1.1f - t));
        }
        // Smoke rising once the fire is out.
        if (t > 0.3f)
            for (int i = 0; i < 6; ++i) {
                const Vec3 d = around(i, 6, 1.0f);
                // Runs from 0 to 1 over the remaining life, so t = 0.65 is 0.5 and the smoke is
                // gone at the end.
                const float u = (t - 0.3f) / 0.7f;
                const Vec3 at = s.at + d * (reach * 0.4f) + Vec3(0, 0.5f + u * reach * 0.6f, 0);
                sprite(at, reach * (0.2f + 0.15f * u), Fade(Color(0.3f, 0.3f, 0.32f, 0.6f), 1.0f - u));
            }
        break;
    }
    // Sprite 0 is the white core. The other two start 0.12 and 0.24 ahead and drift to twice that,
    // with sizes going down from 0.14 to 0.105 and 0.07.
    case EffectLook::Muzzle:
        // Out of the barrel: a bright core and two smaller flashes ahead of it.
        for (int i = 0; i < 3; ++i)
            sprite(s.at + fwd * (0.12f * float(i) * (1 + t)), 0.14f * (1.0f - 0.25f * float(i)), Fade(i ? s.colour : Color(1, 1, 1, 1), 1.2f - t));
        break;
    case EffectLook::Heal:
        // Green motes rising around the body, a soft glow at the feet.
        Disc(flat, Vec3(s.at.x, ground, s.at.z), 0.8f, Fade(s.colour, 0.5f * (1 - t)), Fade(s.colour, 0));
        for (int i = 0; i < 10; ++i) {
            const Vec3 d = around(i, 10, 0.5f);
            // Each mote starts at its own height and wraps to the bottom when it reaches the top.
            // The fade is 0 at the top, so the jump does not show.
            const float rise = std::fmod(t + Jitter(i, 23), 1.0f);
            sprite(s.at + d * 0.6f + Vec3(0, 0.2f + rise * 1.8f, 0), 0.09f, Fade(s.colour, 1.0f - rise));
        }
        break;
    case EffectLook::Shield:
        // A ring of light turning about the body at chest height.
        for (int i = 0; i < 14; ++i) {
            // Evenly spaced, and turned by 4 radians over the whole life.
            const float a = float(i) / 14 * 2 * engine::math::kPi + t * 4;
            // Three waves around the ring let the height swing between 0.85 and 1.15.
            sprite(s.at + Vec3(std::cos(a) * 0.8f, 1.0f + 0.15f * std::sin(a * 3), std::sin(a) * 0.8f), 0.1f, s.colour);
        }
        Disc(flat, Vec3(s.at.x, ground, s.at.z), 0.9f, Fade(s.colour, 0.15f), Fade(s.colour, 0.5f));
        break;
    case EffectLook::PowerUp:
        // Gold sparks spiralling up.
        for (int i = 0; i < 12; ++i) {
            // Staggered by a twelfth, so sparks are spread over the whole height at each moment.
            const float rise = std::fmod(t + float(i) / 12, 1.0f);
            // Adds nearly one turn on the way up, which bends the path into a spiral.
            const float a = float(i) * 2.39996f + rise * 6;
            sprite(s.at + Vec3(std::cos(a) * 0.7f, rise * 2.2f, std::sin(a) * 0.7f), 0.08f + 0.05f * (1 - rise), Fade(s.colour, 1.2f - rise));
        }
        break;
    case EffectLook::Sparkle:
        // Twinkles that blink on and off as they drift up.
        for (int i = 0; i < 8; ++i) {
            const Vec3 d = around(i, 8, 1.0f);
            // Goes between 0 and 1 six times in a life, at a moment of its own for each twinkle;
            // both size and alpha follow it.
            const float blink = 0.5f + 0.5f * std::sin((t * 6 + Jitter(i, 29)) * 2 * engine::math::kPi);
            sprite(s.at + d * (0.5f * Jitter(i, 31) + 0.2f) + Vec3(0, 0.3f + t * 0.8f + Jitter(i, 37) * 0.5f, 0), 0.05f + 0.07f * blink,
                   Fade(s.colour, blink * (1.2f - t)));
        }
        break;
    case EffectLook::ShowUp:
        // A pale column of light rising where the fighter appears.
        for (int i = 0; i < 12; ++i) {
            const Vec3 d = around(i, 12, 0.3f);
            // Climbs 2.4 high one and a half times during the life; dividing by 2.4 again gives
            // the fade, which reaches 0 at the wrap.
            const float h = std::fmod(t * 1.5f + Jitter(i, 41), 1.0f) * 2.4f;
            sprite(s.at + d * 0.45f + Vec3(0, h, 0), 0.12f, Fade(s.colour, 1.0f - h / 2.4f));
        }
        Disc(flat, Vec3(s.at.x, ground, s.at.z), 0.7f, Fade(Color(1, 1, 1, 0.6f), 1 - t), Fade(s.colour, 0));
        break;
    case EffectLook::Dust: {
        // A ring of dust thrown out along the ground, chunks flying out of it.
        const float reach = std::max(r, 0.3f) / (0.4f + 0.6f * t);
        for (int i = 0; i < 14; ++i) {
            const Vec3 d = around(i, 14, 0.6f);
            // The ring leaves the centre at t = 0 and gets to the full reach as it fades out.
            sprite(s.at + d * (reach * t) + Vec3(0, 0.25f, 0), reach * 0.16f * (0.6f + t), Fade(s.colour, 1.0f - t));
        }
        for (int i = 0; i < 6; ++i) {
            const Vec3 d = around(i, 6, 1.0f);
            // Chunks rise about 0.52 by t = 0.42, are back at their starting height at 0.83 and
            // then sink below it.
            const Vec3 at = s.at + d * (reach * 0.7f * t) + Vec3(0, 2.5f * t - 3.0f * t * t + 0.2f, 0);
            sprite(at, 0.12f, Fade(Color(0.35f, 0.28f, 0.2f, 1), 1.2f - t));
        }
        break;
    }
    case EffectLook::Flame:
        // Fire spat forward: a cone widening and reddening away from the mouth.
        for (int i = 0; i < 14; ++i) {
            // 0 at the mouth, 1 at the tip, which is 3 units away. Each sprite makes the trip
            // three times in a life, so the stream looks unbroken.
            const float along = std::fmod(float(i) / 14 + t * 3, 1.0f);
            // Centred on 0 and growing with the distance: nothing at the mouth, up to 0.6 to
            // either side at the tip.
            const float spread = (Jitter(i, 43) - 0.5f) * along * 1.2f;
            const Vec3 at = s.at + fwd * (along * 3.0f) + side * spread + Vec3(0, (Jitter(i, 47) - 0.5f) * along * 0.5f, 0);
            const Color c(1.0f, 0.85f - 0.55f * along, 0.2f - 0.15f * along, 0.9f);
            sprite(at, 0.12f + 0.3f * along, Fade(c, 1.1f - along));
        }
        break;
    case EffectLook::Trail:
        // Fire at the tail, then grey smoke left along the way it came.
        sprite(s.at - fwd * 0.35f, 0.16f, Color(1.0f, 0.9f, 0.5f, 0.95f));
        for (int i = 1; i < 8; ++i) {
            const float k = float(i) / 8;
            // The first two puffs have the effect's own colour, the rest are smoke.
            const Color c = i < 3 ? s.colour : Color(0.55f, 0.55f, 0.58f, 0.7f);
            sprite(s.at - fwd * (0.35f + k * 2.0f) + Vec3(0, k * 0.3f, 0), 0.1f + 0.25f * k, Fade(c, 1.0f - k));
        }
        break;
    case EffectLook::Magic:
        // A green ring on the ground with motes rising from its edge.
        Disc(flat, Vec3(s.at.x, ground, s.at.z), 1.5f, Fade(s.colour, 0.1f), Fade(s.colour, 0.55f));
        for (int i = 0; i < 12; ++i) {
            const Vec3 d = around(i, 12, 0.4f);
            // Two rounds in a life, with the fade reaching 0 before the wrap.
            const float rise = std::fmod(t * 2 + Jitter(i, 53), 1.0f);
            sprite(s.at + d * 1.4f + Vec3(0, rise * 1.5f, 0), 0.08f, Fade(s.colour, 1.0f - rise));
        }
        break;
    case EffectLook::Confetti: {
        // Flakes of many colours thrown up, fluttering down.
        static const Color kColours[] = {Color(1, 0.3f, 0.3f), Color(1, 0.85f, 0.2f), Color(0.3f, 0.85f, 0.4f),
                                         Color(0.3f, 0.6f, 1), Color(0.85f, 0.4f, 1)};
        for (int i = 0; i < 16; ++i) {
            const Vec3 d = around(i, 16, 1.0f);
            // Flakes fly to between 0.4 and 1 of the full reach, with the growth of the radius
            // taken out as for the explosion.
            const float reach = r * (0.4f + 0.6f * Jitter(i, 59)) / (0.4f + 0.6f * t);
            // Rises by 0.55 until half-life and is back at its starting height at the end, swaying
            // 0.1 to either side.
            const Vec3 at = s.at + d * (reach * t) + Vec3(std::sin(t * 9 + float(i)) * 0.1f, 0.5f + 2.2f * t - 2.2f * t * t, 0);
            // The 5 must match the number of colours in the table.
            sprite(at, 0.07f, Fade(kColours[i % 5], 1.2f - t));
        }
        break;
    }
    }
}

// Runs twice per camera, around the map: the test on `solid` puts each shape in exactly one of the
// two passes.
void SceneView::DrawShapes(const Camera3D& c3, const std::vector<SceneShape>& shapes, std::vector<GlRenderer::FlatVertex>& flat,
                           bool seeThrough) {
    for (const SceneShape& s : shapes) {
        // Solids in the first pass; see-through ones (and what only adds flat triangles) after the map.
        const bool solid = s.kind != SceneShape::Kind::Disc && s.kind != SceneShape::Kind::Puff && s.colour.a >= 0.999f;
        if (solid == seeThrough) continue;
        GlRenderer::Material mat;
        mat.colour = s.colour;
        // Glowing shapes show their plain colour, without the sun's shading.
        mat.lit = !s.glow;
        switch (s.kind) {
        case SceneShape::Kind::Column: {
            // The unit cylinder stands on y = 0, so `at` is the column's foot and the scale is
            // directly radius and height.
            gl.DrawMesh(cylinder, Trs(s.at, engine::math::Identity(), Vec3(s.radius, s.height, s.radius)), mat);
            // The front: a dark nose at chest height.
            const Vec3 f = glm::length(s.facing) > 1e-4f ? glm::normalize(s.facing) : Vec3(0, 0, 1);
            GlRenderer::Material nose;
            // Takes the column's alpha, so both are see-through together.
            nose.colour = Color(0.1f, 0.1f, 0.12f, s.colour.a);
            // The nose is centred on the column's surface and 0.9 of a radius deep, so a little
            // under half a radius sticks out towards the front.
            gl.DrawMesh(cube, Trs(s.at + Vec3(0, s.height * 0.7f, 0) + f * s.radius, engine::math::LookRotation(f),
                                  Vec3(s.radius * 0.5f, s.radius * 0.35f, s.radius * 0.9f)),
                        nose);
            break;
        }
        case SceneShape::Kind::Ball:
            // A ball is drawn as a cube with the ball's diameter as its side, centred on `at`.
            gl.DrawMesh(cube, Trs(s.at, engine::math::Identity(), Vec3(s.radius * 2)), mat);
            break;
        case SceneShape::Kind::Disc:
            // Lies on the ground whatever the shape's own height is.
            Disc(flat, Vec3(s.at.x, groundY + 0.03f, s.at.z), s.radius, s.colour, s.colour);
            break;
        case SceneShape::Kind::Band: {
            const Vec3 d = s.to - s.at;
            const float len = glm::length(d);
            // Too short to have a direction, and dividing by its length would fail. This leaves
            // the switch alone, so a shadow can still be added.
            if (len < 1e-3f) break;
            mat.lit = false;
            // The cube sits halfway and is stretched along its z axis, which is turned to the
            // direction: from (0,1,0) to (0,1,4) it is centred at z = 2 with a length of 4.
            gl.DrawMesh(cube, Trs((s.at + s.to) * 0.5f, engine::math::LookRotation(d / len), Vec3(s.radius * 2, s.radius * 2, len)), mat);
            break;
        }
        case SceneShape::Kind::Puff:
            Particles(flat, c3, s);
            break;
        }
        // Goes to the shared list, so it is drawn after both passes whichever one the shape
        // belongs to, and it is a fifth wider than the shape.
        if (s.shadow) Disc(flat, Vec3(s.at.x, groundY + 0.02f, s.at.z), s.radius * 1.2f, Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0));
    }
}

}  // namespace frontend
