// Writes a generated model as a glTF 2.0 binary through tinygltf: one buffer, a node a part, the
// palette embedded as the material's base colour texture, and the clips as node channels.
#include <cstring>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include <tiny_gltf.h>

#include "engine/device/Device.h"
#include "tools/art/ModelArt.h"

namespace art {

namespace {

// Appends raw bytes to one glTF buffer and hands back the index of the view or accessor that
// describes them, so the caller wires up images, meshes and animations by number. Views refer to
// buffer 0, which the constructor adds; EncodeGlb therefore makes the Writer before it stores
// anything and adds no other buffer.
class Writer {
public:
    explicit Writer(tinygltf::Model& g) : g(g) { g.buffers.emplace_back(); }

    // A view of `bytes` in the buffer, kept on four-byte steps.
    int View(const void* bytes, size_t size, int target) {
        // Padding comes before the offset is taken, so a view starts on a multiple of four and its
        // length leaves the padding out. With three 16-bit indices (6 bytes) at offset 0, the next
        // call adds two zeros and starts at 8.
        auto& data = g.buffers[0].data;
        while (data.size() % 4) data.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = data.size();
        v.byteLength = size;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), p, p + size);
        g.bufferViews.push_back(v);
        return int(g.bufferViews.size()) - 1;
    }

    // A float accessor; identical data (clips sharing keys) shares one accessor.
    int Floats(const std::vector<float>& values, int width, bool bounds = false, int target = 0) {
        // The key is the exact bytes plus the width digit. Without the digit, twelve equal floats
        // read as four vec3 keys or three vec4 keys would wrongly share one accessor.
        std::string key(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
        key += char('0' + width);
        // Only plain clip data is shared. Vertex data passes a buffer target, so it skips both the
        // lookup here and the store below and gets an accessor of its own.
        if (!bounds && target == 0)
            if (auto it = shared.find(key); it != shared.end()) return it->second;
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.count = values.size() / size_t(width);
        a.type = width == 1 ? TINYGLTF_TYPE_SCALAR : (width == 2 ? TINYGLTF_TYPE_VEC2 : (width == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4));
        // glTF demands min and max on POSITION and on animation times. Positions ask for them
        // through `bounds`, while times are the width 1 case and get them unasked, which keeps
        // them shareable.
        if (bounds || width == 1) {
            a.minValues.assign(size_t(width), 1e30);
            a.maxValues.assign(size_t(width), -1e30);
            for (size_t i = 0; i < values.size(); ++i) {
                // Values are interleaved, so the remainder picks the component: at width 3, value
                // 7 is the y of the third vertex.
                const size_t c = i % size_t(width);
                a.minValues[c] = std::min(a.minValues[c], double(values[i]));
                a.maxValues[c] = std::max(a.maxValues[c], double(values[i]));
            }
        }
        g.accessors.push_back(a);
        const int index = int(g.accessors.size()) - 1;
        if (!bounds && target == 0) shared[key] = index;
        return index;
    }

    int Indices(const std::vector<uint16_t>& values) {
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.count = values.size();
        a.type = TINYGLTF_TYPE_SCALAR;
        g.accessors.push_back(a);
        return int(g.accessors.size()) - 1;
    }

private:
    // Held by reference, so the glTF model must outlive the Writer.
    tinygltf::Model& g;
    // Accessor index by key bytes, for animation times and values.
    std::map<std::string, int> shared;
};

}  // namespace

std::string EncodeGlb(const Model& model) {
    tinygltf::Model g;
    g.asset.version = "2.0";
    g.asset.generator = kGenerator;
    Writer w(g);

    // The palette, embedded, so the file shows its colours on its own too.
    const Picture palette = PaletteTexture();
    const std::string png = engine::EncodePng(palette.width, palette.height, 4,
                                              {reinterpret_cast<const char*>(palette.rgba.data()), palette.rgba.size()});
    tinygltf::Image image;
    image.name = "palette";
    image.mimeType = "image/png";
    // Target 0 leaves the view without a vertex or index role, as glTF wants for image data.
    image.bufferView = w.View(png.data(), png.size(), 0);
    g.images.push_back(image);
    tinygltf::Sampler sampler;
    // Nearest filtering without mipmaps keeps neighbouring swatches from bleeding into each other.
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    g.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = 0;
    texture.sampler = 0;
    g.textures.push_back(texture);
    tinygltf::Material material;
    material.name = model.material;
    material.pbrMetallicRoughness.baseColorTexture.index = 0;
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.9;
    // A glowing model emits the palette colours themselves, as the emissive factor multiplies the
    // same texture.
    if (model.emissive) material.emissiveFactor = {1, 1, 1}, material.emissiveTexture.index = 0;
    g.materials.push_back(material);

    tinygltf::Scene scene;
    scene.name = model.mesh;
    // One glTF node is pushed for each model node in the same order, so parent and track indices
    // carry over unchanged. Mesh indices do not, since nodes without geometry add no mesh.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        tinygltf::Node node;
        node.name = n.name;
        node.translation = {n.translation.x, n.translation.y, n.translation.z};
        // The engine quaternion takes w first, glTF wants it last. Identity rotation and unit
        // scale are left out because they are glTF's defaults.
        if (n.rotation != engine::Quat(1, 0, 0, 0)) node.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale != engine::Vec3(1, 1, 1)) node.scale = {n.scale.x, n.scale.y, n.scale.z};
        if (!n.mesh.Empty()) {
            tinygltf::Primitive prim;
            prim.attributes["POSITION"] = w.Floats(n.mesh.positions, 3, true, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["NORMAL"] = w.Floats(n.mesh.normals, 3, false, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["TEXCOORD_0"] = w.Floats(n.mesh.uvs, 2, false, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.indices = w.Indices(n.mesh.indices);
            prim.material = 0;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            tinygltf::Mesh mesh;
            mesh.name = model.mesh + "_" + n.name;
            mesh.primitives.push_back(prim);
            g.meshes.push_back(mesh);
            node.mesh = int(g.meshes.size()) - 1;
        }
        g.nodes.push_back(node);
        // The parent's glTF node must already exist here, which is why nodes have to list parents
        // before children.
        if (n.parent < 0) scene.nodes.push_back(int(i));
        else g.nodes[size_t(n.parent)].children.push_back(int(i));
    }
    g.scenes.push_back(scene);
    g.defaultScene = 0;

    for (const ModelClip& c : model.clips) {
        tinygltf::Animation a;
        a.name = c.name;
        for (const ModelTrack& t : c.tracks) {
            tinygltf::AnimationSampler s;
            s.input = w.Floats(t.times, 1);
            // The width must match the floats per key in the track: four for a rotation, already
            // in x y z w order, three otherwise.
            s.output = w.Floats(t.values, t.path == ModelTrack::Path::Rotation ? 4 : 3);
            s.interpolation = "LINEAR";
            a.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = int(a.samplers.size()) - 1;
            ch.target_node = t.node;
            ch.target_path = t.path == ModelTrack::Path::Translation ? "translation"
                             : t.path == ModelTrack::Path::Rotation  ? "rotation"
                                                                     : "scale";
            a.channels.push_back(ch);
        }
        // A clip that holds the rest pose still names itself, with the root's rest as its key.
        if (a.channels.empty() && !model.nodes.empty()) {
            const auto& r = model.nodes[0].translation;
            tinygltf::AnimationSampler s;
            s.input = w.Floats({0, c.length}, 1);
            s.output = w.Floats({r.x, r.y, r.z, r.x, r.y, r.z}, 3);
            s.interpolation = "LINEAR";
            a.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = 0;
            ch.target_node = 0;
            ch.target_path = "translation";
            a.channels.push_back(ch);
        }
        // glTF animations have no field for looping or a stated length, so both travel in the
        // extras.
        a.extras = tinygltf::Value(tinygltf::Value::Object{{"length", tinygltf::Value(double(c.length))},
                                                           {"loop", tinygltf::Value(c.loop)}});
        g.animations.push_back(a);
    }
    // Rounds the buffer up to whole four-byte steps, as 10 becomes 13 / 4 * 4 = 12.
    g.buffers[0].data.resize((g.buffers[0].data.size() + 3) / 4 * 4, 0);

    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    // The flags turn pretty printing off and binary output on. A failed write gives an empty
    // string.
    if (!gltf.WriteGltfSceneToStream(&g, out, false, true)) return {};
    return out.str();
}

bool IsGeneratedGlb(const std::string& bytes) {
    // The header (magic, version, length), then the JSON chunk (length, type).
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return false;
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    if (length > bytes.size() - 20) return false;
    // With exceptions off, malformed JSON yields a discarded value, which is not an object, so the
    // answer is false.
    const auto doc = nlohmann::json::parse(bytes.substr(20, length), nullptr, false);
    return doc.is_object() && doc.contains("asset") && doc["asset"].is_object() &&
           doc["asset"].value("generator", std::string()) == kGenerator;
}

}  // namespace art
