/*
 * Implements colour text conversion and the vector and rotation helpers. Angles are degrees at the
 * Euler and axis functions but radians inside glm and in RotateTowards. FromEuler and ToEuler
 * share one axis order, so a change to either needs the same change in the other. Near-zero
 * vectors are caught before most divisions, and cosines are clamped before acos because rounding
 * past 1 would give NaN.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Reads two digits per channel, high digit first. Six digits leave alpha at 255, so "#FF8000"
// gives 255, 128, 0, 255, or about (1, 0.5, 0, 1). Out is written only on success.
bool Color::FromHex(const std::string& hex, Color& out) {
    std::string h = hex;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    if (h.size() != 6 && h.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < h.size() / 2; ++i) {
        unsigned x = 0;
        for (int k = 0; k < 2; ++k) {
            char c = h[i * 2 + k];
            x <<= 4;
            if (c >= '0' && c <= '9') x |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') x |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') x |= unsigned(c - 'A' + 10);
            else return false;
        }
        v[i] = x;
    }
    out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
    return true;
}

std::string Color::ToHex() const {
    // Rounds to the nearest step, so a byte read by FromHex comes back unchanged; 0.5 becomes
    // 127.5, then 128, printed as 80.
    auto byte = [](float f) { return unsigned(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

namespace math {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat FromEuler(const Vec3& d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

// Since fmod keeps the sign, -90 stays -90 and needs the added turn to become 270. Values just
// under a full turn snap to 0, so tiny negative noise does not read as almost 360.
static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0.0f;
    return r;
}

Vec3 ToEuler(const Quat& q) {
    // Inverse of FromEuler (y * x * z order).
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: fold the z turn into y.
        ex = std::copysign(90.0f, sinX);
        // With x at 90 only the difference of y and z matters: angles (90, 30, 10) come back as
        // (90, 20, 0), the same rotation.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

// Builds right, up and forward as perpendicular unit columns, so the result turns +Z onto forward.
// A forward with no length gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return Identity();
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // When up is parallel to forward their cross product vanishes, so another axis stands in.
    // Looking along (0, 1, 0) with the default up uses Z and gives right = (-1, 0, 0).
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1) == f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians) {
    float lc = glm::length(current), lt = glm::length(target);
    if (lc < 1e-6f || lt < 1e-6f) return current;
    Vec3 a = current / lc, b = target / lt;
    float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // Within reach, the target's direction is taken exactly, at the current length: (2, 0, 0)
    // toward (0, 5, 0) with a large enough limit gives (0, 2, 0).
    if (angle <= maxRadians || angle < 1e-6f) return b * lc;
    Vec3 axis = glm::cross(a, b);
    // Opposite vectors have no unique turning axis, so one perpendicular to the current direction
    // is picked; X replaces Y when the vector lies along Y.
    if (glm::length(axis) < 1e-6f) {
        axis = glm::cross(a, Vec3(0, 1, 0));
        if (glm::length(axis) < 1e-6f) axis = glm::cross(a, Vec3(1, 0, 0));
    }
    Quat q = glm::angleAxis(maxRadians, glm::normalize(axis));
    return glm::normalize(q * a) * lc;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDistance is negative: equal points would otherwise divide by
    // zero.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}
// Using floor wraps negatives upward: t = -1 with length 3 gives -1 + 3 = 2. The clamp absorbs
// rounding at the ends.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

}  // namespace math
}  // namespace engine
