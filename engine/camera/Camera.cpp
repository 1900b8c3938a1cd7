/*
 * Picks cameras and converts points between world, viewport and screen space. A world point goes
 * through the inverse camera rotation, is divided by the view's half extents to give viewport
 * coordinates, and is then scaled into the camera's pixel rectangle; the reverse calls undo these
 * steps. The aspect ratio comes from that same rectangle, so results follow the current Screen
 * size and viewport.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/GameObject.h"

namespace engine {

// Returning false from the callback ends the walk at the first match; the result is null when no
// camera qualifies.
Camera* Camera::Main(World& world) {
    Camera* found = nullptr;
    world.ForEachObject(
        [&](GameObject& go) {
            if (!go.CompareTag("MainCamera")) return true;
            for (Camera* c : go.GetComponents<Camera>())
                if (c->Enabled()) {
                    found = c;
                    return false;
                }
            return true;
        },
        false);
    return found;
}

std::vector<Camera*> Camera::AllCameras(World& world) {
    std::vector<Camera*> out;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->Enabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Clamps the edges rather than the size, so a viewport hanging off the screen is cut. With x =
// -0.25 and width = 1, the edges become 0 and 0.75, which is 1440 of 1920 pixels.
Rect Camera::PixelRect() const {
    const Screen& s = GetWorld().Service<Screen>();
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return Rect(x0 * float(s.width), y0 * float(s.height), (x1 - x0) * float(s.width), (y1 - y0) * float(s.height));
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

namespace {
// Half extents of the view at distance 1 (perspective) or absolute (orthographic).
Vec2 HalfExtent(const Camera& c) {
    float h = c.orthographic ? c.orthographicSize : std::tan(c.fieldOfView * 0.5f * math::kDeg2Rad);
    return {h * c.Aspect(), h};
}
}  // namespace

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = GetTransform();
    Vec3 c = glm::inverse(t.Rotation()) * (world - t.Position());
    Vec2 half = HalfExtent(*this);
    if (orthographic) return {0.5f + c.x / half.x * 0.5f, 0.5f + c.y / half.y * 0.5f, c.z};
    float z = c.z;
    // Keeps the divisor away from zero without changing its sign. The returned z stays unmodified,
    // so a negative value still marks a point behind the camera.
    if (std::fabs(z) < 1e-7f) z = z < 0 ? -1e-7f : 1e-7f;
    return {0.5f + c.x / (z * half.x) * 0.5f, 0.5f + c.y / (z * half.y) * 0.5f, c.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const Transform& t = GetTransform();
    Vec2 half = HalfExtent(*this);
    // Perspective offsets grow with distance: at 60 degrees, viewport y = 1 and z = 10 lie about
    // 5.77 units above the axis.
    float scale = orthographic ? 1.0f : v.z;
    Vec3 c((v.x - 0.5f) * 2.0f * half.x * scale, (v.y - 0.5f) * 2.0f * half.y * scale, v.z);
    return t.Position() + t.Rotation() * c;
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Rect r = PixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vec2& v) const {
    Ray ray;
    ray.origin = ViewportToWorldPoint(Vec3(v, nearClipPlane));
    if (orthographic) {
        ray.direction = GetTransform().Forward();
    } else {
        // Distance 1 gives a usable direction even if nearClipPlane is 0, where the near point
        // would coincide with the camera.
        Vec3 far = ViewportToWorldPoint(Vec3(v, 1.0f));
        ray.direction = glm::normalize(far - GetTransform().Position());
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const Vec2& s) const {
    Vec3 v = ScreenToViewportPoint(Vec3(s, 0));
    return ViewportPointToRay(Vec2(v.x, v.y));
}

}  // namespace engine
