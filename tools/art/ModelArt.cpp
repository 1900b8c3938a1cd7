/*
 * Builds low-poly models in code: characters, guns, blades, zombies, pickups and props, each with
 * its nodes, meshes and sampled animation clips. A mesh name goes in at BuildModel, which finds
 * the builder for it; the builder adds nodes, fills their meshes from the box, cylinder and ball
 * helpers, then has SampleClip turn pose functions into tracks. Poses are worked out in degrees on
 * a shared rig of eight nodes, and a weapon's clips are derived from the same fighter poses so
 * that it follows the hand. The meshes take their colour from one small palette texture through
 * their UVs, so the enum, the colour table, the UV maths and PaletteTexture have to agree. Nodes
 * must be added before references to their meshes are taken, because adding one can move the
 * others.
 */
#include "tools/art/ModelArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace art {

namespace fs = std::filesystem;
using engine::Quat;
using engine::Vec3;
using glm::mat4;

namespace {

constexpr float kPi = 3.14159265f;

// ---- the palette: flat colours in 8 x 8 cells, sixteen to a row ----

enum Colour : int {
    // The value of each entry is its cell in the palette and its row in kRgb, so the order of the
    // two lists must match. kColours has to stay last, as it is the count: 46 here. A colour
    // inserted in the middle moves the cells of those after it, so models and texture must then be
    // made again together.
    White, Black, DarkGrey, Grey, LightGrey, SkinLight, SkinTan, SkinDark, HairBlack, HairBrown, HairBlond, HairRed,
    Red, DarkRed, Orange, Yellow, Gold, Green, DarkGreen, Olive, Teal, Blue, Navy, SkyBlue, Purple, Violet, Pink,
    Brown, DarkBrown, Sand, Khaki, Steel, Gunmetal, Wood, ZombieSkin, ZombieSkinPale, ZombieSkinDark, Bone, Lime,
    Flame, Rock, RockDark, Wind, Cream, Magenta, Mint, kColours
};
// Red, green and blue per entry, in the order of the enum. A row left out would shift the colours
// after it by one and leave the last entry black, with no compile error.
constexpr uint8_t kRgb[kColours][3] = {
    {240, 240, 235}, {25, 25, 30},    {70, 72, 78},    {128, 130, 136}, {190, 192, 196}, {245, 205, 170},
    {205, 150, 105}, {125, 85, 55},   {35, 30, 30},    {105, 65, 35},   {230, 195, 95},  {175, 70, 30},
    {210, 45, 40},   {130, 25, 25},   {240, 130, 30},  {245, 210, 50},  {235, 180, 40},  {70, 165, 65},
    {35, 95, 45},    {110, 120, 55},  {40, 150, 150},  {50, 105, 210},  {30, 45, 100},   {120, 185, 235},
    {120, 60, 170},  {80, 40, 120},   {235, 120, 165}, {130, 85, 50},   {75, 50, 30},    {215, 190, 135},
    {160, 150, 100}, {175, 185, 195}, {60, 65, 72},    {150, 105, 60},  {125, 165, 100}, {165, 190, 140},
    {80, 115, 70},   {225, 220, 195}, {150, 230, 60},  {255, 110, 20},  {120, 110, 100}, {80, 72, 66},
    {200, 205, 215}, {250, 240, 215}, {210, 50, 170},  {150, 225, 190},
};
constexpr int kCell = 8, kPerRow = 16;
// Rounds up, so a partly filled last row still gets its space: (46 + 15) / 16 = 3 rows, which
// makes the texture 128 by 24 pixels.
constexpr int kPaletteRows = (kColours + kPerRow - 1) / kPerRow;

// Gives the centre of a colour's cell, so filtering between pixels does not reach the neighbouring
// colours. Teal is entry 20: column 4, row 1, hence u = 4.5 / 16 = 0.28125 and v = 1.5 / 3 = 0.5.
// All vertices of one shape share this single point.
void Uv(int colour, float& u, float& v) {
    u = (float(colour % kPerRow) + 0.5f) / float(kPerRow);
    v = (float(colour / kPerRow) + 0.5f) / float(kPaletteRows);
}

// ---- shapes ----

struct Place {
    // Added after the turn, so it is the spot in the node's space where the shape's own origin
    // ends up.
    Vec3 at{0, 0, 0};
    // Written w, x, y, z, so this default is no turn at all. The turn goes about the shape's
    // origin and not its centre; a shape built away from the origin swings around it.
    Quat turn{1, 0, 0, 0};
};

Quat Euler(float x, float y, float z) { return engine::math::FromEuler({x, y, z}); }

// The one place where vertices are added, which keeps positions, normals and UVs the same length
// per vertex. The position is turned and then moved, while the normal is only turned. The normal
// must not be zero, since it is normalised here.
void Vertex(ModelMesh& m, const Place& p, Vec3 pos, Vec3 normal, int colour) {
    const Vec3 w = p.at + p.turn * pos;
    const Vec3 n = glm::normalize(p.turn * normal);
    m.positions.insert(m.positions.end(), {w.x, w.y, w.z});
    m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
    float u = 0, v = 0;
    Uv(colour, u, v);
    m.uvs.insert(m.uvs.end(), {u, v});
}

// The index the next vertex will get, so it has to be read before the vertices of a shape are
// added. Indices have 16 bits, which limits one node's mesh to 65536 vertices.
uint16_t Next(const ModelMesh& m) { return uint16_t(m.positions.size() / 3); }

// A box centred on `c` (before the turn), flat faces.
void Box(ModelMesh& m, Vec3 c, Vec3 size, int colour, Place p = {}) {
    // Half the size, because the corners are reached from the centre by plus or minus this much
    // along each axis.
    const Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            const Vec3 n = axes[a] * s;
            // Only u changes sign with the face, so u cross v equals the outward normal on both
            // sides and the corners run counter-clockwise seen from outside. Flipping v as well
            // would turn the winding of the three negative faces inwards.
            const Vec3 u = axes[(a + 1) % 3] * s, v = axes[(a + 2) % 3];
            const Vec3 hn = n * h, hu = u * h, hv = v * h;
            const uint16_t base = Next(m);
            // Four corners of its own for each face, 24 per box, because a shared corner could
            // carry just one normal and the edges would look rounded.
            for (auto [i, j] : {std::pair{-1.f, -1.f}, std::pair{1.f, -1.f}, std::pair{1.f, 1.f}, std::pair{-1.f, 1.f}})
                Vertex(m, p, c + hn + hu * i + hv * j, n, colour);
            m.indices.insert(m.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                               uint16_t(base + 3)});
        }
}

// A cylinder along +Y from c - h/2 to c + h/2; a zero top radius makes a cone.
void Cylinder(ModelMesh& m, Vec3 c, float radius, float height, int colour, Place p = {}, float topRadius = -1,
              int segments = 10) {
    // Any negative top radius means as wide as the bottom. Zero is a real value, the tip of a
    // cone, so it cannot serve as the default.
    if (topRadius < 0) topRadius = radius;
    const float y0 = c.y - height / 2, y1 = c.y + height / 2;
    // How much the side leans, used as the upward part of its normals: a rocket's nose goes from
    // 0.08 to 0 over 0.18, giving about 0.44. The height must be above zero because it is divided
    // by here.
    const float slope = (radius - topRadius) / height;
    const uint16_t side = Next(m);
    // One column more than there are segments: the last lies on the first and closes the ring
    // without the indices having to wrap. Each column adds its bottom vertex and then its top one,
    // so column i starts at side + 2 * i.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments);
        const float x = std::cos(a), z = std::sin(a);
        const Vec3 n = glm::normalize(Vec3(x, slope, z));
        Vertex(m, p, {c.x + x * radius, y0, c.z + z * radius}, n, colour);
        Vertex(m, p, {c.x + x * topRadius, y1, c.z + z * topRadius}, n, colour);
    }
    for (int i = 0; i < segments; ++i) {
        const uint16_t a = uint16_t(side + 2 * i);
        m.indices.insert(m.indices.end(), {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float r = cap ? topRadius : radius;
        // The tip of a cone has no area to cover. The caps have vertices of their own because
        // their normals point along the axis and not outwards.
        if (r <= 0) continue;
        const float y = cap ? y1 : y0;
        const Vec3 n{0, cap ? 1.f : -1.f, 0};
        const uint16_t centre = Next(m);
        Vertex(m, p, {c.x, y, c.z}, n, colour);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            Vertex(m, p, {c.x + std::cos(a) * r, y, c.z + std::sin(a) * r}, n, colour);
        }
        for (int i = 0; i < segments; ++i) {
            const uint16_t a = uint16_t(centre + 1 + i), b = uint16_t(centre + 2 + i);
            // Rising angles run from +X towards +Z, which is clockwise seen from above. The top
            // cap therefore swaps the two rim vertices so that it faces up, and the bottom one
            // keeps their order and faces down.
            if (cap) m.indices.insert(m.indices.end(), {centre, b, a});
            else m.indices.insert(m.indices.end(), {centre, a, b});
        }
    }
}

// A low-poly ball (or egg, with unequal radii); `jitter` roughens it into a rock.
void Ball(ModelMesh& m, Vec3 c, Vec3 radii, int colour, Place p = {}, int segments = 10, int rings = 6,
          float jitter = 0) {
    // Vertices form a grid of rings + 1 rows by segments + 1 columns, 7 by 11 or 77 with the
    // defaults. The first and last rows are the poles, with all their columns on one point.
    const uint16_t base = Next(m);
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            // The last column wraps to angle zero, so it lands exactly on the first and the seam
            // stays shut. The jitter below uses the same wrapped number for the same reason.
            const float theta = 2 * kPi * float(s % segments) / float(segments);
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            float k = 1;
            // Roughness comes from a sine of ring and segment and not from a random source, so a
            // rock comes out the same on each run. With a jitter of 0.2 a point lies between 0.8
            // and 1.2 times its radius. The poles are left out: their columns would get different
            // factors and the point would tear open.
            if (jitter > 0 && r > 0 && r < rings) k += jitter * std::sin(float(r * 7 + (s % segments) * 13));
            Vertex(m, p, c + n * radii * k, n, colour);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(base + r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            m.indices.insert(m.indices.end(), {a, uint16_t(a + 1), uint16_t(b + 1), a, uint16_t(b + 1), b});
        }
}

// A capsule along +Y.
void Capsule(ModelMesh& m, Vec3 c, float radius, float height, int colour, Place p = {}) {
    // The height counts the round ends, so the straight part is what is left: a bullet of height
    // 0.3 and radius 0.06 has 0.18. The height has to be more than twice the radius, as the
    // cylinder needs a length of its own.
    const float body = std::max(0.0f, height - 2 * radius);
    Cylinder(m, c, radius, body, colour, p);
    // Ten segments match the cylinder's default, so the ball's widest ring meets the rim corner
    // for corner. Four rings put a row exactly on that widest ring. The lower half of this ball
    // lies hidden inside the body.
    Ball(m, c + Vec3(0, body / 2, 0), Vec3(radius), colour, p, 10, 4);
    Ball(m, c - Vec3(0, body / 2, 0), Vec3(radius), colour, p, 10, 4);
}

// Turns a +Y shape to lie along +Z.
const Place kAlongZ{{0, 0, 0}, Euler(90, 0, 0)};
// The shape should be built around its own origin and moved through this argument. An offset along
// +Y given as the shape's centre would be turned with it and come out along +Z.
Place AlongZ(Vec3 at) { return {at, kAlongZ.turn}; }
// Turns a +Y shape to lie along -X (the blades: upright on a menu stand).
Place AlongMinusX(Vec3 at) { return {at, Euler(0, 0, 90)}; }

// Returns the index of the new node, which children use as their parent; -1 marks a node without
// one. The list of nodes may be reallocated here, so a reference to a node or its mesh from before
// the call must not be used after it.
int AddNode(Model& model, std::string name, int parent, Vec3 at = {0, 0, 0}) {
    ModelNode n;
    n.name = std::move(name);
    n.parent = parent;
    n.translation = at;
    model.nodes.push_back(std::move(n));
    return int(model.nodes.size()) - 1;
}

// ---- the rig: a figure standing on its feet at the origin, facing +Z, +X its right ----

struct RigSize {
    // Also the length of the legs, since DressBody hangs them down by this much to bring the soles
    // to y = 0.
    float hips = 0.9f;        // hip height
    float torsoWidth = 0.5f;  // chest
    float torsoHeight = 0.6f;
    float torsoDepth = 0.3f;
    // The head starts here. With the defaults that is 0.9 + 0.05 + 0.65 = 1.6 above the ground,
    // and a head of 0.38 brings the figure to 1.98.
    float neck = 0.65f;       // neck above the torso's pivot
    // The shoulders sit 0.1 below the neck, so at 1.5 above the ground with the defaults.
    float shoulder = 0.32f;   // shoulder offset to the side
    float armLength = 0.47f;
    float legGap = 0.13f;
    float headSize = 0.38f;
};

// Indices into a model's nodes, not pointers, so they stay good when the list grows. The fields
// stand in the order AddRig creates the nodes; BuildModel relies on that when it fills them with 0
// to 7.
struct Rig {
    int root, hips, torso, head, armL, armR, legL, legR;
};

// Each node is placed relative to its parent. The arms and the head hang on the torso and so lean
// with it, while the legs hang on the hips and stay put when only the torso turns. In an empty
// model the nodes get the indices 0 to 7 in this order.
Rig AddRig(Model& model, const RigSize& s) {
    Rig r;
    r.root = AddNode(model, "Root", -1);
    r.hips = AddNode(model, "Hips", r.root, {0, s.hips, 0});
    r.torso = AddNode(model, "Torso", r.hips, {0, 0.05f, 0});
    r.head = AddNode(model, "Head", r.torso, {0, s.neck, 0});
    r.armL = AddNode(model, "ArmL", r.torso, {-s.shoulder, s.neck - 0.1f, 0});
    r.armR = AddNode(model, "ArmR", r.torso, {s.shoulder, s.neck - 0.1f, 0});
    r.legL = AddNode(model, "LegL", r.hips, {-s.legGap, 0, 0});
    r.legR = AddNode(model, "LegR", r.hips, {s.legGap, 0, 0});
    return r;
}

// Angles in degrees; an arm or leg at 0 hangs down, -90 about X points it forward.
struct Pose {
    // Moves and turns the whole figure about the point between its feet, which is how it falls,
    // jumps or rises from the ground.
    Vec3 rootAt{0, 0, 0};
    Vec3 root{0, 0, 0};
    float scale = 1;
    Vec3 hipsAt{0, 0, 0};  // offset from the rest
    Vec3 torso{0, 0, 0}, head{0, 0, 0}, armL{0, 0, 0}, armR{0, 0, 0}, legL{0, 0, 0}, legR{0, 0, 0};
};

// Starts and ends at zero speed: 0.25 gives about 0.16, 0.5 gives 0.5. It does not clamp, so
// callers keep t between 0 and 1.
float Ease(float t) { return t * t * (3 - 2 * t); }
// Callers use it for angles too, plainly as numbers, so -60 to -170 passes through -115 and does
// not look for the shorter way round.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// 0 -> 1 -> 0 over the clip.
float Bump(float t) { return std::sin(kPi * std::clamp(t, 0.0f, 1.0f)); }

// Finds the part anywhere in the name, so callers must test a longer, more specific part before a
// shorter one that it contains.
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// What a fighter clip's name says about the weapon in hand. None stands for clips without a weapon
// in the name, such as the throws and the after-match poses, not for a clip that has no use for
// one.
enum class Weapon { Gun, Sword, Axe, None };
// The dashes on both sides tie the match to the middle part of names like "Upper-Gun-Idle". Names
// such as "Upper-Idle-ThrowItem" or "No-Animation" come out as None.
Weapon WeaponOf(const std::string& clip) {
    if (Has(clip, "-Gun-")) return Weapon::Gun;
    if (Has(clip, "-Sword-")) return Weapon::Sword;
    if (Has(clip, "-Axe-")) return Weapon::Axe;
    return Weapon::None;
}

// The arm that holds the weapon, per weapon: the gun forward at the mount, a blade lower.
float HoldAngle(Weapon w) { return w == Weapon::Gun ? -53.0f : -40.0f; }

// The number at the end of "Base-Sword-Attack-3"; 0 for the plain attack.
int AttackNumber(const std::string& clip) {
    // The last dash splits off the final part. "Base-Sword-Attack" ends in a letter and gives 0,
    // as does a name without a dash. Only one digit is read, so combo numbers can go up to 9.
    const auto dash = clip.find_last_of('-');
    if (dash == std::string::npos || dash + 1 >= clip.size() || !std::isdigit(static_cast<unsigned char>(clip[dash + 1])))
        return 0;
    return clip[dash + 1] - '0';
}

// Gives the pose of a named clip at t, running from 0 at its start to 1 at its end whatever its
// length in seconds. The tests run in order and the first match returns. The "Base-" and "Upper-"
// prefixes are not looked at, so both layers of one action move alike. An unmatched name keeps the
// holding pose set up first.
Pose FighterPose(const std::string& clip, float t) {
    Pose p;
    const Weapon w = WeaponOf(clip);
    const float hold = HoldAngle(w);
    const float wave = std::sin(2 * kPi * t);
    // The starting pose for what follows; several clips add to it with += and so depend on these
    // lines coming first. The gun brings the left arm forward and inwards as well.
    p.armR.x = w == Weapon::None ? -8 : hold;
    p.armL.x = w == Weapon::Gun ? -35 : -5;
    p.armL.z = w == Weapon::Gun ? 25 : -6;
    p.armR.z = 6;
    if (Has(clip, "No-Animation")) return p;
    if (Has(clip, "Win_")) {
        // A jump for joy, both arms up.
        p.rootAt.y = 0.35f * std::abs(std::sin(2 * kPi * t));
        p.armL = {-165, 0, -10};
        p.armR = {-165, 0, 10};
        p.legL.x = p.legR.x = -10 * std::abs(wave);
        p.head.x = -10;
        return p;
    }
    if (Has(clip, "Lose_")) {
        p.torso.x = 18 + 3 * wave;
        p.head.x = 28;
        p.armL = {8, 0, -4};
        p.armR = {8, 0, 4};
        p.hipsAt.y = -0.05f;
        p.legL.x = p.legR.x = 12;
        return p;
    }
    if (Has(clip, "Throw-ThrowItem")) {
        // Wind up behind the head, then throw forward.
        const float a = t < 0.45f ? Lerp(-60, -170, Ease(t / 0.45f)) : Lerp(-170, -40, Ease((t - 0.45f) / 0.55f));
        p.armR = {a, 0, 8};
        p.torso.y = t < 0.45f ? -20 * Ease(t / 0.45f) : Lerp(-20, 15, Ease((t - 0.45f) / 0.55f));
        return p;
    }
    // Has to be tested before "-Idle", because "Upper-Idle-ThrowItem" contains that too and would
    // otherwise get the ordinary idle.
    if (Has(clip, "Idle-ThrowItem")) {
        p.armR = {-120, 0, 10};
        p.torso.y = -8;
        return p;
    }
    if (Has(clip, "-Idle")) {
        // Sinks from 0 to -0.03 at the middle of the clip and comes back, starting and ending at
        // rest so the loop has no step.
        p.hipsAt.y = -0.015f * (1 - std::cos(2 * kPi * t));
        p.torso.x = 2 * wave;
        p.head.y = 6 * std::sin(2 * kPi * t);
        return p;
    }
    if (Has(clip, "-Run")) {
        // The legs swing opposite ways. At t = 0.25 the left leg is 38 degrees back and the right
        // one 38 forward, with the hips at their highest.
        p.legL.x = 38 * wave;
        p.legR.x = -38 * wave;
        p.hipsAt.y = 0.05f * std::abs(wave);
        p.torso.x = 10;
        p.armL.x += -30 * wave;
        // With a gun the right arm keeps its holding angle, so the gun stays pointed ahead while
        // the legs run.
        if (w != Weapon::Gun) p.armR.x += 25 * wave;
        return p;
    }
    if (Has(clip, "-GetHit")) {
        const float k = Bump(t);
        p.torso.x = -18 * k;
        p.head.x = -15 * k;
        p.armL.x += 25 * k;
        return p;
    }
    if (Has(clip, "-Dead")) {
        // Falls onto its back and stays there.
        const float k = Ease(std::min(1.0f, t / 0.6f));
        p.root.x = -88 * k;
        p.rootAt.z = -0.2f * k;
        // Starts from the arm's holding angle and not from zero, so the first moment of the fall
        // matches the pose for the weapon held.
        p.armL = {Lerp(p.armL.x, -150, k), 0, -30 * k};
        p.armR = {Lerp(p.armR.x, -150, k), 0, 30 * k};
        p.head.x = -20 * k;
        return p;
    }
    if (Has(clip, "-Attack")) {
        if (w == Weapon::Gun) {
            // The recoil of a shot.
            const float k = Bump(std::min(1.0f, t * 2.5f));
            p.armR.x = hold - 14 * k;
            p.armL.x = -35 - 10 * k;
            p.torso.x = -4 * k;
            return p;
        }
        // A swing from over the shoulder down in front; the numbered swings of a combo come
        // from other sides.
        const int n = AttackNumber(clip);
        // The course of the swing: k goes from 0 to -1 by t = 0.35, on to 1 by t = 0.7, and back
        // to 0 at the end. In a half-second clip the blow itself takes about 0.18 seconds.
        const float k = t < 0.35f ? -Ease(t / 0.35f) : (t < 0.7f ? Lerp(-1, 1, Ease((t - 0.35f) / 0.35f)) : Lerp(1, 0, Ease((t - 0.7f) / 0.3f)));
        const float high = w == Weapon::Axe ? -165 : -150;
        const float low = -20;
        // k in -1 (wound up) .. 1 (followed through)
        const float a = k < 0 ? Lerp(hold, high, -k) : Lerp(high, low, k);
        p.armR.x = k < 0 ? a : (t < 0.7f ? a : Lerp(low, hold, 1 - k));
        // The sign changes from one combo swing to the next and the size grows: attack 1 gives
        // -30, attack 2 gives 35, attack 3 gives -40. The plain attack has number 0 and no
        // sideways part.
        const float side = (n % 2 == 0 ? 1.0f : -1.0f) * (n == 0 ? 0.0f : 25.0f + 5.0f * float(n));
        p.armR.z = 6 + side * (k < 0 ? -k : (1 - std::abs(k)));
        // The fifth swing spins the body once around. It ends at 360 degrees, the same facing as
        // at the start, so the following clip does not see a turn. The others twist by 0.6 of the
        // side angle, 21 degrees each way for attack 2.
        p.torso.y = (n == 5 ? 360 * Ease(std::clamp(t, 0.0f, 1.0f)) : side * 0.6f * k);
        p.torso.x = 10 * std::max(0.0f, k);
        p.legL.x = -15 * std::max(0.0f, k);
        p.legR.x = 10 * std::max(0.0f, k);
        return p;
    }
    return p;
}

// Selects the body's looks, its extra gear and the meaning of the numbered attacks, since
// "Attack2" is a different motion for different kinds.
enum class ZombieKind { Base, Knife, Bomber, Jumper, Flame, Archer, Roller, RockBoss, Healer, Necromancer };

// Like FighterPose, but it compares whole clip names, and for some also the kind. The branches for
// one kind have to stand before the general "Attack" branch at the end, which accepts any name
// containing that word. A name that fits nowhere keeps the standing reach.
Pose ZombiePose(const std::string& clip, float t, ZombieKind kind) {
    Pose p;
    const float wave = std::sin(2 * kPi * t);
    // The zombie reach: both arms out in front.
    const bool caster = kind == ZombieKind::Healer || kind == ZombieKind::Necromancer;
    p.armL = {caster ? -20.f : -80.f, 0, -5};
    p.armR = {caster ? -20.f : -80.f, 0, 5};
    p.torso.x = 10;
    p.head.z = 8;
    if (clip == "Idle") {
        p.torso.x = 10 + 3 * wave;
        p.head.z = 8 + 5 * wave;
        p.armL.x += 5 * wave;
        p.armR.x -= 5 * wave;
    } else if (clip == "Walk" || clip == "Run") {
        const float swing = clip == "Run" ? 40 : 22;
        // A run swings the legs 40 degrees each way and a walk 22, so one formula serves both.
        p.legL.x = swing * wave;
        p.legR.x = -swing * wave;
        p.hipsAt.y = (clip == "Run" ? 0.05f : 0.03f) * std::abs(wave);
        p.torso.x = clip == "Run" ? 22 : 14;
        p.torso.z = 5 * wave;
        p.armL.x += 10 * wave;
        p.armR.x -= 10 * wave;
    } else if (clip == "Spawn") {
        // Climbs out of the ground.
        p.rootAt.y = Lerp(-1.8f, 0, Ease(t));
        p.armL.x = p.armR.x = Lerp(-170, -80, Ease(t));
    } else if (clip == "Die") {
        // Falls on its face and sinks a little.
        const float k = Ease(std::min(1.0f, t / 0.6f));
        p.root.x = 85 * k;
        p.rootAt.z = 0.3f * k;
        // The sinking starts only at 70 percent, after the fall has ended at 60, so the two
        // movements do not overlap.
        p.rootAt.y = -0.1f * Ease(std::max(0.0f, (t - 0.7f) / 0.3f));
        p.armL.x = p.armR.x = Lerp(-80, -170, k);
    } else if (clip == "GetHit") {
        const float k = Bump(t);
        p.torso.x = 10 - 25 * k;
        p.head.x = -20 * k;
    } else if (clip == "JumpingAttack") {
        // Crouches, leaps (the body's arc moves the zombie itself), lands with both fists.
        const float k = Bump(std::clamp((t - 0.2f) / 0.6f, 0.0f, 1.0f));
        // The hips are at -0.3 on both sides of t = 0.2, because k is still 0 there. They
        // straighten at the top of the leap and are back at -0.3 on landing, where they stay to
        // the end.
        p.hipsAt.y = t < 0.2f ? -0.3f * Ease(t / 0.2f) : -0.3f * (1 - k);
        p.rootAt.y = 1.2f * k;
        p.legL.x = p.legR.x = -50 * k;
        p.armL.x = p.armR.x = Lerp(-170, -40, Ease(std::clamp((t - 0.3f) / 0.5f, 0.0f, 1.0f)));
    } else if (clip == "Attack2_1") {
        // Rolling: curled up and turning over and over.
        p.root.x = 360 * t;
        p.rootAt.y = 0.5f;
        p.torso.x = 60;
        p.legL.x = p.legR.x = -100;
        p.armL.x = p.armR.x = -30;
    } else if (clip == "Attack2" && kind == ZombieKind::Roller) {
        // Curls up into the torso angle, leg angle and height that "Attack2_1" holds while
        // rolling. Change those numbers in both branches together.
        p.torso.x = Lerp(10, 60, Ease(t));
        p.legL.x = p.legR.x = Lerp(0, -100, Ease(t));
        p.rootAt.y = 0.5f * Ease(t);
        p.root.x = 90 * Ease(t);
    } else if (clip == "Blowup_Prepair") {
        // Swells and shakes before it bursts.
        p.scale = 1 + 0.35f * Ease(t);
        p.torso.z = 8 * std::sin(2 * kPi * t * 8);
        p.armL = {-10, 0, -60};
        p.armR = {-10, 0, 60};
    } else if (clip == "Attack2_Healing" || clip == "RaiseMinion" ||
               (clip == "Attack3" && kind == ZombieKind::RockBoss) || (clip == "Attack2" && kind == ZombieKind::Necromancer)) {
        // Both arms raised to call something down (the boss's rain of rocks, a heal, minions, a tornado).
        const float k = Bump(t);
        // The arms go from -80 to -170 at the middle of the clip and return, so the pose joins the
        // standing reach at either end.
        p.armL = {-80 - 90 * k, 0, -20 * k};
        p.armR = {-80 - 90 * k, 0, 20 * k};
        p.torso.x = 10 - 20 * k;
        p.head.x = -25 * k;
        if (clip == "Attack3") p.hipsAt.y = t > 0.5f ? -0.2f * Bump((t - 0.5f) * 2) : 0;
    } else if (clip == "Attack1" && kind == ZombieKind::RockBoss) {
        // The smash: both fists overhead, then down on the ground in front.
        const float a = t < 0.45f ? Lerp(-80, -175, Ease(t / 0.45f)) : Lerp(-175, -60, Ease(std::min(1.0f, (t - 0.45f) / 0.15f)));
        p.armL = {a, 0, 10};
        p.armR = {a, 0, -10};
        p.torso.x = t < 0.45f ? Lerp(10, -15, Ease(t / 0.45f)) : Lerp(-15, 40, Ease(std::min(1.0f, (t - 0.45f) / 0.15f)));
        p.hipsAt.y = t > 0.45f ? -0.25f * Bump((t - 0.45f) / 0.55f) : 0;
    } else if (clip == "Attack2" && kind == ZombieKind::RockBoss) {
        // Lifts a rock over its head and throws it.
        const float a = t < 0.6f ? Lerp(-80, -175, Ease(t / 0.6f)) : Lerp(-175, -50, Ease((t - 0.6f) / 0.4f));
        p.armL = {a, 0, 15};
        p.armR = {a, 0, -15};
        p.torso.x = t < 0.6f ? -10 * Ease(t / 0.6f) : Lerp(-10, 25, Ease((t - 0.6f) / 0.4f));
    } else if (clip == "Attack3" && kind == ZombieKind::Flame) {
        // Spits fire: head thrown forward, arms back.
        const float k = Bump(t);
        p.head.x = 25 * k;
        p.torso.x = 10 + 15 * k;
        p.armL = {40 * k - 20, 0, -20};
        p.armR = {40 * k - 20, 0, 20};
    } else if (Has(clip, "Attack")) {
        // A swipe with one arm (the first attack) or the other, or a throw of what it carries.
        const bool throwing = (clip == "Attack2" && kind == ZombieKind::Knife) || (clip == "Attack1" && kind == ZombieKind::Archer) ||
                              (clip == "Attack1" && kind == ZombieKind::Healer);
        // Up by t = 0.4 and down by 0.65, then held at -30. For the archer's 1.4 second clip the
        // arm is highest at 0.56 seconds and down at 0.91.
        const float a = t < 0.4f ? Lerp(-80, throwing ? -170 : -140, Ease(t / 0.4f)) : Lerp(throwing ? -170 : -140, -30, Ease(std::min(1.0f, (t - 0.4f) / 0.25f)));
        if (clip == "Attack2" && !throwing) {
            p.armL.x = a;
            p.torso.y = -20 * Bump(t);
        } else {
            p.armR.x = a;
            p.torso.y = 20 * Bump(t);
        }
        p.torso.x = 10 + 15 * Bump(t);
    }
    return p;
}

// The rest of a rig's node, and a pose's placement of it.
struct NodeMove {
    // Relative to the parent node, like the rest values in the model.
    Vec3 at;
    Quat turn;
    Vec3 scale{1, 1, 1};
};

Quat Deg(Vec3 e) { return engine::math::FromEuler(e); }

// Starts from the rest of every node in the model, then lays the pose over the rig's eight. The
// result has one entry per node in the same order, which SampleClip depends on. The offset of the
// hips is added to their rest height, while the turns replace the rest turns.
std::vector<NodeMove> PoseMoves(const Model& model, const Rig& r, const Pose& p) {
    std::vector<NodeMove> out(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i)
        out[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
    out[size_t(r.root)] = {p.rootAt, Deg(p.root), Vec3(p.scale)};
    out[size_t(r.hips)].at += p.hipsAt;
    out[size_t(r.torso)].turn = Deg(p.torso);
    out[size_t(r.head)].turn = Deg(p.head);
    out[size_t(r.armL)].turn = Deg(p.armL);
    out[size_t(r.armR)].turn = Deg(p.armR);
    out[size_t(r.legL)].turn = Deg(p.legL);
    out[size_t(r.legR)].turn = Deg(p.legR);
    return out;
}

// Read from the right: scale first, then turn, then move. In another order the scale would stretch
// the offset or shear the turned shape.
mat4 Matrix(const NodeMove& m) {
    return glm::translate(mat4(1), m.at) * glm::mat4_cast(m.turn) * glm::scale(mat4(1), m.scale);
}

// Samples a pose function into node tracks; a node that never leaves its rest gets none, one
// that holds still gets a single key.
ModelClip SampleClip(const Model& model, const std::string& name, float length, bool loop,
                     const std::function<std::vector<NodeMove>(float)>& movesAt) {
    ModelClip clip;
    clip.name = name;
    clip.length = length;
    clip.loop = loop;
    // Nine keys make eight equal steps, 0.1 seconds apart in a 0.8 second clip. A pose function is
    // asked at these moments only; what it does between two of them is not recorded.
    const int keys = 9;
    std::vector<std::vector<NodeMove>> samples;
    std::vector<float> times;
    for (int k = 0; k < keys; ++k) {
        const float t = float(k) / float(keys - 1);
        // Each call must return one entry for every node of the model, since the entries are
        // looked up by node index below.
        samples.push_back(movesAt(t));
        times.push_back(t * length);
    }
    // Allows for rounding in the sines and quaternions; exact comparison would keep tracks for
    // nodes that do not visibly move.
    auto same = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelNode& rest = model.nodes[n];
        for (auto path : {ModelTrack::Path::Translation, ModelTrack::Path::Rotation, ModelTrack::Path::Scale}) {
            std::vector<float> values;
            for (const auto& s : samples) {
                const NodeMove& m = s[n];
                if (path == ModelTrack::Path::Translation) values.insert(values.end(), {m.at.x, m.at.y, m.at.z});
                else if (path == ModelTrack::Path::Scale) values.insert(values.end(), {m.scale.x, m.scale.y, m.scale.z});
                else {
                    // Stored as x, y, z, w, though the constructor takes w first. The rest values
                    // below and the sign test use the same stored order.
                    Quat q = glm::normalize(m.turn);
                    // Keep neighbouring keys on the same side so the blend takes the short way.
                    if (!values.empty()) {
                        const float* prev = &values[values.size() - 4];
                        // A quaternion and its negative are the same turn, but blending between
                        // opposite signs goes the long way round. The negative dot product with
                        // the key before shows that case, and each key is compared with the
                        // already corrected one.
                        if (prev[0] * q.x + prev[1] * q.y + prev[2] * q.z + prev[3] * q.w < 0) q = -q;
                    }
                    values.insert(values.end(), {q.x, q.y, q.z, q.w});
                }
            }
            const size_t width = path == ModelTrack::Path::Rotation ? 4 : 3;
            std::vector<float> restValues;
            if (path == ModelTrack::Path::Translation) restValues = {rest.translation.x, rest.translation.y, rest.translation.z};
            else if (path == ModelTrack::Path::Scale) restValues = {rest.scale.x, rest.scale.y, rest.scale.z};
            else restValues = {rest.rotation.x, rest.rotation.y, rest.rotation.z, rest.rotation.w};
            bool still = true, atRest = true;
            for (size_t k = 0; k < size_t(keys); ++k)
                for (size_t c = 0; c < width; ++c) {
                    still = still && same(values[k * width + c], values[c]);
                    const float v = values[k * width + c];
                    // A rotation may have come out with the opposite sign and still be the rest
                    // turn: (0, 0, 0, -1) counts as equal to (0, 0, 0, 1). For positions and
                    // scales the sign matters, hence the test of the width.
                    atRest = atRest && (same(v, restValues[c]) || (width == 4 && same(-v, restValues[c])));
                }
            // Comes before the test for stillness, because a node resting throughout is also still
            // and would otherwise get a track of two keys.
            if (atRest) continue;
            ModelTrack track;
            track.node = int(n);
            track.path = path;
            if (still) {
                // Two keys, so every channel spans the clip's length.
                track.times = {0, length};
                track.values.assign(values.begin(), values.begin() + long(width));
                track.values.insert(track.values.end(), values.begin(), values.begin() + long(width));
            } else {
                track.times = times;
                // The values are moved out here, which is fine as the last use of them; the next
                // channel starts with a new list.
                track.values = std::move(values);
            }
            clip.tracks.push_back(std::move(track));
        }
    }
    return clip;
}

// ---- the clip tables of the templates that show models ----

struct ClipDef {
    // Also the key that FighterPose and ZombiePose read, so a renamed clip can silently fall into
    // another pose.
    std::string name;
    float length;
    bool loop;
};

// Reads the IDs of the character skins from the title data. Parsing is told not to throw, so a
// missing or broken file gives a value that is not an object and is passed over. When no ID comes
// out at all, the seven default ones are used; rows without a text ID are skipped.
std::vector<std::string> SkinIDs(const std::string& contentDir) {
    std::vector<std::string> ids;
    std::ifstream in(fs::path(contentDir) / "titledata" / "CharacterSkinBaseData.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_object() && doc.contains("listCharacterSkin") && doc["listCharacterSkin"].is_array())
        for (const auto& row : doc["listCharacterSkin"])
            if (row.is_object() && row.contains("ID") && row["ID"].is_string()) ids.push_back(row["ID"].get<std::string>());
    if (ids.empty())
        for (int i = 1; i <= 7; ++i) ids.push_back("CharacterSkin_0" + std::to_string(i));
    return ids;
}

// The fighter's two layers, the menu's idles and the after-match poses of every skin.
std::vector<ClipDef> CharacterClips(const std::string& contentDir) {
    // The list holds 43 clips that do not depend on the skins: this one, ten for each of three
    // weapons, five combo swings each for sword and axe, and two for throwing. Every skin adds
    // two, so seven skins make 57.
    std::vector<ClipDef> c{{"No-Animation", 1, true}};
    for (const char* weapon : {"Gun", "Sword", "Axe"}) {
        const std::string w = weapon;
        for (const char* layer : {"Base-", "Upper-"}) {
            const std::string p = layer + w + "-";
            c.push_back({p + "Idle", 1.0f, true});
            c.push_back({p + "Run", 0.8f, true});
            c.push_back({p + "Attack", w == "Gun" ? 0.3f : 0.5f, false});
            c.push_back({p + "GetHit", 0.5f, false});
            c.push_back({p + "Dead", 1.2f, false});
        }
        // The combo swings exist for blades only, and just in the "Base-" layer.
        if (w != "Gun")
            for (int i = 1; i <= 5; ++i) c.push_back({"Base-" + w + "-Attack-" + std::to_string(i), 0.5f, false});
    }
    c.push_back({"Upper-Idle-ThrowItem", 1.0f, true});
    c.push_back({"Upper-Throw-ThrowItem", 0.7f, false});
    for (const auto& skin : SkinIDs(contentDir)) {
        c.push_back({"Win_" + skin, 2, true});
        c.push_back({"Lose_" + skin, 2, true});
    }
    return c;
}

// A body can be shared by several zombie kinds. A clip listed here under the name of a shared one
// replaces it, as ClipsOf shows.
struct ZombieBody {
    const char* templateName;
    ZombieKind kind;
    std::vector<ClipDef> clips;  // beyond the shared ones
};

const std::vector<ClipDef>& ZombieBaseClips() {
    static const std::vector<ClipDef> clips{{"Spawn", 1.0f, false}, {"Idle", 1.2f, true},     {"Run", 0.8f, true},
                                            {"Walk", 1.0f, true},   {"Die", 1.5f, false},     {"GetHit", 0.5f, false},
                                            {"Attack1", 1.0f, false}};
    return clips;
}

// Built once and kept for the whole run, so BodyOf can hand out pointers into it.
const std::vector<ZombieBody>& ZombieBodies() {
    static const std::vector<ZombieBody> bodies{
        {"ZombieBase", ZombieKind::Base, {}},
        {"ZombieKnife", ZombieKind::Knife, {{"Attack2", 1.2f, false}}},
        {"ZombieBomber", ZombieKind::Bomber, {{"Blowup_Prepair", 2.5f, false}}},
        {"ZombieJumper", ZombieKind::Jumper, {{"Attack2", 1.0f, false}, {"JumpingAttack", 1.5f, false}}},
        {"ZombieFlame", ZombieKind::Flame, {{"Attack1", 1.0f, false}, {"Attack3", 1.6f, false}}},
        {"ZombieArcher", ZombieKind::Archer, {{"Attack1", 1.4f, false}, {"Attack2", 1.0f, false}}},
        {"ZombieRockBoss", ZombieKind::RockBoss, {{"Attack1", 1.4f, false}, {"Attack2", 1.8f, false}, {"Attack3", 1.8f, false}}},
        {"ZombieHealer", ZombieKind::Healer, {{"Attack1", 1.2f, false}, {"Attack2_Healing", 2.0f, false}}},
        {"ZombieNecromancer", ZombieKind::Necromancer, {{"Attack2", 1.4f, false}, {"RaiseMinion", 2.2f, false}}},
        {"ZombieRoller", ZombieKind::Roller, {{"Attack2", 0.6f, false}, {"Attack2_1", 0.8f, true}}},
    };
    return bodies;
}

// Shared clips first, leaving out those the body defines itself, then the body's own. The archer's
// "Attack1" of 1.4 seconds replaces the shared one of 1.0, which leaves 6 shared clips plus 2 own.
// Without the filter the model would hold two clips of one name.
std::vector<ClipDef> ClipsOf(const ZombieBody& body) {
    std::vector<ClipDef> out;
    for (const auto& c : ZombieBaseClips())
        if (std::none_of(body.clips.begin(), body.clips.end(), [&c](const ClipDef& k) { return k.name == c.name; }))
            out.push_back(c);
    out.insert(out.end(), body.clips.begin(), body.clips.end());
    return out;
}

// The kinds of the zombie bundle and the body each is built on.
const std::vector<std::pair<const char*, const char*>>& ZombieKinds() {
    static const std::vector<std::pair<const char*, const char*>> kinds{
        {"Zombie_01", "ZombieBase"},   {"Zombie_02", "ZombieBase"},    {"Zombie_03", "ZombieKnife"},
        {"Zombie_04", "ZombieRoller"}, {"Zombie_05", "ZombieRockBoss"}, {"Zombie_06", "ZombieBase"},
        {"Zombie_07", "ZombieBase"},   {"Zombie_08", "ZombieBomber"},  {"Zombie_09", "ZombieJumper"},
        {"Zombie_10", "ZombieFlame"},  {"Zombie_11", "ZombieBase"},    {"Zombie_12", "ZombieBase"},
        {"Zombie_13", "ZombieArcher"}, {"Zombie_14", "ZombieHealer"},  {"Zombie_15", "ZombieNecromancer"},
    };
    return kinds;
}

// Accepts a kind such as "Zombie_05", which leads to "ZombieRockBoss", or the name of a body
// directly. Anything else gives null, which BuildModel takes to mean that the name is not a
// zombie.
const ZombieBody* BodyOf(const std::string& name) {
    std::string body = name;
    for (const auto& [kind, base] : ZombieKinds())
        if (name == kind) body = base;
    for (const auto& b : ZombieBodies())
        if (body == b.templateName) return &b;
    return nullptr;
}

// ---- the character looks ----

struct Look {
    // Each part becomes a model of its own, named from this and the part:
    // "Mesh_Character_03_Helmet". The six numbers after the parts are palette entries, in the
    // order of the fields.
    const char* mesh;
    std::vector<const char*> parts;
    int skin, shirt, pants, shoes, hair, accent;
};

const std::vector<Look>& Looks() {
    static const std::vector<Look> looks{
        {"Character_01", {"Body", "Head", "Hair"}, SkinLight, Red, Navy, Black, HairBrown, White},
        {"Character_02", {"Body", "Head", "Hair"}, SkinTan, SkyBlue, Khaki, Brown, HairBlond, White},
        {"Character_03", {"Body", "Head", "Helmet", "Backpack"}, SkinTan, Sand, Khaki, DarkBrown, HairBlack, Olive},
        {"Character_04", {"Body", "Head", "Mask"}, SkinLight, Black, DarkGrey, Black, HairBlack, Purple},
        {"Character_05", {"Body", "Head", "Hair", "Scarf"}, SkinDark, Green, Brown, DarkBrown, HairRed, Yellow},
        {"Character_06", {"Body", "Head"}, SkinDark, Orange, Navy, White, HairBlack, Yellow},
        {"Character_07", {"Body", "Head", "Helmet", "Cape"}, SkinLight, Steel, Gunmetal, DarkGrey, HairBlond, DarkRed},
    };
    return looks;
}

const RigSize kHuman{};

// Limbs and torso of a figure on a rig: shirt, trousers, shoes, hands in the skin's colour.
void DressBody(Model& m, const Rig& r, const RigSize& s, int skin, int shirt, int pants, int shoes, float bulk = 1) {
    // Hips first, then the shirt above it; the neck is skin. All of it is measured from the
    // torso's pivot, so other rig sizes change the body with them.
    Box(m.nodes[size_t(r.torso)].mesh, {0, 0.05f, 0}, {s.torsoWidth * 0.92f * bulk, 0.22f, s.torsoDepth * 0.95f * bulk}, pants);
    Box(m.nodes[size_t(r.torso)].mesh, {0, s.neck * 0.55f, 0}, {s.torsoWidth * bulk, s.torsoHeight * 0.8f, s.torsoDepth * bulk}, shirt);
    Cylinder(m.nodes[size_t(r.torso)].mesh, {0, s.neck - 0.04f, 0}, 0.07f, 0.1f, skin);
    for (int arm : {r.armL, r.armR}) {
        auto& mesh = m.nodes[size_t(arm)].mesh;
        // Arms and legs are built downwards from their pivot, so turning the node swings them from
        // the shoulder or hip. The bulk thickens the limbs but leaves hands and shoes alone.
        Box(mesh, {0, -s.armLength * 0.42f, 0}, {0.15f * bulk, s.armLength * 0.85f, 0.16f * bulk}, shirt);
        Box(mesh, {0, -s.armLength, 0}, {0.13f, 0.13f, 0.13f}, skin);
    }
    for (int leg : {r.legL, r.legR}) {
        auto& mesh = m.nodes[size_t(leg)].mesh;
        Box(mesh, {0, -s.hips * 0.48f, 0}, {0.2f * bulk, s.hips * 0.9f, 0.23f * bulk}, pants);
        // The sole is at exactly minus the hip height: the shoe's centre lies 0.05 above that and
        // its height is 0.1. The figure therefore stands on y = 0 for any hip height. The box is
        // set slightly forward as the toes.
        Box(mesh, {0, -s.hips + 0.05f, 0.04f}, {0.22f, 0.1f, 0.32f}, shoes);
    }
}

void Face(ModelMesh& mesh, float size, int skin, int eyes = Black, bool mouth = true) {
    Box(mesh, {0, size * 0.5f, 0}, {size * 0.95f, size, size * 0.9f}, skin);
    // The positions scale with the head, from values set for a head of 0.38. The eyes are centred
    // on the front of the face, so half their depth stands out and the two surfaces do not
    // coincide.
    for (float x : {-0.08f, 0.08f}) Box(mesh, {x * size / 0.38f, size * 0.58f, size * 0.45f}, {0.06f, 0.06f, 0.02f}, eyes);
    if (mouth) Box(mesh, {0, size * 0.3f, size * 0.45f}, {0.12f, 0.03f, 0.02f}, DarkRed);
}

void CharacterPart(Model& m, const Look& look, const std::string& part) {
    // Every part gets the full rig, even when only one node has a mesh. The parts of one character
    // therefore have the same nodes and can play the same clips in step.
    const Rig r = AddRig(m, kHuman);
    const RigSize& s = kHuman;
    auto& head = m.nodes[size_t(r.head)].mesh;
    const float hs = s.headSize;
    if (part == "Body") DressBody(m, r, s, look.skin, look.shirt, look.pants, look.shoes);
    else if (part == "Head") Face(head, hs, look.skin);
    else if (part == "Hair") {
        Box(head, {0, hs * 0.98f, -0.01f}, {hs * 1.02f, 0.1f, hs * 0.96f}, look.hair);
        Box(head, {0, hs * 0.62f, -hs * 0.45f}, {hs * 1.02f, hs * 0.75f, 0.08f}, look.hair);
        for (float x : {-1.f, 1.f}) Box(head, {x * hs * 0.48f, hs * 0.72f, -0.03f}, {0.05f, hs * 0.5f, hs * 0.8f}, look.hair);
    } else if (part == "Helmet") {
        Ball(head, {0, hs * 0.8f, 0}, {hs * 0.62f, hs * 0.5f, hs * 0.62f}, look.accent, {}, 10, 5);
        Box(head, {0, hs * 0.78f, hs * 0.52f}, {hs * 1.0f, 0.05f, 0.12f}, look.accent);
    } else if (part == "Backpack") {
        // The back is towards -Z, since the figure faces +Z.
        Box(m.nodes[size_t(r.torso)].mesh, {0, s.neck * 0.5f, -s.torsoDepth * 0.5f - 0.1f}, {0.38f, 0.45f, 0.2f}, look.accent);
        Box(m.nodes[size_t(r.torso)].mesh, {0, s.neck * 0.72f, -s.torsoDepth * 0.5f - 0.1f}, {0.4f, 0.08f, 0.22f}, DarkBrown);
    } else if (part == "Mask") {
        Box(head, {0, hs * 0.3f, hs * 0.46f}, {hs * 0.9f, hs * 0.4f, 0.05f}, look.accent);
        Box(head, {0, hs * 0.6f, hs * 0.47f}, {hs * 0.9f, 0.08f, 0.04f}, Black);
    } else if (part == "Scarf") {
        Cylinder(m.nodes[size_t(r.torso)].mesh, {0, s.neck - 0.06f, 0}, 0.17f, 0.12f, look.accent);
        Box(m.nodes[size_t(r.torso)].mesh, {0.1f, s.neck - 0.25f, s.torsoDepth * 0.55f}, {0.1f, 0.3f, 0.04f}, look.accent);
    } else if (part == "Cape") {
        Box(m.nodes[size_t(r.torso)].mesh, {0, s.neck * 0.25f, -s.torsoDepth * 0.5f - 0.05f}, {0.55f, 0.95f, 0.04f}, look.accent,
            {{0, 0, 0}, Euler(-8, 0, 0)});
    }
}

// ---- weapons: the pivot is the grip; guns point along +Z, blades along -X ----

// Where the fighter's weapon mount sits (the template's "WeaponRoot").
const Vec3 kMount{0.3f, 1.2f, 0.4f};

// The hand's frame in the figure's space for a pose.
mat4 HandFrame(const Model& rig, const Rig& r, const Pose& p) {
    // Multiplies the chain from the root down to the right arm, in parent-to-child order, then
    // goes one arm's length down to the hand. Holding a gun, the hand comes to about 1.22 high and
    // a little under 0.4 ahead, close to the mount.
    const auto moves = PoseMoves(rig, r, p);
    mat4 m = Matrix(moves[size_t(r.root)]) * Matrix(moves[size_t(r.hips)]) * Matrix(moves[size_t(r.torso)]) *
             Matrix(moves[size_t(r.armR)]);
    return m * glm::translate(mat4(1), Vec3(0, -kHuman.armLength, 0));
}

// Adds the fighter clips to a weapon: its "Weapon" node follows the hand, turned so that in the
// hold pose the gun points ahead and a blade up and ahead.
void WeaponClips(Model& m, Weapon w, const std::string& contentDir) {
    // A bare rig without meshes, needed only to work out where a fighter's hand is. It has the
    // human sizes, so the weapon fits figures built on those.
    Model rigModel;
    const Rig r = AddRig(rigModel, kHuman);
    Pose hold;
    hold.armR.x = HoldAngle(w);
    hold.armR.z = 6;
    const Quat handAtHold = glm::quat_cast(HandFrame(rigModel, r, hold));
    // The wanted direction in the figure's space. A gun already points along +Z and needs no turn.
    // A blade is turned from -X to a direction about 49 degrees above straight ahead; both vectors
    // passed to the rotation must have unit length.
    const Quat held = w == Weapon::Gun ? Quat(1, 0, 0, 0) : glm::rotation(Vec3(-1, 0, 0), glm::normalize(Vec3(0, 0.75f, 0.66f)));
    // The fixed turn between hand and weapon. In the holding pose the hand's turn cancels against
    // its inverse and exactly the wanted direction remains; in other poses the weapon turns with
    // the hand.
    const Quat grip = glm::inverse(handAtHold) * held;
    // The caller must have added this node first, as the index is used below without a check.
    const int weapon = m.FindNode("Weapon");
    for (const auto& def : CharacterClips(contentDir)) {
        const Weapon cw = WeaponOf(def.name);
        // Keeps the clips of this weapon and those without one. The next line then drops the
        // after-match poses, so a gun gets 13 clips and a blade 18, and the skins listed in the
        // content folder make no difference here.
        if (cw != w && cw != Weapon::None) continue;
        if (cw == Weapon::None && !Has(def.name, "No-Animation") && !Has(def.name, "ThrowItem")) continue;
        m.clips.push_back(SampleClip(m, def.name, def.length, def.loop, [&](float t) {
            std::vector<NodeMove> moves(m.nodes.size());
            for (size_t i = 0; i < m.nodes.size(); ++i) moves[i] = {m.nodes[i].translation, m.nodes[i].rotation, m.nodes[i].scale};
            const mat4 hand = HandFrame(rigModel, r, FighterPose(def.name, t));
            // The model hangs on the mount, so the mount's place is taken off to leave the offset
            // within the model.
            Vec3 at = Vec3(hand[3]) - kMount;
            // Rounded to four decimals, which drops the small noise of the matrix products from
            // the stored keys.
            at = Vec3(std::round(at.x * 1e4f) / 1e4f, std::round(at.y * 1e4f) / 1e4f, std::round(at.z * 1e4f) / 1e4f);
            // Reading a turn out of the matrix needs one without scale. That holds because
            // FighterPose leaves the scale at 1.
            moves[size_t(weapon)] = {at, glm::normalize(glm::quat_cast(hand) * grip), {1, 1, 1}};
            return moves;
        }));
    }
}

// The number after the last underscore, read as decimal: "Gun_08" gives 8. Without an underscore
// the search result plus one wraps to 0 and the whole text is read.
int GunNumber(const std::string& id) { return std::atoi(id.c_str() + id.find_last_of('_') + 1); }

void GunModel(Model& m, const std::string& id) {
    const int n = GunNumber(id);
    const int w = AddNode(m, "Weapon", -1);
    // Taken after the node is added and used only while no further node is.
    auto& g = m.nodes[size_t(w)].mesh;
    const int body = n % 3 == 0 ? Gunmetal : (n % 3 == 1 ? DarkGrey : Steel);
    const int trim = (n == 3 || n == 6) ? Wood : (n == 11 ? Teal : (n == 12 ? Olive : Black));
    // Length and heft grow with the number; some guns are special.
    float len = 0.35f + 0.05f * float(n);
    if (n == 4 || n == 8) len += 0.25f;  // the long rifles
    Box(g, {0, 0.02f, len * 0.3f}, {0.08f, 0.12f, len}, body);
    Box(g, {0, -0.1f, 0}, {0.06f, 0.16f, 0.08f}, trim, {{0, 0, 0}, Euler(-15, 0, 0)});
    if (n != 1 && n != 2) Box(g, {0, 0.0f, -0.18f}, {0.07f, 0.1f, 0.22f}, trim);  // stock
    if (n >= 3) Box(g, {0, -0.09f, len * 0.35f}, {0.05f, 0.14f, 0.06f}, Black);  // magazine
    // The body reaches forward to 0.8 of the length and the barrel begins 0.05 before that, so
    // there is no gap at any length. For a length of 0.4 the body ends at 0.32 and the barrel runs
    // from 0.27 to 0.57.
    Cylinder(g, {0, 0, 0}, 0.025f, 0.3f, Black, AlongZ({0, 0.04f, len * 0.8f + 0.1f}));
    if (n == 4 || n == 8) Cylinder(g, {0, 0, 0}, 0.035f, 0.18f, Black, AlongZ({0, 0.12f, len * 0.25f}));  // scope
    if (n == 3 || n == 10) Cylinder(g, {0, 0, 0}, 0.025f, 0.3f, Black, AlongZ({0.05f, 0.04f, len * 0.8f + 0.1f}));  // twin barrel
    if (n == 9) Cylinder(g, {0, 0, 0}, 0.06f, 0.25f, Orange, AlongZ({0, 0.04f, len * 0.8f}), 0.02f);  // fan nozzle
    if (n == 11) Ball(g, {0, 0.04f, len * 0.8f + 0.2f}, Vec3(0.06f), Teal);  // the beam's lens
    if (n == 12) Cylinder(g, {0, 0, 0}, 0.09f, len, Olive, AlongZ({0, 0.1f, len * 0.35f}));  // launcher tube
    WeaponClips(m, Weapon::Gun, "");
}

void BladeModel(Model& m, const std::string& id) {
    const int n = GunNumber(id);
    // Tests the start of the name only. What does not begin with "Axe" is built as a sword.
    const bool axe = id.rfind("Axe", 0) == 0;
    const int w = AddNode(m, "Weapon", -1);
    auto& b = m.nodes[size_t(w)].mesh;
    const int metal = n == 1 ? Steel : (n == 2 ? LightGrey : Gold);
    const int handle = n == 3 ? Purple : (axe ? Wood : DarkBrown);
    // Along -X from the grip: handle, guard, blade or head.
    Cylinder(b, {0, 0, 0}, 0.035f, axe ? 0.9f : 0.25f, handle, AlongMinusX({axe ? -0.3f : -0.02f, 0, 0}));
    if (axe) {
        Box(b, {-0.6f, 0.13f, 0}, {0.22f, 0.28f + 0.04f * float(n), 0.04f}, metal);
        if (n >= 2) Box(b, {-0.6f, -0.11f, 0}, {0.16f, 0.16f, 0.04f}, metal);
        Box(b, {-0.6f, 0.0f, 0}, {0.1f, 0.1f, 0.08f}, DarkGrey);
    } else {
        Box(b, {-0.15f, 0, 0}, {0.05f, 0.26f, 0.06f}, Gold);
        const float len = 0.7f + 0.1f * float(n);
        // The blade starts inside the guard at -0.17 and runs along -X. The first sword is 0.8
        // long and ends at -0.97; its tip below is a four-sided cone from -0.95 to -1.05,
        // overlapping the blade by 0.02.
        Box(b, {-0.17f - len / 2, 0, 0}, {len, 0.09f, 0.025f}, metal);
        Cylinder(b, {0, 0, 0}, 0.045f, 0.1f, metal, AlongMinusX({-0.17f - len - 0.03f, 0, 0}), 0.0f, 4);
        Ball(b, {0.13f, 0, 0}, Vec3(0.045f), Gold);
    }
    WeaponClips(m, axe ? Weapon::Axe : Weapon::Sword, "");
}

// ---- zombies ----

struct ZombieLook {
    int skin, shirt, pants, eyes;
    float scale;
};

ZombieLook LookOf(const std::string& mesh, ZombieKind kind) {
    // The number picks the clothes of the plain walkers: "Mesh_Zombie_07" gives 7, and a name like
    // "Mesh_ZombieBase" gives 0. The limits keep the pointer inside the text and the table index
    // from going negative.
    const int n = std::max(0, std::atoi(mesh.c_str() + std::min(mesh.size(), mesh.find_last_of('_') + 1)));
    switch (kind) {
    case ZombieKind::Knife: return {ZombieSkin, DarkGrey, Navy, Red, 1};
    case ZombieKind::Bomber: return {ZombieSkinPale, Orange, Brown, Yellow, 1.1f};
    case ZombieKind::Jumper: return {ZombieSkinDark, Teal, Black, Red, 0.95f};
    case ZombieKind::Flame: return {ZombieSkinDark, Flame, DarkRed, Yellow, 1};
    case ZombieKind::Archer: return {ZombieSkin, DarkGreen, Brown, Red, 1};
    case ZombieKind::Roller: return {ZombieSkinPale, Grey, DarkGrey, Red, 0.9f};
    case ZombieKind::RockBoss: return {Rock, RockDark, DarkBrown, Orange, 1.35f};
    case ZombieKind::Healer: return {ZombieSkinPale, White, Mint, Lime, 1};
    case ZombieKind::Necromancer: return {ZombieSkinDark, Violet, Purple, Magenta, 1.05f};
    case ZombieKind::Base: break;
    }
    // The plain walkers differ in their clothes.
    static const int shirts[] = {Brown, Blue, Red, Olive, Khaki, Pink, Grey, Teal};
    static const int pants[] = {Navy, DarkBrown, Black, Khaki, Grey, Navy, Brown, DarkGrey};
    // The plain kinds 1, 2, 6, 7, 11 and 12 land on entries 1, 2, 6, 7, 3 and 4, so no two of them
    // wear the same shirt. Odd numbers have the darker skin.
    return {n % 2 ? ZombieSkin : ZombieSkinPale, shirts[n % 8], pants[n % 8], Red, 1};
}

void ZombieModel(Model& m, const ZombieBody& body) {
    // Reads the mesh name out of the model, so that must be set before this is called.
    const ZombieLook look = LookOf(m.mesh, body.kind);
    RigSize s = kHuman;
    // Sizes have to be changed before AddRig, which turns them into node positions. DressBody gets
    // the same sizes, so the body fits its joints.
    if (body.kind == ZombieKind::Jumper) s.hips = 1.0f, s.neck = 0.6f;
    if (body.kind == ZombieKind::Bomber) s.torsoWidth = 0.7f, s.torsoDepth = 0.5f, s.shoulder = 0.4f;
    if (body.kind == ZombieKind::RockBoss) s.torsoWidth = 0.75f, s.torsoDepth = 0.45f, s.shoulder = 0.45f, s.armLength = 0.6f;
    const Rig r = AddRig(m, s);
    m.nodes[size_t(r.root)].scale = Vec3(look.scale);
    DressBody(m, r, s, look.skin, look.shirt, look.pants, DarkBrown, body.kind == ZombieKind::RockBoss ? 1.3f : 1.0f);
    auto& torso = m.nodes[size_t(r.torso)].mesh;
    auto& head = m.nodes[size_t(r.head)].mesh;
    Face(head, s.headSize, look.skin, look.eyes, false);
    // Made here because Face was told to leave out the ordinary mouth.
    Box(head, {0, s.headSize * 0.25f, s.headSize * 0.46f}, {0.16f, 0.05f, 0.02f}, Black);  // the gaping mouth
    switch (body.kind) {
    case ZombieKind::Knife:
        // In the arm's mesh, just below the hand and pointing ahead, so it swings with the arm and
        // needs no track.
        Box(m.nodes[size_t(r.armR)].mesh, {0, -s.armLength - 0.02f, 0.15f}, {0.03f, 0.04f, 0.3f}, Steel);
        break;
    case ZombieKind::Bomber:
        Ball(torso, {0, s.neck * 0.45f, 0.12f}, {0.38f, 0.34f, 0.3f}, look.shirt);
        Ball(torso, {0, s.neck * 0.6f, -s.torsoDepth * 0.5f - 0.15f}, Vec3(0.2f), Black);
        Cylinder(torso, {0, s.neck * 0.6f + 0.25f, -s.torsoDepth * 0.5f - 0.15f}, 0.02f, 0.12f, Yellow);
        break;
    case ZombieKind::Flame:
        Cylinder(torso, {-0.1f, s.neck * 0.5f, -s.torsoDepth * 0.5f - 0.12f}, 0.09f, 0.45f, DarkRed);
        Cylinder(torso, {0.1f, s.neck * 0.5f, -s.torsoDepth * 0.5f - 0.12f}, 0.09f, 0.45f, DarkRed);
        break;
    case ZombieKind::Archer: {
        auto& arm = m.nodes[size_t(r.armL)].mesh;
        Cylinder(arm, {0, 0, 0}, 0.02f, 0.9f, Wood, {{0, -s.armLength, 0.05f}, Euler(0, 0, 0)});
        Box(torso, {0.15f, s.neck * 0.55f, -s.torsoDepth * 0.5f - 0.08f}, {0.12f, 0.45f, 0.12f}, Brown);
        break;
    }
    case ZombieKind::Roller:
        Ball(torso, {0, s.neck * 0.5f, -0.12f}, {0.36f, 0.4f, 0.32f}, Grey);  // the armoured shell
        break;
    case ZombieKind::RockBoss:
        // Few segments and a jitter of 0.2 make lumps of rock; the fists below are done the same
        // way.
        for (float x : {-0.3f, 0.3f}) Ball(torso, {x, s.neck * 0.95f, -0.05f}, Vec3(0.18f), RockDark, {}, 6, 4, 0.2f);
        for (int arm : {r.armL, r.armR}) Ball(m.nodes[size_t(arm)].mesh, {0, -s.armLength, 0}, Vec3(0.17f), Rock, {}, 6, 4, 0.2f);
        break;
    case ZombieKind::Healer:
    case ZombieKind::Necromancer: {
        // A robe to the ground and a staff.
        Cylinder(torso, {0, -0.35f, 0}, 0.36f, 0.75f, look.shirt, {}, 0.26f);
        if (body.kind == ZombieKind::Necromancer) Ball(head, {0, s.headSize * 0.6f, -0.04f}, {0.24f, 0.26f, 0.24f}, look.shirt);
        auto& arm = m.nodes[size_t(r.armR)].mesh;
        Cylinder(arm, {0, 0, 0}, 0.025f, 1.5f, Wood, {{0, -s.armLength, 0.05f}, Euler(0, 0, 0)});
        // Sits at the top of the staff: the staff is 1.5 long around the hand, so its end is 0.75
        // above it and the ball's centre 0.78.
        Ball(arm, {0, -s.armLength + 0.78f, 0.05f}, Vec3(0.09f), body.kind == ZombieKind::Healer ? Lime : Magenta);
        break;
    }
    case ZombieKind::Jumper:
    case ZombieKind::Base: break;
    }
    // The clips come last, since sampling compares the poses with the rest placement of finished
    // nodes.
    for (const auto& def : ClipsOf(body))
        m.clips.push_back(SampleClip(m, def.name, def.length, def.loop,
                                     [&](float t) { return PoseMoves(m, r, ZombiePose(def.name, t, body.kind)); }));
}

// ---- things that fly, lie about or stand on the map ----

void Single(Model& m, const std::function<void(ModelMesh&)>& draw) {
    // For things made of one node without movement. The mesh is handed to the drawing function
    // only after the node exists.
    const int n = AddNode(m, "Main", -1);
    draw(m.nodes[size_t(n)].mesh);
}

void Pickup(Model& m, const std::string& item) {
    int colour = Grey;
    if (Has(item, "Health")) colour = Red;
    else if (Has(item, "Shield")) colour = Blue;
    else if (Has(item, "Energy")) colour = Yellow;
    else if (Has(item, "Magnet")) colour = Purple;
    else if (Has(item, "Bomb")) colour = Black;
    else if (Has(item, "Rocket")) colour = Olive;
    Single(m, [&](ModelMesh& g) {
        Cylinder(g, {0, 0.05f, 0}, 0.55f, 0.1f, LightGrey, {}, -1, 12);  // the glowing plate
        // Centred over the origin in x and z, so the turn of 45 degrees spins it in place. The
        // marks below use the same turn and are 0.6 deep against the crate's 0.55, which lets them
        // stand out 0.025 on two opposite sides.
        Box(g, {0, 0.55f, 0}, {0.55f, 0.55f, 0.55f}, colour, {{0, 0, 0}, Euler(0, 45, 0)});
        if (Has(item, "Health")) {
            Box(g, {0, 0.55f, 0}, {0.12f, 0.36f, 0.6f}, White, {{0, 0, 0}, Euler(0, 45, 0)});
            Box(g, {0, 0.55f, 0}, {0.36f, 0.12f, 0.6f}, White, {{0, 0, 0}, Euler(0, 45, 0)});
        } else {
            Box(g, {0, 0.55f, 0}, {0.2f, 0.2f, 0.6f}, White, {{0, 0, 0}, Euler(0, 45, 0)});
        }
    });
}

void Rocket(ModelMesh& g, float length, int colour) {
    Cylinder(g, {0, 0, 0}, 0.08f, length, colour, AlongZ({0, 0, 0}));
    // The nose is 0.18 long and centred half that beyond the body, so its base sits flush on the
    // body's end.
    Cylinder(g, {0, 0, 0}, 0.08f, 0.18f, Red, AlongZ({0, 0, length / 2 + 0.09f}), 0.0f);
    // Each fin is set 0.1 to the side before the turn, so turning about Z carries it around the
    // body: at 90 degrees it sits on top.
    for (float a : {0.f, 90.f, 180.f, 270.f})
        Box(g, {0.1f, 0, 0}, {0.12f, 0.02f, 0.15f}, DarkGrey, {{0, 0, -length / 2 + 0.06f}, Euler(0, 0, a)});
}

// Takes the full mesh name, prefix included, unlike the other builders. An unknown name is not an
// error here; it ends at the crate.
void PropModel(Model& m, const std::string& name) {
    if (name == "Mesh_Bullet") {
        Single(m, [](ModelMesh& g) { Capsule(g, {0, 0, 0}, 0.06f, 0.3f, Yellow, kAlongZ); });
        // Read by MaterialsJson, which marks the material of this mesh as glowing.
        m.emissive = true;
    } else if (name == "Mesh_Bullet_Gun_12") {
        Single(m, [](ModelMesh& g) { Rocket(g, 0.35f, Olive); });
    } else if (name == "Mesh_Item_Bomb") {
        Single(m, [](ModelMesh& g) {
            Ball(g, {0, 0, 0}, Vec3(0.22f), Black);
            Cylinder(g, {0, 0.25f, 0}, 0.06f, 0.08f, DarkGrey);
            Cylinder(g, {0, 0.33f, 0}, 0.015f, 0.1f, Yellow);
        });
    } else if (name == "Mesh_Item_Rocket") {
        Single(m, [](ModelMesh& g) { Rocket(g, 0.7f, Olive); });
    } else if (name == "Mesh_GoldDrop") {
        // Stands on its edge facing ahead; it lies where it falls.
        Single(m, [](ModelMesh& g) {
            Cylinder(g, {0, 0, 0}, 0.15f, 0.04f, Gold, AlongZ({0, 0, 0}), -1, 14);
            // Thicker than the coin by 0.01, so it rises 0.005 above both faces instead of lying
            // in the same plane.
            Cylinder(g, {0, 0, 0}, 0.09f, 0.05f, Yellow, AlongZ({0, 0, 0}), -1, 14);
        });
    } else if (name == "Mesh_ZombieKnifeProjectile") {
        Single(m, [](ModelMesh& g) {
            Box(g, {0, 0, 0.12f}, {0.03f, 0.06f, 0.3f}, Steel);
            Box(g, {0, 0, -0.08f}, {0.04f, 0.05f, 0.12f}, DarkBrown);
        });
    } else if (name == "Mesh_ZombieArrow") {
        Single(m, [](ModelMesh& g) {
            Cylinder(g, {0, 0, 0}, 0.015f, 0.8f, Wood, kAlongZ);
            Cylinder(g, {0, 0, 0}, 0.04f, 0.1f, Steel, AlongZ({0, 0, 0.45f}), 0.0f, 4);
            for (float a : {0.f, 120.f, 240.f}) Box(g, {0.03f, 0, 0}, {0.05f, 0.005f, 0.12f}, White, {{0, 0, -0.33f}, Euler(0, 0, a)});
        });
    } else if (name == "Mesh_ZombieRock") {
        Single(m, [](ModelMesh& g) { Ball(g, {0, 0, 0}, Vec3(1.1f), Rock, {}, 7, 5, 0.18f); });
    } else if (name == "Mesh_ZombieHealerBullet") {
        Single(m, [](ModelMesh& g) { Ball(g, {0, 0, 0}, Vec3(0.35f), Lime, {}, 8, 5); });
        m.emissive = true;
    } else if (name == "Mesh_ZombieTornado") {
        Single(m, [](ModelMesh& g) {
            for (int i = 0; i < 5; ++i) {
                // Rings of height 0.6 stacked 0.6 apart, so they touch without gaps, from 0.05
                // above the ground up to 3.05. Each ring widens upwards and the next one starts
                // wider still.
                const float y = 0.35f + 0.6f * float(i);
                Cylinder(g, {0, 0, 0}, 0.25f + 0.2f * float(i), 0.6f, i % 2 ? Wind : LightGrey,
                         {{0.08f * float(i % 2), y, 0}, Euler(0, 20.0f * float(i), 0)}, 0.35f + 0.2f * float(i), 8);
            }
        });
    } else if (name == "Mesh_TrainingTarget") {
        // Adds the node itself and not through Single, because the clips below need its index.
        const int n = AddNode(m, "Main", -1);
        auto& g = m.nodes[size_t(n)].mesh;
        Cylinder(g, {0, 0.05f, 0}, 0.35f, 0.1f, DarkBrown);
        Cylinder(g, {0, 0.6f, 0}, 0.05f, 1.0f, Wood);
        Capsule(g, {0, 1.35f, 0}, 0.32f, 0.9f, Sand);
        Ball(g, {0, 1.95f, 0}, Vec3(0.2f), Sand);
        // Each smaller ring lies a little further forward and is a little thicker, so its face is
        // in front of the one before: 0.31, then 0.3175, then 0.325.
        for (int ring = 0; ring < 3; ++ring)
            Cylinder(g, {0, 0, 0}, 0.3f - 0.1f * float(ring), 0.02f + 0.005f * float(ring), ring % 2 ? White : Red,
                     AlongZ({0, 1.4f, 0.3f + 0.005f * float(ring)}), -1, 12);
        // The dummy's own clips: it pops up, and it tips over.
        m.clips.push_back(SampleClip(m, "TrainingTargetAppear", 0.5f, false, [&m, n](float t) {
            std::vector<NodeMove> moves(m.nodes.size(), NodeMove{{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}});
            // Grows past its full height to 1.15 at 70 percent and settles back to 1, about 0.35
            // seconds into the half-second clip.
            const float k = t < 0.7f ? 1.15f * Ease(t / 0.7f) : Lerp(1.15f, 1, (t - 0.7f) / 0.3f);
            // Stretches only the height, and from the ground, since the node's origin is there.
            // The lower limit keeps the scale from reaching zero, which would leave the matrix
            // without an inverse.
            moves[size_t(n)].scale = {1, std::max(0.01f, k), 1};
            return moves;
        }));
        m.clips.push_back(SampleClip(m, "TrainingTargetDead", 0.6f, false, [&m, n](float t) {
            std::vector<NodeMove> moves(m.nodes.size(), NodeMove{{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}});
            moves[size_t(n)].turn = Euler(-85 * Ease(t), 0, 0);
            return moves;
        }));
    } else {
        // Something new: a plain crate until it gets its own look.
        Single(m, [](ModelMesh& g) { Box(g, {0, 0.5f, 0}, {1, 1, 1}, Wood); });
    }
}

// The pickups' models are named with "_Show" added, while Pickup chooses the colour from the bare
// name.
const char* const kPickups[] = {"Item_Bomb", "Item_Energy", "Item_Health", "Item_Magnet", "Item_Rocket", "Item_Shield"};
const char* const kProps[] = {"Mesh_Bullet", "Mesh_Bullet_Gun_12", "Mesh_Item_Bomb", "Mesh_Item_Rocket", "Mesh_GoldDrop",
                              "Mesh_ZombieKnifeProjectile", "Mesh_ZombieArrow", "Mesh_ZombieRock", "Mesh_ZombieHealerBullet",
                              "Mesh_ZombieTornado", "Mesh_TrainingTarget"};

std::vector<std::string> Guns() {
    std::vector<std::string> ids;
    // Two digits with a leading zero, so the sorted order is also the order of the numbers.
    for (int i = 1; i <= 12; ++i) ids.push_back(std::string("Gun_") + (i < 10 ? "0" : "") + std::to_string(i));
    return ids;
}
const char* const kBlades[] = {"Sword_01", "Sword_02", "Sword_03", "Axe_01", "Axe_02", "Axe_03"};

// Removes the prefix only from the very start; a text without it comes back whole.
std::string Strip(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0 ? s.substr(std::string(prefix).size()) : s;
}

}  // namespace

// The first node of that name wins. The caller has to deal with -1 for a name that is not there.
int Model::FindNode(const std::string& n) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == n) return int(i);
    return -1;
}

// Collects the names from the same tables BuildModel searches, 83 in all. The set sorts them and
// drops repeats, so the result keeps one order on every run. The folder plays no part. A name
// added only here would be built as the crate.
std::vector<std::string> ModelNames(const std::string&) {
    std::set<std::string> names;
    for (const auto& look : Looks())
        for (const char* part : look.parts) names.insert(std::string("Mesh_") + look.mesh + "_" + part);
    for (const auto& g : Guns()) names.insert("Mesh_" + g);
    for (const char* b : kBlades) names.insert(std::string("Mesh_") + b);
    for (const auto& b : ZombieBodies()) names.insert(std::string("Mesh_") + b.templateName);
    for (const auto& k : ZombieKinds()) names.insert(std::string("Mesh_") + k.first);
    for (const char* p : kPickups) names.insert(std::string("Mesh_") + p + "_Show");
    for (const char* p : kProps) names.insert(p);
    return {names.begin(), names.end()};
}

// One material per mesh, with "Mat_" in place of "Mesh_", plus one for each character as a whole,
// which has no mesh of its own. That makes 90 names.
std::vector<std::string> ModelMaterialNames(const std::string& contentDir) {
    std::set<std::string> names;
    for (const auto& mesh : ModelNames(contentDir)) names.insert("Mat_" + Strip(mesh, "Mesh_"));
    // The skin table's own material names.
    for (const auto& look : Looks()) names.insert(std::string("Mat_") + look.mesh);
    return {names.begin(), names.end()};
}

// Tries characters, guns, blades, zombies and pickups by exact name in turn, and gives the rest to
// PropModel, so any name yields a model. The content folder matters only for characters, whose
// clips include the after-match poses of each skin.
Model BuildModel(const std::string& meshName, const std::string& contentDir) {
    Model m;
    m.mesh = meshName;
    m.material = "Mat_" + Strip(meshName, "Mesh_");
    const std::string id = Strip(meshName, "Mesh_");
    for (const auto& look : Looks())
        for (const char* part : look.parts)
            if (id == std::string(look.mesh) + "_" + part) {
                CharacterPart(m, look, part);
                // Works because CharacterPart adds the rig to an empty model first, which gives
                // its nodes these indices. A node added ahead of the rig would make the poses move
                // the wrong ones.
                const Rig r{0, 1, 2, 3, 4, 5, 6, 7};
                for (const auto& def : CharacterClips(contentDir))
                    m.clips.push_back(SampleClip(m, def.name, def.length, def.loop,
                                                 [&](float t) { return PoseMoves(m, r, FighterPose(def.name, t)); }));
                return m;
            }
    const auto guns = Guns();
    if (std::count(guns.begin(), guns.end(), id)) {
        GunModel(m, id);
        return m;
    }
    for (const char* b : kBlades)
        if (id == b) {
            BladeModel(m, id);
            return m;
        }
    if (const ZombieBody* body = BodyOf(id)) {
        ZombieModel(m, *body);
        return m;
    }
    for (const char* p : kPickups)
        if (id == std::string(p) + "_Show") {
            Pickup(m, p);
            return m;
        }
    PropModel(m, meshName);
    return m;
}

std::string MaterialsJson(const std::string& contentDir) {
    std::set<std::string> glowing;
    for (const auto& mesh : ModelNames(contentDir))
        if (BuildModel(mesh, contentDir).emissive) glowing.insert("Mat_" + Strip(mesh, "Mesh_"));
    // One material a line; the colours are in the palette, the material's colour multiplies it.
    std::string out = "{\n";
    const auto names = ModelMaterialNames(contentDir);
    for (size_t i = 0; i < names.size(); ++i) {
        // The ordered kind keeps the fields as they are set here, while the plain one would sort
        // them by name.
        nlohmann::ordered_json m;
        m["color"] = {1, 1, 1, 1};
        m["texture"] = kPaletteFile;
        if (glowing.count(names[i])) m["emissive"] = true;
        // The outer object is put together by hand to get one line per material. The last line
        // goes without a comma, which JSON does not allow there, and the names are dumped as JSON
        // so that they are quoted properly.
        out += "  " + nlohmann::json(names[i]).dump() + ": " + m.dump() + (i + 1 < names.size() ? ",\n" : "\n");
    }
    return out + "}\n";
}

Picture PaletteTexture() {
    Picture p;
    p.width = kCell * kPerRow;
    p.height = kCell * kPaletteRows;
    // Filled with 255, so alpha is already opaque and the loop writes only three channels. The two
    // cells left over after 46 colours stay white.
    p.rgba.assign(size_t(p.width) * size_t(p.height) * 4, 255);
    for (int c = 0; c < kColours; ++c)
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // The same column and row as in Uv, with row 0 first in memory. Teal, entry 20,
                // starts at pixel (32, 8), which is byte (8 * 128 + 32) * 4 = 4224. A change of
                // layout has to be made in both places.
                const size_t at = (size_t((c / kPerRow) * kCell + y) * size_t(p.width) + size_t((c % kPerRow) * kCell + x)) * 4;
                for (int k = 0; k < 3; ++k) p.rgba[at + size_t(k)] = kRgb[c][k];
            }
    return p;
}

std::string ModelFile(const std::string& meshName) { return "models/" + meshName + ".glb"; }

}  // namespace art
