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

uint8_t Byte(float v) { return v > 0 ? uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f) : 0; }

GlRenderer::FlatVertex Flat(const Vec3& p, const Color& c) {
    return {p.x, p.y, p.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// A disc flat on the ground as a fan of triangles.
void Disc(std::vector<GlRenderer::FlatVertex>& out, const Vec3& centre, float r, const Color& c, const Color& rim) {
    constexpr int kSides = 20;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = float(i) / kSides * 2 * engine::math::kPi, a1 = float(i + 1) / kSides * 2 * engine::math::kPi;
        out.push_back(Flat(centre, c));
        out.push_back(Flat(centre + Vec3(std::cos(a0) * r, 0, std::sin(a0) * r), rim));
        out.push_back(Flat(centre + Vec3(std::cos(a1) * r, 0, std::sin(a1) * r), rim));
    }
}

void Billboard(std::vector<GlRenderer::FlatVertex>& out, const Vec3& at, const Vec3& right, const Vec3& up, float r, const Color& c) {
    const Vec3 a = at - right * r - up * r, b = at + right * r - up * r, d = at + right * r + up * r, e = at - right * r + up * r;
    for (const Vec3& p : {a, b, d, a, d, e}) out.push_back(Flat(p, c));
}

GlMesh Cube(GlRenderer& gl) {
    std::vector<Vertex3D> v;
    std::vector<uint32_t> idx;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 w = glm::cross(n, u);
        const uint32_t base = uint32_t(v.size());
        for (int k = 0; k < 4; ++k) {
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
    for (int i = 0; i <= kSides; ++i) {
        const float a = float(i) / kSides * 2 * engine::math::kPi;
        const float x = std::cos(a), z = std::sin(a);
        v.push_back({x, 0, z, x, 0, z, 0, 0});
        v.push_back({x, 1, z, x, 0, z, 0, 1});
    }
    for (uint32_t i = 0; i < kSides; ++i)
        for (uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) idx.push_back(i * 2 + k);
    const uint32_t top = uint32_t(v.size());
    v.push_back({0, 1, 0, 0, 1, 0, 0.5f, 0.5f});
    for (int i = 0; i <= kSides; ++i) {
        const float a = float(i) / kSides * 2 * engine::math::kPi;
        v.push_back({std::cos(a), 1, std::sin(a), 0, 1, 0, 0, 0});
    }
    for (uint32_t i = 0; i < kSides; ++i) idx.insert(idx.end(), {top, top + 1 + i, top + 2 + i});
    return gl.Upload(v, idx);
}

Mat4 Trs(const Vec3& t, const engine::Quat& r, const Vec3& s) {
    return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

SceneView::SceneView(engine::World& w, GlRenderer& g, std::string modelsDir)
    : world(w), gl(g), models(std::make_unique<ModelCache>(g, std::move(modelsDir))) {
    cube = Cube(gl);
    cylinder = Cylinder(gl);
}

void SceneView::SetModelsDir(const std::string& dir) { models = std::make_unique<ModelCache>(gl, dir); }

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
    const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation()));
    const float aspect = cam.Aspect();
    const float nearZ = std::max(cam.nearClipPlane, 0.01f), farZ = std::max(cam.farClipPlane, nearZ + 1);
    Mat4 proj;
    if (cam.orthographic) {
        const float h = cam.orthographicSize, w = h * aspect;
        proj = glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    } else {
        proj = glm::perspectiveLH_NO(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * engine::math::kDeg2Rad, aspect, nearZ, farZ);
    }
    return {proj * view, t.Position(), t.Rotation() * Vec3(1, 0, 0), t.Rotation() * Vec3(0, 1, 0)};
}

bool SceneView::HasModel(const GameObject& go) {
    for (auto* r : go.GetComponentsInChildren<engine::SkinnedMeshRenderer>())
        if (r->Enabled() && models->Find(r->sharedMesh)) return true;
    return false;
}

bool SceneView::Draw(const std::vector<SceneShape>& shapes, const std::function<bool(const GameObject&)>& skip) {
    modelsDrawn = 0;
    auto cameras = engine::Camera::AllCameras(world);
    std::erase_if(cameras, [](engine::Camera* c) { return !c->IsActiveAndEnabled() || c->PixelWidth() < 1 || c->PixelHeight() < 1; });
    if (cameras.empty()) return false;
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    groundY = map ? map->groundCenter.y : 0.0f;
    bool first = true;
    std::vector<GlRenderer::FlatVertex> flat;
    FindTargets(shapes);
    for (engine::Camera* cam : cameras) {
        const Camera3D c3 = Setup(*cam);
        // The lowest camera fills the background; the ones over it draw on its picture.
        gl.BeginView(cam->PixelRect(), c3.viewProj, first, cam->backgroundColor);
        first = false;
        flat.clear();
        faded.clear();
        DrawMap(*cam, c3, skip);
        // Walls in the way before the figures: the figures show over them at full colour.
        for (const Faded& f : faded) {
            GlRenderer::Material mat;
            mat.colour = f.colour;
            mat.closed = true;
            gl.DrawMesh(cube, f.model, mat);
        }
        DrawModels(*cam, c3, flat);
        DrawShapes(c3, shapes, flat);
        gl.SceneTriangles(flat, true);
        gl.EndView();
    }
    for (const std::string& w : models->TakeWarnings()) world.GetLog().Warning("frontend: " + w);
    return true;
}

void SceneView::DrawModels(const engine::Camera& cam, const Camera3D&, std::vector<GlRenderer::FlatVertex>& flat) {
    std::vector<const GameObject*> shadowed;
    for (engine::SkinnedMeshRenderer* r : world.FindObjectsOfType<engine::SkinnedMeshRenderer>()) {
        if (!r->Enabled()) continue;
        const GameObject& go = r->GetGameObject();
        if (!(cam.cullingMask & (1 << (go.Layer() & 31)))) continue;
        const Model* model = models->Find(r->sharedMesh);
        if (!model) continue;
        // The nearest animator poses the parts of one character alike.
        const engine::Animator* animator = nullptr;
        for (const engine::Transform* t = &go.GetTransform(); t && !animator; t = t->Parent())
            if (auto* a = t->GetGameObject().GetComponent<engine::Animator>(); a && a->Enabled()) animator = a;
        std::string clip;
        float time = 0;
        bool loop = true;
        if (animator && animator->LayerCount() > 0) {
            const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
            const auto clips = animator->GetCurrentClipInfo(0);
            clip = clips.empty() ? info.name : clips.front().name;
            time = info.normalizedTime;
            loop = info.loop;
        }
        model->Pose(clip, time, loop, pose);
        const Mat4 world = go.GetTransform().LocalToWorld();
        for (size_t n = 0; n < model->nodes.size(); ++n) {
            const Mat4 m = world * pose[n];
            for (int pi : model->nodes[n].primitives) {
                const Model::Primitive& prim = model->primitives[size_t(pi)];
                GlRenderer::Material mat;
                const ModelMaterial* named = nullptr;
                if (!r->sharedMaterials.empty())
                    named = models->Material(r->sharedMaterials[std::min(size_t(pi), r->sharedMaterials.size() - 1)]);
                const ModelMaterial fallback;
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
        if (std::find(shadowed.begin(), shadowed.end(), root) != shadowed.end()) continue;
        shadowed.push_back(root);
        const Vec3 at = root->GetTransform().Position();
        if (at.y - groundY > 4 || at.y < groundY - 0.5f) continue;
        Disc(flat, Vec3(at.x, groundY + 0.02f, at.z), model->radius, Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0.0f));
    }
}

void SceneView::FindTargets(const std::vector<SceneShape>& shapes) {
    targets.clear();
    for (const SceneShape& s : shapes)
        if (s.kind == SceneShape::Kind::Column && s.height > 1) targets.push_back(s.at + Vec3(0, s.height * 0.5f, 0));
    for (engine::SkinnedMeshRenderer* r : world.FindObjectsOfType<engine::SkinnedMeshRenderer>()) {
        const engine::Transform* t = &r->GetTransform();
        while (t->Parent() && !t->GetGameObject().GetComponent<engine::Animator>()) t = t->Parent();
        const Vec3 at = t->Position() + Vec3(0, 1, 0);
        if (std::find(targets.begin(), targets.end(), at) == targets.end()) targets.push_back(at);
        if (targets.size() > 64) break;  // enough to find the walls in the way
    }
}

namespace {
// Whether the segment from `a` to `b` passes through the box (centre, rotation, half extents).
bool SegmentHitsBox(const Vec3& a, const Vec3& b, const engine::WorldShape& box) {
    const engine::Quat inv = glm::inverse(box.rotation);
    const Vec3 p = inv * (a - box.position), d = inv * (b - a);
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-6f) {
            if (std::abs(p[i]) > box.halfExtents[i]) return false;
            continue;
        }
        float n = (-box.halfExtents[i] - p[i]) / d[i], f = (box.halfExtents[i] - p[i]) / d[i];
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n), t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}
}  // namespace

void SceneView::DrawMap(const engine::Camera& cam, const Camera3D& c3, const std::function<bool(const GameObject&)>& skip) {
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    const bool zombie = map && Contains(map->name, "Zombie");
    for (engine::BoxCollider* c : world.FindObjectsOfType<engine::BoxCollider>()) {
        if (!c->Enabled() || c->isTrigger) continue;
        const GameObject& go = c->GetGameObject();
        if (!(cam.cullingMask & (1 << (go.Layer() & 31)))) continue;
        if (skip && skip(go)) continue;
        if (go.GetComponentInChildren<engine::SkinnedMeshRenderer>()) continue;  // it has a look of its own
        const engine::WorldShape s = c->GetWorldShape();
        const Vec3 size = s.halfExtents * 2.0f;
        const bool ground = size.y < 0.2f * std::min(size.x, size.z) && size.x * size.z > 16;
        const std::string& tag = go.Tag();
        const std::string& name = go.Name();
        // Materials by what the map calls it: grass or a forest floor, buildings, hedges, props.
        Color colour;
        if (ground) colour = zombie ? Color(0.3f, 0.36f, 0.2f) : Color(0.32f, 0.5f, 0.3f);
        else if (Contains(name, "Hedge") || Contains(name, "Bush") || Contains(name, "Tree")) colour = Color(0.2f, 0.45f, 0.2f);
        else if (Contains(name, "Water")) colour = Color(0.2f, 0.45f, 0.75f);
        else if (size.y <= 1.6f) colour = zombie ? Color(0.45f, 0.33f, 0.22f) : Color(0.62f, 0.5f, 0.35f);
        else if (tag == "Environment" || tag == "Untagged" || tag.empty()) colour = zombie ? Color(0.4f, 0.38f, 0.34f) : Color(0.72f, 0.7f, 0.66f);
        else colour = Color(0.6f, 0.6f, 0.65f);
        GlRenderer::Material mat;
        mat.colour = colour;
        mat.closed = true;
        if (!ground && std::any_of(targets.begin(), targets.end(), [&](const Vec3& t) { return SegmentHitsBox(c3.position, t, s); })) {
            // In the way of a fighter: see-through, so the player keeps sight of the fight.
            faded.push_back({Trs(s.position, s.rotation, size), Color(colour.r, colour.g, colour.b, 0.3f)});
            continue;
        }
        gl.DrawMesh(cube, Trs(s.position, s.rotation, size), mat);
        if (!ground && size.y > 2) {
            // Roofs a shade darker, so the tops of buildings read from above.
            mat.colour = Color(colour.r * 0.8f, colour.g * 0.78f, colour.b * 0.76f);
            gl.DrawMesh(cube, Trs(s.position + s.rotation * Vec3(0, size.y * 0.5f + 0.03f, 0), s.rotation,
                                  Vec3(size.x * 0.92f, 0.06f, size.z * 0.92f)),
                        mat);
        }
    }
}

void SceneView::DrawShapes(const Camera3D& c3, const std::vector<SceneShape>& shapes, std::vector<GlRenderer::FlatVertex>& flat) {
    for (const SceneShape& s : shapes) {
        GlRenderer::Material mat;
        mat.colour = s.colour;
        mat.lit = !s.glow;
        switch (s.kind) {
        case SceneShape::Kind::Column: {
            gl.DrawMesh(cylinder, Trs(s.at, engine::math::Identity(), Vec3(s.radius, s.height, s.radius)), mat);
            // The front: a dark nose at chest height.
            const Vec3 f = glm::length(s.facing) > 1e-4f ? glm::normalize(s.facing) : Vec3(0, 0, 1);
            GlRenderer::Material nose;
            nose.colour = Color(0.1f, 0.1f, 0.12f, s.colour.a);
            gl.DrawMesh(cube, Trs(s.at + Vec3(0, s.height * 0.7f, 0) + f * s.radius, engine::math::LookRotation(f),
                                  Vec3(s.radius * 0.5f, s.radius * 0.35f, s.radius * 0.9f)),
                        nose);
            break;
        }
        case SceneShape::Kind::Ball:
            gl.DrawMesh(cube, Trs(s.at, engine::math::Identity(), Vec3(s.radius * 2)), mat);
            break;
        case SceneShape::Kind::Disc:
            Disc(flat, Vec3(s.at.x, groundY + 0.03f, s.at.z), s.radius, s.colour, s.colour);
            break;
        case SceneShape::Kind::Band: {
            const Vec3 d = s.to - s.at;
            const float len = glm::length(d);
            if (len < 1e-3f) break;
            mat.lit = false;
            gl.DrawMesh(cube, Trs((s.at + s.to) * 0.5f, engine::math::LookRotation(d / len), Vec3(s.radius * 2, s.radius * 2, len)), mat);
            break;
        }
        case SceneShape::Kind::Puff: {
            // A few sprites thrown out from the centre, fading as they go.
            constexpr int kSprites = 7;
            const float grow = 0.4f + 0.6f * s.phase;
            for (int i = 0; i < kSprites; ++i) {
                const float a = float(i) * 2.39996f;
                const float reach = i == 0 ? 0.0f : s.radius * 0.6f * grow;
                const Vec3 at = s.at + Vec3(std::cos(a) * reach, 0.3f + std::sin(float(i) * 1.7f) * 0.3f * s.radius * grow, std::sin(a) * reach);
                Color c = s.colour;
                c.a *= 1.0f - 0.6f * s.phase;
                Billboard(flat, at, c3.right, c3.up, s.radius * (i == 0 ? 0.7f : 0.45f) * grow, c);
            }
            break;
        }
        }
        if (s.shadow) Disc(flat, Vec3(s.at.x, groundY + 0.02f, s.at.z), s.radius * 1.2f, Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0));
    }
}

}  // namespace frontend
