/*
 * Turns glTF binaries into posable models and keeps them, with their materials and textures, under
 * the names they were asked by. A lookup that misses the map opens the file and hands its bytes to
 * Load, which checks and unpacks vertex data, uploads it, flattens the node tree and converts the
 * clips. Posing works on plain data afterwards: rest pose, then one or two clips, then parent
 * matrices multiplied down the node list. Failed lookups are stored as null like successes, so
 * nothing is read twice. Meshes and textures belong to the cache, which gives them back to the
 * renderer when it is destroyed.
 */
#include "app/frontend/ModelCache.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app/frontend/PngImage.h"
#include "engine/Resources.h"

namespace frontend {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using engine::Vec4;

namespace {

// The floats of an accessor, `comps` a element, whatever its stored type (normalised integers
// as glTF defines them).
bool ReadFloats(const tinygltf::Model& m, int accessor, int comps, std::vector<float>& out) {
    // The chain is accessor, buffer view, buffer, and each index is checked before it is followed.
    // An absent link is -1 in tinygltf, so an optional accessor that was not given ends here too.
    if (accessor < 0 || size_t(accessor) >= m.accessors.size()) return false;
    const tinygltf::Accessor& a = m.accessors[size_t(accessor)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) return false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) return false;
    const auto& data = m.buffers[size_t(v.buffer)].data;
    // An element may have more components than asked for: a VEC4 read with `comps` 3 gives its
    // first three, and the stride still steps over the fourth.
    const int have = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (have < comps || size <= 0) return false;
    // A stride of 0 means tightly packed, so the element's own size is the step: 3 floats of 4
    // bytes make 12. A given stride is larger when positions and normals are interleaved.
    const size_t stride = v.byteStride ? v.byteStride : size_t(have * size);
    const size_t start = v.byteOffset + a.byteOffset;
    // Must come before the next test, where `a.count - 1` would wrap round to a huge number.
    if (a.count == 0) return true;
    // The last element need not be followed by a whole stride, so its end is what counts: start
    // 12, stride 32, 3 elements of 12 bytes reach 12 + 64 + 12 = 88.
    if (start + stride * (a.count - 1) + size_t(comps * size) > data.size()) return false;
    out.resize(a.count * size_t(comps));
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * size;
            float f = 0;
            switch (a.componentType) {
            // Copied byte by byte because the address inside the buffer need not be aligned for a
            // float.
            case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
            // Normalised bytes map 0..255 to 0..1, so 51 becomes 0.2; without the flag the number
            // is kept as it is.
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? float(*q) / 255.0f : float(*q); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, q, 2);
                f = a.normalized ? float(s) / 65535.0f : float(s);
                break;
            }
            // Signed and 32-bit integer components are refused, not converted.
            default: return false;
            }
            out[i * size_t(comps) + size_t(c)] = f;
        }
    }
    return true;
}

// Gives the triangle corners as 32-bit indices, each below `vertices`. A primitive without an
// index accessor gets 0, 1, 2 and so on, so Load and the renderer deal with indexed triangles in
// both cases.
bool ReadIndices(const tinygltf::Model& m, int accessor, size_t vertices, std::vector<uint32_t>& out) {
    if (accessor < 0) {
        out.resize(vertices);
        for (size_t i = 0; i < vertices; ++i) out[i] = uint32_t(i);
        return true;
    }
    if (size_t(accessor) >= m.accessors.size()) return false;
    const tinygltf::Accessor& a = m.accessors[size_t(accessor)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) return false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) return false;
    const auto& data = m.buffers[size_t(v.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    const size_t stride = v.byteStride ? v.byteStride : size_t(size);
    const size_t start = v.byteOffset + a.byteOffset;
    // Same end-of-data test as in ReadFloats. Here `a.count &&` guards the subtraction, and an
    // accessor of no elements passes, giving an empty list.
    if (size <= 0 || (a.count && start + stride * (a.count - 1) + size_t(size) > data.size())) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        uint32_t idx = 0;
        // Widens 1, 2 and 4 byte indices to one type; the width alone decides how they are read.
        if (size == 1) idx = *p;
        else if (size == 2) { uint16_t s; std::memcpy(&s, p, 2); idx = s; }
        else std::memcpy(&idx, p, 4);
        if (idx >= vertices) return false;  // a broken file must not read past its vertices
        out[i] = idx;
    }
    return true;
}

// Reads right to left: scale, then turn, then move. With scale 2 and a translation of 5 along x,
// the point x = 1 lands on 7, not on 12.
Mat4 Compose(const Vec3& t, const Quat& r, const Vec3& s) {
    return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}

}  // namespace

namespace {

// Samples `a` at `normalizedTime` into the nodes' parts, for the nodes `only` allows (all when empty).
void Sample(const Model::Animation& a, float normalizedTime, bool loop, size_t nodeCount, std::vector<Vec3>& t,
            std::vector<Quat>& r, std::vector<Vec3>& s, const std::vector<bool>& only) {
    // A clip of no length writes nothing, so the rest pose or the layer below stays as it was.
    if (a.duration <= 0) return;
    // A NaN or infinite time would pass through floor and the key search as nonsense; it counts as
    // the clip's start.
    float n = std::isfinite(normalizedTime) ? normalizedTime : 0;
    // Looping keeps the fraction: 2.25 becomes 0.25, -0.25 becomes 0.75 and exactly 1 becomes 0. A
    // clip that does not loop stops at 1, so it holds its last frame.
    n = loop ? n - std::floor(n) : std::clamp(n, 0.0f, 1.0f);
    const float time = n * a.duration;
    for (const Model::Channel& c : a.channels) {
        if (c.times.empty() || c.node < 0 || size_t(c.node) >= nodeCount) continue;
        if (!only.empty() && !only[size_t(c.node)]) continue;
        // The index of the first key later than `time`, which relies on ascending times. With keys
        // at 0, 0.5 and 1, a time of 0.5 gives k = 2, so keys 1 and 2 are blended with weight 0
        // for the later one.
        size_t k = size_t(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin());
        Vec4 v;
        // Before its first key a channel holds the first value, and after its last key the last
        // one.
        if (k == 0) v = c.values.front();
        else if (k >= c.times.size()) v = c.values.back();
        else {
            const float span = c.times[k] - c.times[k - 1];
            // The share of the later key: keys at 0.5 and 1 and a time of 0.75 give 0.5. Step
            // channels keep the earlier key, and two keys at the same time would otherwise divide
            // by zero.
            const float f = c.step || span <= 0 ? 0.0f : (time - c.times[k - 1]) / span;
            if (c.path == Model::Channel::Path::Rotation) {
                // Values are stored x, y, z, w as in glTF, while the quaternion's constructor
                // takes w first; the result is put back in storage order below.
                const Quat a0(c.values[k - 1].w, c.values[k - 1].x, c.values[k - 1].y, c.values[k - 1].z);
                const Quat a1(c.values[k].w, c.values[k].x, c.values[k].y, c.values[k].z);
                const Quat q = glm::slerp(a0, a1, f);
                v = Vec4(q.x, q.y, q.z, q.w);
            } else {
                v = c.values[k - 1] + (c.values[k] - c.values[k - 1]) * f;
            }
        }
        const size_t i = size_t(c.node);
        // A channel replaces one part of its node, so the parts without a channel keep what the
        // rest pose or the earlier layer gave them.
        if (c.path == Model::Channel::Path::Translation) t[i] = Vec3(v);
        else if (c.path == Model::Channel::Path::Scale) s[i] = Vec3(v);
        else r[i] = glm::normalize(Quat(v.w, v.x, v.y, v.z));
    }
}

}  // namespace

// Works in local parts first and turns them into matrices last, so the two layers can overwrite
// single translations, rotations or scales. `out` is resized to the node count and filled anew.
void Model::Pose(const std::string& clip, float normalizedTime, bool loop, std::vector<Mat4>& out, const PoseLayer* upper) const {
    std::vector<Vec3> t(nodes.size()), s(nodes.size());
    std::vector<Quat> r(nodes.size());
    // Starting from the rest pose keeps nodes that no channel moves in their place.
    for (size_t i = 0; i < nodes.size(); ++i) t[i] = nodes[i].t, r[i] = nodes[i].r, s[i] = nodes[i].s;
    auto it = animations.find(clip);
    if (it == animations.end()) it = animations.find("Idle");
    if (it != animations.end()) Sample(it->second, normalizedTime, loop, nodes.size(), t, r, s, {});
    if (upper)
        if (auto up = animations.find(upper->clip); up != animations.end()) {
            // The upper layer moves the body from the torso up (attacks while running, throws);
            // a model without a torso (a weapon in the hand) follows it whole.
            std::vector<bool> only(nodes.size(), false);
            bool torso = false;
            for (size_t i = 0; i < nodes.size(); ++i) {
                const bool here = nodes[i].name == "Torso";
                torso = torso || here;
                // One pass is enough because a parent comes before its children, so its flag is
                // settled: with Torso, Arm and Hand in a chain, each takes true from the one
                // before.
                only[i] = here || (nodes[i].parent >= 0 && only[size_t(nodes[i].parent)]);
            }
            if (!torso) only.assign(nodes.size(), true);
            // Sampled second, so it wins wherever both clips move the same part of a node.
            Sample(up->second, upper->normalizedTime, upper->loop, nodes.size(), t, r, s, only);
        }
    out.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Mat4 local = Compose(t[i], r[i], s[i]);
        // The same order makes the parent's matrix ready here. A parent raised by 1 and a child
        // with a local height of 0.5 put the child at 1.5.
        out[i] = nodes[i].parent >= 0 ? out[size_t(nodes[i].parent)] * local : local;
    }
}

// Reads nothing yet: models, materials and textures load when first asked for. The renderer is
// held by reference and must outlive the cache, whose destructor still calls it.
ModelCache::ModelCache(GlRenderer& g, std::string modelsDir) : gl(g), dir(std::move(modelsDir)) {}

// Models that failed to load are null entries and are passed over. ModelMaterial merely borrows
// its texture pointer, so textures are destroyed through the two lists that own them and not
// through the materials.
ModelCache::~ModelCache() {
    for (auto& [name, m] : models)
        if (m)
            for (auto& p : m->primitives) gl.Release(p.mesh);
    for (GlTexture* t : ownTextures) gl.DestroyTexture(t);
    for (auto& [file, t] : textures) gl.DestroyTexture(t);
}

// The pointer stays valid as long as the cache does: entries are not erased, and the map holds
// each model through its own allocation.
const Model* ModelCache::Find(const std::string& meshName) {
    auto it = models.find(meshName);
    if (it != models.end()) return it->second.get();
    std::unique_ptr<Model> model;
    // Mesh names come from templates and saved records: only plain names inside the folder.
    if (!meshName.empty() && engine::Resources::IsSafeRelativePath(meshName + ".glb") &&
        meshName.find('/') == std::string::npos) {
        const std::filesystem::path file = std::filesystem::path(dir) / (meshName + ".glb");
        // Without the binary flag some platforms would translate line-end bytes and spoil the
        // data.
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string error;
            model = Load(bytes, error);
            if (!model) warnings.push_back("model " + file.string() + ": " + error);
        } else {
            warnings.push_back("no model for mesh " + meshName + " (" + file.string() + ")");
        }
    }
    // Stores the null of a failed attempt as well; the next call finds it and does not touch the
    // disk or add another warning.
    return (models[meshName] = std::move(model)).get();
}

// The order of the steps matters: nodes copy primitive indices, so meshes come first; channels
// need the new node numbers, so clips follow the nodes; the radius poses the finished model.
std::unique_ptr<Model> ModelCache::Load(const std::vector<unsigned char>& glb, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string warn;
    if (glb.empty() || !loader.LoadBinaryFromMemory(&m, &error, &warn, glb.data(), unsigned(glb.size()))) {
        if (error.empty()) error = "not a glTF binary";
        return nullptr;
    }
    auto out = std::make_unique<Model>();
    // Primitives in mesh order; each mesh's first primitive index, for the nodes.
    std::vector<std::vector<int>> meshPrims(m.meshes.size());
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
        for (const tinygltf::Primitive& p : m.meshes[mi].primitives) {
            // A mode of -1 means the file gave none, and glTF then means triangles. Strips, lines
            // and points are left out and take no primitive index.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) continue;
            std::vector<float> xyz, normals, uvs;
            // Without positions there is nothing to draw, so the whole load fails. Normals and
            // texture coordinates are optional; the size tests further down decide whether they
            // are used.
            if (!ReadFloats(m, pos->second, 3, xyz)) {
                error = "unreadable positions";
                return nullptr;
            }
            const size_t n = xyz.size() / 3;
            if (auto a = p.attributes.find("NORMAL"); a != p.attributes.end()) ReadFloats(m, a->second, 3, normals);
            if (auto a = p.attributes.find("TEXCOORD_0"); a != p.attributes.end()) ReadFloats(m, a->second, 2, uvs);
            std::vector<uint32_t> idx;
            // Checks the indices against the vertex count, which the face loop below relies on
            // when it looks up corners.
            if (!ReadIndices(m, p.indices, n, idx)) {
                error = "unreadable indices";
                return nullptr;
            }
            if (normals.size() != n * 3) {
                // Flat normals from the faces.
                normals.assign(n * 3, 0.0f);
                // Leftover indices that do not make a whole triangle are ignored.
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    const Vec3 a(xyz[idx[i] * 3], xyz[idx[i] * 3 + 1], xyz[idx[i] * 3 + 2]);
                    const Vec3 b(xyz[idx[i + 1] * 3], xyz[idx[i + 1] * 3 + 1], xyz[idx[i + 1] * 3 + 2]);
                    const Vec3 c(xyz[idx[i + 2] * 3], xyz[idx[i + 2] * 3 + 1], xyz[idx[i + 2] * 3 + 2]);
                    // The cross product's length is twice the triangle's area, so at a shared
                    // vertex the larger faces weigh more in the sum. Corners (0,0,0), (1,0,0) and
                    // (0,1,0) give (0,0,1).
                    const Vec3 f = glm::cross(b - a, c - a);
                    for (int k = 0; k < 3; ++k)
                        for (int d = 0; d < 3; ++d) normals[idx[i + size_t(k)] * 3 + size_t(d)] += f[d];
                }
            }
            std::vector<Vertex3D> verts(n);
            for (size_t i = 0; i < n; ++i) {
                // Texture coordinates count if there is a pair for each vertex; otherwise they are
                // all 0.
                verts[i] = Vertex3D{xyz[i * 3], xyz[i * 3 + 1], xyz[i * 3 + 2], normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2],
                                    uvs.size() == n * 2 ? uvs[i * 2] : 0.0f, uvs.size() == n * 2 ? uvs[i * 2 + 1] : 0.0f};
            }
            Model::Primitive prim;
            prim.mesh = gl.Upload(verts, idx);
            if (p.material >= 0 && size_t(p.material) < m.materials.size()) {
                const auto& pbr = m.materials[size_t(p.material)].pbrMetallicRoughness;
                ModelMaterial own;
                if (pbr.baseColorFactor.size() == 4)
                    own.colour = engine::Color(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                               float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
                const int tex = pbr.baseColorTexture.index;
                if (tex >= 0 && size_t(tex) < m.textures.size()) {
                    const int src = m.textures[size_t(tex)].source;
                    if (src >= 0 && size_t(src) < m.images.size()) {
                        const tinygltf::Image& im = m.images[size_t(src)];
                        // Takes 8-bit RGBA whose bytes match its size, for instance 2 x 2 pixels
                        // in 16 bytes; with other pictures the material keeps its colour alone.
                        if (im.component == 4 && im.bits == 8 && im.image.size() == size_t(im.width) * size_t(im.height) * 4) {
                            own.texture = gl.CreateTexture(im.width, im.height, im.image.data(), true);
                            // The material is copied around with a bare pointer, so this list is
                            // what remembers the texture for the destructor.
                            if (own.texture) ownTextures.push_back(own.texture);
                        }
                    }
                }
                prim.own = own;
            }
            // The size before the push is the index the primitive is about to get. Two primitives
            // in mesh 0 and one in mesh 1 give {0, 1} and {2}.
            meshPrims[mi].push_back(int(out->primitives.size()));
            out->primitives.push_back(std::move(prim));
        }
    }
    // Nodes of the default scene, parents first.
    std::vector<int> order, parentOf;
    // Maps a node's number in the file to its place in `out`. -1 means not placed yet, which also
    // marks visited nodes during the walk and unreachable ones for the channels.
    std::vector<int> index(m.nodes.size(), -1);
    std::vector<int> roots;
    // A file that names no default scene shows its first one; with no scene at all, the nodes
    // themselves serve as roots.
    const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (size_t(sceneIndex) < m.scenes.size()) roots = m.scenes[size_t(sceneIndex)].nodes;
    else
        for (size_t i = 0; i < m.nodes.size(); ++i) roots.push_back(int(i));
    std::vector<std::pair<int, int>> stack;  // node, parent in `out`
    // Pushed in reverse so that the stack hands them out in file order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
    while (!stack.empty()) {
        auto [ni, parent] = stack.back();
        stack.pop_back();
        if (ni < 0 || size_t(ni) >= m.nodes.size() || index[size_t(ni)] >= 0) continue;  // no cycles
        const tinygltf::Node& src = m.nodes[size_t(ni)];
        Model::Node node;
        node.name = src.name;
        node.parent = parent;
        // A node gives either a matrix or separate parts. The matrix is split up because clips
        // replace translation, rotation and scale one by one.
        if (src.matrix.size() == 16) {
            Mat4 mat;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) mat[c][r] = float(src.matrix[size_t(c * 4 + r)]);
            node.t = Vec3(mat[3]);
            // For a matrix made of a turn and a positive scale, each column is an axis times its
            // scale: (0, 2, 0) has length 2 and leaves the direction (0, 1, 0) for the rotation.
            node.s = Vec3(glm::length(Vec3(mat[0])), glm::length(Vec3(mat[1])), glm::length(Vec3(mat[2])));
            const glm::mat3 rot(Vec3(mat[0]) / node.s.x, Vec3(mat[1]) / node.s.y, Vec3(mat[2]) / node.s.z);
            node.r = glm::quat_cast(rot);
        } else {
            if (src.translation.size() == 3) node.t = Vec3(float(src.translation[0]), float(src.translation[1]), float(src.translation[2]));
            if (src.rotation.size() == 4)
                node.r = Quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]), float(src.rotation[2]));
            if (src.scale.size() == 3) node.s = Vec3(float(src.scale[0]), float(src.scale[1]), float(src.scale[2]));
        }
        // Nodes that use the same mesh share its primitives, so the mesh is on the GPU once and
        // drawn at several places.
        if (src.mesh >= 0 && size_t(src.mesh) < meshPrims.size()) node.primitives = meshPrims[size_t(src.mesh)];
        index[size_t(ni)] = int(out->nodes.size());
        out->nodes.push_back(std::move(node));
        const int me = index[size_t(ni)];
        // The parent is already in `out`, which is what keeps parents before children; the reverse
        // push keeps siblings in file order.
        for (auto c = src.children.rbegin(); c != src.children.rend(); ++c) stack.emplace_back(*c, me);
    }
    for (const tinygltf::Animation& a : m.animations) {
        Model::Animation anim;
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            // Skips channels for nodes outside the chosen scene; the clip keeps its other
            // channels.
            if (ch.target_node < 0 || size_t(ch.target_node) >= index.size() || index[size_t(ch.target_node)] < 0) continue;
            if (ch.sampler < 0 || size_t(ch.sampler) >= a.samplers.size()) continue;
            const tinygltf::AnimationSampler& s = a.samplers[size_t(ch.sampler)];
            Model::Channel c;
            c.node = index[size_t(ch.target_node)];
            int comps = 3;
            // Other targets, such as morph weights, have no place in a Channel and are dropped.
            if (ch.target_path == "translation") c.path = Model::Channel::Path::Translation;
            else if (ch.target_path == "rotation") c.path = Model::Channel::Path::Rotation, comps = 4;
            else if (ch.target_path == "scale") c.path = Model::Channel::Path::Scale;
            else continue;
            c.step = s.interpolation == "STEP";
            std::vector<float> values;
            if (!ReadFloats(m, s.input, 1, c.times) || !ReadFloats(m, s.output, comps, values)) continue;
            // Cubic splines keep their in- and out-tangents around each value: the values alone.
            const size_t per = s.interpolation == "CUBICSPLINE" ? 3 : 1;
            // One value per key, or three for cubic splines: 4 rotation keys need 4 x 4 x 3 = 48
            // floats. Past this test the copy below stays inside `values`, and `times` and
            // `values` have equal length, as Sample expects.
            if (values.size() != c.times.size() * size_t(comps) * per || c.times.empty()) continue;
            for (size_t i = 0; i < c.times.size(); ++i) {
                // A cubic key is in-tangent, value, out-tangent, so key 2 has its value at element
                // 7, which is float 28 for a rotation.
                const float* v = values.data() + (i * per + (per == 3 ? 1 : 0)) * size_t(comps);
                c.values.push_back(comps == 4 ? Vec4(v[0], v[1], v[2], v[3]) : Vec4(v[0], v[1], v[2], 0));
            }
            // The clip lasts as long as its longest channel; shorter ones hold their last value
            // until then.
            anim.duration = std::max(anim.duration, c.times.back());
            anim.channels.push_back(std::move(c));
        }
        // When two clips have the same name, the later one replaces the earlier.
        out->animations[a.name] = std::move(anim);
    }
    // The rest pose's reach on the ground, for a shadow of its size.
    std::vector<Mat4> pose;
    out->Pose("", 0, false, pose);
    float reach = 0;
    for (size_t i = 0; i < out->nodes.size(); ++i)
        if (!out->nodes[i].primitives.empty()) {
            // Column 3 is where the node's origin lands in model space; nodes that draw nothing do
            // not count.
            const Vec3 p(pose[i][3]);
            // Height is left out, and 0.25 is added around the origin: (0.3, 1, 0.4) gives 0.5 +
            // 0.25 = 0.75.
            reach = std::max(reach, std::sqrt(p.x * p.x + p.z * p.z) + 0.25f);
        }
    // Keeps the shadow between a small spot and a large one; a model without drawn nodes gets 0.3.
    out->radius = std::clamp(reach, 0.3f, 1.5f);
    return out;
}

void ModelCache::LoadMaterials() {
    // Set before the file is opened, so a missing or broken one is not tried again with each
    // lookup.
    materialsRead = true;
    const std::filesystem::path file = std::filesystem::path(dir) / "materials.json";
    std::ifstream in(file);
    if (!in) return;
    // With exceptions switched off, broken text gives a discarded value, which is not an object
    // and ends in the warning below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        warnings.push_back("materials " + file.string() + ": not a JSON object");
        return;
    }
    for (auto& [name, v] : j.items()) {
        if (!v.is_object()) continue;
        ModelMaterial mat;
        if (auto c = v.find("color"); c != v.end() && c->is_array() && c->size() >= 3) {
            // A channel that is missing or not a number takes the default 1, so [1, 0.5, 0] gets
            // full alpha.
            auto f = [&](size_t i, float d) { return i < c->size() && (*c)[i].is_number() ? (*c)[i].get<float>() : d; };
            mat.colour = engine::Color(f(0, 1), f(1, 1), f(2, 1), f(3, 1));
        }
        // A texture that fails to load comes back null with its own warning, and the material
        // keeps its colour.
        if (auto t = v.find("texture"); t != v.end() && t->is_string()) mat.texture = Texture(t->get<std::string>());
        if (auto e = v.find("emissive"); e != v.end() && e->is_boolean()) mat.emissive = e->get<bool>();
        materials[name] = mat;
    }
}

// The first call reads the file. Afterwards the map no longer changes, so the pointer lasts as
// long as the cache.
const ModelMaterial* ModelCache::Material(const std::string& name) {
    if (!materialsRead) LoadMaterials();
    auto it = materials.find(name);
    return it == materials.end() ? nullptr : &it->second;
}

// Materials that name the same file share one texture, since the path is the key.
GlTexture* ModelCache::Texture(const std::string& relative) {
    if (auto it = textures.find(relative); it != textures.end()) return it->second;
    GlTexture* t = nullptr;
    // Tested before the join, because joining an absolute path would drop `dir` altogether.
    if (engine::Resources::IsSafeRelativePath(relative)) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        const std::string file = (std::filesystem::path(dir) / relative).string();
        if (ReadPng(file, w, h, rgba, error)) t = gl.CreateTexture(w, h, rgba.data(), true);
        else warnings.push_back("material texture " + file + ": " + error);
    } else {
        warnings.push_back("material texture " + relative + ": not a path inside the models folder");
    }
    // A failure is stored as null, so its warning appears once.
    textures[relative] = t;
    return t;
}

}  // namespace frontend
