#pragma once
// Cameras: perspective or orthographic projection of the world onto the screen.
// Camera space follows the transform: x right, y up, z forward (the viewing direction).
// Viewport points run from (0, 0) lower left to (1, 1) upper right; their z is the distance
// along the camera's forward axis. Screen points are pixels with the origin lower left.
#include <vector>

#include "engine/Component.h"
#include "engine/camera/Geometry.h"

namespace engine {

class Camera : public Component {
    VEX_COMPONENT(Camera, Component)
public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};  // viewport, normalised
    float depth = 0;        // cameras with a greater depth draw later, on top
    int cullingMask = -1;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // The first active, enabled camera on an object tagged "MainCamera", in search order.
    static Camera* Main(World& world);
    // Active, enabled cameras, by depth (lowest first), ties in search order.
    static std::vector<Camera*> AllCameras(World& world);

    Rect PixelRect() const;
    float PixelWidth() const { return PixelRect().width; }
    float PixelHeight() const { return PixelRect().height; }
    float Aspect() const;

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    // From the near plane through the point, unit direction.
    Ray ViewportPointToRay(const Vec2& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
};

}  // namespace engine
