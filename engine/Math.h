#pragma once
// Vector, rotation and colour types of the engine, on glm.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& a, const Color& b, float t);
    // "#RRGGBB" or "#RRGGBBAA"; false when the text is not such a colour.
    static bool FromHex(const std::string& hex, Color& out);
    std::string ToHex() const;  // "RRGGBBAA"
};

namespace math {
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }
inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Euler angles in degrees, applied z then x then y (the usual game-engine convention).
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation that looks along `forward` with `up` as the up hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Rotates `current` toward `target` by at most `maxRadians`; the length is kept.
Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Clamp01(float v);
float Distance(const Vec3& a, const Vec3& b);
float Angle(const Vec3& a, const Vec3& b);  // degrees
float Repeat(float t, float length);
}  // namespace math

}  // namespace engine
