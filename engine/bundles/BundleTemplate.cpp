/*
 * Turns a JSON description into an object template that first runs a registered base builder and
 * then applies the bundle's changes. The work is split in two: ReadPart checks the description and
 * resolves it into a tree of Part values when the template is made, and Apply walks that tree for
 * each object built. A description error therefore shows up once, with a reason, and not while
 * objects are being created.
 */
#include "engine/bundles/BundleTemplate.h"

#include <functional>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine::bundles {

namespace {

using Json = nlohmann::ordered_json;

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool ReadVec3(const Json& d, const char* key, std::optional<Vec3>& out, std::string* error) {
    // A missing key is a success that leaves `out` unset, and Apply then keeps the base's value.
    if (!d.contains(key)) return true;
    const Json& v = d[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        return Fail(error, std::string("\"") + key + "\" must be three numbers");
    out = Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

// What a description sets on one object, checked once when the template is made.
struct Part {
    std::string name;
    std::optional<std::string> tag;
    int layer = -1;
    std::optional<Vec3> position, scale;
    std::vector<Part> children;
};

bool ReadPart(const Layers& layers, const Json& d, Part& part, bool root, std::string* error) {
    if (!d.is_object()) return Fail(error, "a part must be an object");
    // The root takes its name from the template, so only children need one; Apply finds them by
    // it.
    if (!root) {
        if (!d.contains("name") || !d["name"].is_string() || d["name"].get<std::string>().empty())
            return Fail(error, "a child needs a name");
        part.name = d["name"].get<std::string>();
    }
    if (d.contains("tag")) {
        if (!d["tag"].is_string()) return Fail(error, "\"tag\" must be a text");
        part.tag = d["tag"].get<std::string>();
    }
    if (d.contains("layer")) {
        if (!d["layer"].is_string()) return Fail(error, "\"layer\" must be a layer name");
        // Resolved to a number now, so that an unknown layer name is refused here and building an
        // object needs no lookup.
        part.layer = layers.NameToLayer(d["layer"].get<std::string>());
        if (part.layer < 0) return Fail(error, "no layer \"" + d["layer"].get<std::string>() + "\"");
    }
    if (!ReadVec3(d, "position", part.position, error) || !ReadVec3(d, "scale", part.scale, error)) return false;
    if (d.contains("children")) {
        if (!d["children"].is_array()) return Fail(error, "\"children\" must be a list");
        for (const Json& c : d["children"]) {
            Part child;
            // A failure anywhere below ends the whole read, and the deepest reason is the one
            // reported.
            if (!ReadPart(layers, c, child, false, error)) return false;
            part.children.push_back(std::move(child));
        }
    }
    return true;
}

void Apply(World& world, const Part& part, GameObject& go) {
    if (part.tag) go.SetTag(*part.tag);
    if (part.layer >= 0) go.SetLayer(part.layer);
    if (part.position) go.GetTransform().SetLocalPosition(*part.position);
    if (part.scale) go.GetTransform().SetLocalScale(*part.scale);
    for (const Part& c : part.children) {
        // A child the base already built is adjusted in place; a name not found makes a new child.
        // In both cases its own children are handled the same way, so a description can reach deep
        // into the base or extend it.
        Transform* existing = go.GetTransform().Find(c.name);
        GameObject* child = existing ? &existing->GetGameObject() : world.CreateObject(c.name, &go.GetTransform());
        Apply(world, c, *child);
    }
}

}  // namespace

std::optional<Template> BuildTemplate(Resources& resources, const Layers& layers, const std::string& name,
                                      const Json& description, std::string* error) {
    if (!description.is_object() || !description.contains("base") || !description["base"].is_string()) {
        Fail(error, "template \"" + name + "\" names no base");
        return std::nullopt;
    }
    const std::string base = description["base"].get<std::string>();
    if (!resources.HasTemplate(base)) {
        Fail(error, "template \"" + name + "\": no base template \"" + base + "\"");
        return std::nullopt;
    }
    Part root;
    // Gathered separately so the message can start with the template's name, as in: template
    // "Zombie_01": a child needs a name.
    std::string why;
    if (!ReadPart(layers, description, root, true, &why)) {
        Fail(error, "template \"" + name + "\": " + why);
        return std::nullopt;
    }
    // The base must be registered by now: its builder is taken here, when the template is made,
    // and not looked up for each object.
    TemplateBuilder baseBuild = resources.LoadTemplate(base)->build;
    Template t;
    t.path = name;
    // The part after the last slash: "Zombies/Zombie_01" gives "Zombie_01". Without a slash,
    // find_last_of returns npos, adding 1 wraps to 0 and the whole name is kept.
    t.name = name.substr(name.find_last_of('/') + 1);
    // The builder owns its copy of the base builder and the parts, so the JSON description need
    // not outlive this call.
    t.build = [baseBuild, root = std::move(root)](GameObject& go) {
        // The base goes first: its objects must exist before Apply can find them, and the bundle's
        // settings must come last to win.
        if (baseBuild) baseBuild(go);
        Apply(go.GetWorld(), root, go);
    };
    return t;
}

}  // namespace engine::bundles
