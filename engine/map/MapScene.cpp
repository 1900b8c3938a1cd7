/*
 * Turns a map's JSON text into a checked MapDefinition, and that into game objects, static
 * colliders and a walkable graph. Register only hands the world's scene list a callback; the file
 * is read when that scene is built. Build then reads and parses the whole file before it creates
 * the first object, so a bad file leaves no half-made map. The graph gets the same boxes as the
 * colliders, and the game's setup function runs last, when everything else is in place.
 */
#include "engine/map/MapScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace engine {

namespace {

using json = nlohmann::ordered_json;

// Graphs past this many nodes are refused rather than eating the memory.
constexpr double kMaxNodes = 4'000'000;
// Every number a map gives (coordinates, sizes, radius, angles) lies within this, so the grid's
// integer thousandths and cell indices never overflow.
constexpr double kMaxMapNumber = 100'000;
// The graph build visits each obstacle's cells: the count and the cells covered in all are capped,
// so a map builds in time that grows with its obstacles or is refused.
constexpr size_t kMaxObstacles = 10'000;
constexpr double kMaxObstacleCells = 50'000'000;

// Field readers that share one way to fail: they write the error text and return false, and the
// parser stops at once. An optional field that is absent returns true and leaves `out` alone, so
// the defaults of the definition stay. The reader keeps references to the file name and the error
// string, so both must outlive it.
class Reader {
public:
    Reader(const std::string& f, const Layers* l, std::string& e) : file(f), layers(l), error(e) {}

    bool Fail(const std::string& field, const std::string& what) {
        error = "Map file " + file + ": field '" + field + "' " + what;
        return false;
    }

    // A JSON null counts as absent. The result points into the parsed document and lives as long
    // as that does. Null comes back with an error only for a required field, which is why callers
    // answer it with `!required`.
    const json* Get(const json& parent, const std::string& key, const std::string& path, bool required) {
        auto it = parent.find(key);
        if (it == parent.end() || it->is_null()) {
            if (required) Fail(path, "is missing");
            return nullptr;
        }
        return &*it;
    }

    bool Number(const json& parent, const std::string& key, const std::string& path, float& out, bool required,
                bool positive = false) {
        const json* v = Get(parent, key, path, required);
        if (!v) return !required;
        if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(path, "must be a number");
        // The range is checked on the double, before narrowing, so a value like 1e300 is refused
        // and never turned into a float.
        if (std::fabs(v->get<double>()) > kMaxMapNumber) return Fail(path, "must be a number from -100000 to 100000");
        float f = v->get<float>();
        // Checked after narrowing on purpose: 1e-60 is positive as a double but becomes 0 as a
        // float, and a spacing of 0 would later be a divisor.
        if (positive && !(f > 0)) return Fail(path, "must be a positive number");
        out = f;
        return true;
    }

    bool Text(const json& parent, const std::string& key, const std::string& path, std::string& out, bool required) {
        const json* v = Get(parent, key, path, required);
        if (!v) return !required;
        // An empty text is refused even for an optional field; leave the field out to get its
        // default.
        if (!v->is_string() || v->get<std::string>().empty()) return Fail(path, "must be a text");
        out = v->get<std::string>();
        return true;
    }

    bool Layer(const json& parent, const std::string& key, const std::string& path, std::string& out) {
        if (!Text(parent, key, path, out, true)) return false;
        // Without `layers` any non-empty name passes. With them, an accepted name is sure to have
        // an index when Build looks it up again.
        if (layers && layers->NameToLayer(out) < 0) return Fail(path, "names no layer: \"" + out + "\"");
        return true;
    }

    // Elements are written as they are read, so `out` can be half filled after a failure. The
    // callers pass a local array and copy it only on success.
    template <int N>
    bool Vector(const json& v, const std::string& path, float (&out)[N], bool positive = false) {
        if (!v.is_array() || v.size() != N) return Fail(path, "must be a list of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            const json& e = v[size_t(i)];
            if (!e.is_number() || !std::isfinite(e.get<double>())) return Fail(path, "must be a list of " + std::to_string(N) + " numbers");
            if (std::fabs(e.get<double>()) > kMaxMapNumber) return Fail(path, "must hold numbers from -100000 to 100000");
            out[i] = e.get<float>();
            if (positive && !(out[i] > 0)) return Fail(path, "must hold positive numbers");
        }
        return true;
    }

    bool Vec3Field(const json& parent, const std::string& key, const std::string& path, Vec3& out, bool required,
                   bool positive = false) {
        const json* v = Get(parent, key, path, required);
        if (!v) return !required;
        float f[3];
        if (!Vector<3>(*v, path, f, positive)) return false;
        out = Vec3(f[0], f[1], f[2]);
        return true;
    }

    // Asks for positive numbers in every case, since the pairs in a map file are sizes.
    bool Vec2Field(const json& parent, const std::string& key, const std::string& path, Vec2& out, bool required) {
        const json* v = Get(parent, key, path, required);
        if (!v) return !required;
        float f[2];
        if (!Vector<2>(*v, path, f, true)) return false;
        out = Vec2(f[0], f[1]);
        return true;
    }

    bool Object(const json* v, const std::string& path) {
        if (!v->is_object()) return Fail(path, "must be an object");
        return true;
    }
    bool List(const json* v, const std::string& path) {
        if (!v->is_array()) return Fail(path, "must be a list");
        return true;
    }

private:
    const std::string& file;
    const Layers* layers;
    std::string& error;
};

// Makes the path shown in errors: ("obstacles", 2, "size") gives obstacles[2].size, and without a
// field just obstacles[2].
std::string Indexed(const std::string& list, size_t i, const std::string& field = "") {
    return list + "[" + std::to_string(i) + "]" + (field.empty() ? "" : "." + field);
}

}  // namespace

// The first match in list order wins. The pointer leads into `points`, so changing that list can
// invalidate it.
const Vec3* MapDefinition::Point(const std::string& pointName) const {
    for (const auto& [n, p] : points)
        if (n == pointName) return &p;
    return nullptr;
}

bool ParseMapDefinition(const std::string& text, const std::string& file, const Layers* layers, MapDefinition& out,
                        std::string& error) {
    Reader r(file, layers, error);
    // With exceptions turned off, bad JSON comes back as a discarded value instead of being
    // thrown.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "Map file " + file + ": not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "Map file " + file + ": not a JSON object";
        return false;
    }
    // Everything is read into this local, which starts with the defaults; `out` is touched only
    // after the last check has passed.
    MapDefinition m;
    m.file = file;
    // The stem of "scenes/Map_City.json" is "Map_City". Build later puts the scene's own name
    // here.
    m.name = std::filesystem::path(file).stem().string();

    const json* ground = r.Get(j, "ground", "ground", true);
    if (!ground || !r.Object(ground, "ground")) return false;
    if (!r.Vec2Field(*ground, "size", "ground.size", m.groundSize, true)) return false;
    if (!r.Vec3Field(*ground, "center", "ground.center", m.groundCenter, false)) return false;
    if (!r.Layer(*ground, "layer", "ground.layer", m.groundLayer)) return false;
    if (!r.Text(*ground, "tag", "ground.tag", m.groundTag, true)) return false;
    if (!r.Number(j, "nodeSpacing", "nodeSpacing", m.nodeSpacing, false, true)) return false;
    if (!r.Number(j, "agentRadius", "agentRadius", m.agentRadius, false)) return false;
    // Zero is allowed and means the agent is a point. Radius and spacing must both be checked
    // before the obstacle loop, which uses them to count cells.
    if (m.agentRadius < 0) return r.Fail("agentRadius", "must not be negative");
    // Multiplied as doubles, so a huge product is compared instead of overflowing. A ground of 60
    // by 60 at spacing 0.5 gives 120 * 120 = 14400 nodes.
    if (double(m.groundSize.x) / m.nodeSpacing * (double(m.groundSize.y) / m.nodeSpacing) > kMaxNodes)
        return r.Fail("nodeSpacing", "makes more than " + std::to_string(int(kMaxNodes)) + " nodes for this ground");

    const json* obstacles = r.Get(j, "obstacles", "obstacles", true);
    // The list must be there but may be empty.
    if (!obstacles || !r.List(obstacles, "obstacles")) return false;
    if (obstacles->size() > kMaxObstacles) return r.Fail("obstacles", "has more than " + std::to_string(kMaxObstacles) + " obstacles");
    double cells = 0;
    for (size_t i = 0; i < obstacles->size(); ++i) {
        const json& o = (*obstacles)[i];
        if (!r.Object(&o, Indexed("obstacles", i))) return false;
        MapObstacle ob;
        // An unnamed obstacle is called after its index, so the third one becomes Obstacle_2.
        ob.name = "Obstacle_" + std::to_string(i);
        if (!r.Text(o, "name", Indexed("obstacles", i, "name"), ob.name, false)) return false;
        if (!r.Vec3Field(o, "center", Indexed("obstacles", i, "center"), ob.center, true)) return false;
        if (!r.Vec3Field(o, "size", Indexed("obstacles", i, "size"), ob.size, true, true)) return false;
        if (!r.Number(o, "rotationY", Indexed("obstacles", i, "rotationY"), ob.rotationY, false)) return false;
        if (!r.Layer(o, "layer", Indexed("obstacles", i, "layer"), ob.layer)) return false;
        if (!r.Text(o, "tag", Indexed("obstacles", i, "tag"), ob.tag, true)) return false;
        // Cells of the obstacle's widened bounds (at most the ground's), whatever its angle.
        double reach = std::hypot(double(ob.size.x), double(ob.size.z)) + 2.0 * m.agentRadius + 2.0 * m.nodeSpacing;
        // The diagonal is the widest the box itself can be at any angle, so the rotation is not
        // needed. The two extra spacings and the + 3 stand for the padding cells NavGraph::Build
        // visits around a footprint. A 3 by 4 box with radius 0.3 and spacing 0.5 reaches 5 + 0.6
        // + 1 = 6.6, which is 16.2 cells each way on a large ground.
        double across = std::min(reach, double(m.groundSize.x)) / m.nodeSpacing + 3;
        double along = std::min(reach, double(m.groundSize.y)) / m.nodeSpacing + 3;
        cells += across * along;
        m.obstacles.push_back(std::move(ob));
    }
    if (cells > kMaxObstacleCells)
        return r.Fail("obstacles", "cover more than " + std::to_string(int64_t(kMaxObstacleCells)) + " grid cells in all");

    const json* points = r.Get(j, "points", "points", true);
    if (!points || !r.Object(points, "points")) return false;
    for (auto it = points->begin(); it != points->end(); ++it) {
        Vec3 p;
        if (it.key().empty()) return r.Fail("points", "has a point without a name");
        // Looking the value up again by its key means a null point is reported as missing, like
        // any other required field.
        if (!r.Vec3Field(*points, it.key(), "points." + it.key(), p, true)) return false;
        m.points.emplace_back(it.key(), p);
    }

    // This section and the spawn areas may be left out, which leaves their lists empty. Once
    // given, a single bad entry refuses the whole file.
    if (const json* items = r.Get(j, "itemPoints", "itemPoints", false)) {
        if (!r.List(items, "itemPoints")) return false;
        for (size_t i = 0; i < items->size(); ++i) {
            float f[3];
            if (!r.Vector<3>((*items)[i], Indexed("itemPoints", i), f)) return false;
            m.itemPoints.emplace_back(f[0], f[1], f[2]);
        }
    }
    if (const json* areas = r.Get(j, "spawnAreas", "spawnAreas", false)) {
        if (!r.List(areas, "spawnAreas")) return false;
        for (size_t i = 0; i < areas->size(); ++i) {
            const json& a = (*areas)[i];
            if (!r.Object(&a, Indexed("spawnAreas", i))) return false;
            MapArea area;
            if (!r.Text(a, "name", Indexed("spawnAreas", i, "name"), area.name, true)) return false;
            if (!r.Vec3Field(a, "center", Indexed("spawnAreas", i, "center"), area.center, true)) return false;
            if (!r.Vec2Field(a, "size", Indexed("spawnAreas", i, "size"), area.size, true)) return false;
            m.spawnAreas.push_back(std::move(area));
        }
    }
    const json* camera = r.Get(j, "camera", "camera", true);
    // The camera and its position are required, while its name and rotation fall back to the
    // defaults of MapDefinition.
    if (!camera || !r.Object(camera, "camera")) return false;
    if (!r.Text(*camera, "name", "camera.name", m.cameraName, false)) return false;
    if (!r.Vec3Field(*camera, "position", "camera.position", m.cameraPosition, true)) return false;
    if (!r.Vec3Field(*camera, "rotation", "camera.rotation", m.cameraRotation, false)) return false;

    out = std::move(m);
    return true;
}

// The subscribed callback holds `this`, so it has to go before the object does. Token 0 means that
// no subscription was made.
MapScenes::~MapScenes() {
    if (loadedToken) world.Scenes().UnsubscribeLoaded(loadedToken);
}

bool MapScenes::Register(const std::string& name) {
    // Dots and slashes are refused, so the name stays a single file name inside the scenes folder:
    // "Map_City" passes, "../Map_City" does not. The cast is needed because isalnum is undefined
    // for negative char values.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
    if (!plain) {
        world.GetLog().Error("Map scene name '" + name + "' is not a plain name");
        return false;
    }
    // The name is captured by value because the callback runs long after this call. Registering a
    // name whose file is missing still succeeds; that shows only in the log, and in a null
    // Current(), when the scene is built.
    world.Scenes().Register(name, [this, name](World&, Scene& scene) { Build(name, scene); });
    // One subscription serves all the maps. It forgets the current map once a scene of another
    // name has loaded, so Current() does not go on describing a map that was left behind.
    if (loadedToken == 0)
        loadedToken = world.Scenes().SubscribeLoaded([this](Scene& s) {
            if (current && current->name != s.Name()) current.reset();
        });
    return true;
}

int MapScenes::RegisterAll() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(world.GetResources().ContentDir()) / "scenes";
    std::vector<std::string> names;
    // With the error code a missing folder gives an empty range instead of an exception, and the
    // count is then 0.
    for (auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting makes the order of registration the same everywhere.
    std::sort(names.begin(), names.end());
    int count = 0;
    // A name Register refuses is logged and not counted, for instance "a.b" from the file
    // a.b.json.
    for (const std::string& n : names) count += Register(n) ? 1 : 0;
    return count;
}

// Replaces an earlier setup of that name. Build looks it up at the end, so it can be set before or
// after Register, as long as the scene has not been built yet.
void MapScenes::SetSetup(const std::string& name, MapSceneSetup setup) { setups[name] = std::move(setup); }

bool MapScenes::Build(const std::string& name, Scene& scene) {
    // Cleared first, so that every early return below leaves Current() null.
    current.reset();
    Log& log = world.GetLog();
    std::string relative = "scenes/" + name + ".json";
    auto file = world.GetResources().ContentFile(relative);
    std::string shown = file ? *file : relative;
    std::ifstream in(file ? *file : std::string());
    if (!file || !in) {
        log.Error("Map file " + shown + ": can not be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Physics& physics = world.Service<Physics>();
    auto map = std::make_shared<MapDefinition>();
    std::string error;
    if (!ParseMapDefinition(text.str(), shown, &physics.GetLayers(), *map, error)) {
        log.Error(error);
        return false;
    }
    // The loaded callback compares this with the scene's name, so the two must be equal or the map
    // would be dropped right after loading.
    map->name = name;
    Layers& layers = physics.GetLayers();

    GameObject* root = world.CreateObject(name);
    GameObject* ground = world.CreateObject("Ground", &root->GetTransform());
    // The ground box is 1 unit high, so its centre goes half a unit down to bring the top face to
    // groundCenter. With a centre at y = 0 the box spans -1 to 0.
    ground->GetTransform().SetPosition(map->groundCenter - Vec3(0, 0.5f, 0));
    ground->SetLayer(layers.NameToLayer(map->groundLayer));
    ground->SetTag(map->groundTag);
    auto* groundBox = ground->AddComponent<BoxCollider>();
    groundBox->size = Vec3(map->groundSize.x, 1, map->groundSize.y);
    groundBox->isStatic = true;

    GameObject* obstacleRoot = world.CreateObject("Obstacles", &root->GetTransform());
    std::vector<NavObstacle> navObstacles;
    for (const MapObstacle& o : map->obstacles) {
        GameObject* go = world.CreateObject(o.name, &obstacleRoot->GetTransform());
        go->GetTransform().SetPosition(o.center);
        go->GetTransform().SetRotation(math::AngleAxis(o.rotationY, Vec3(0, 1, 0)));
        go->SetLayer(layers.NameToLayer(o.layer));
        go->SetTag(o.tag);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = o.size;
        box->isStatic = true;
        // The graph gets the very centre, size and angle of the collider. If one of them changed
        // on one side only, paths would no longer match what blocks movement.
        navObstacles.push_back(NavObstacle{o.center, o.size, o.rotationY});
    }
    // Points and the camera are made without a parent, unlike the ground, obstacles, item points
    // and areas, which hang below the map's root.
    for (const auto& [pointName, p] : map->points) world.CreateObject(pointName)->GetTransform().SetPosition(p);
    GameObject* items = world.CreateObject("ItemPoints", &root->GetTransform());
    for (size_t i = 0; i < map->itemPoints.size(); ++i)
        world.CreateObject("ItemPoint_" + std::to_string(i), &items->GetTransform())->GetTransform().SetPosition(map->itemPoints[i]);
    GameObject* areas = world.CreateObject("SpawnAreas", &root->GetTransform());
    for (const MapArea& a : map->spawnAreas) {
        GameObject* go = world.CreateObject(a.name, &areas->GetTransform());
        go->GetTransform().SetPosition(a.center);
        go->AddComponent<SpawnArea>()->size = a.size;
    }
    GameObject* camera = world.CreateObject(map->cameraName);
    camera->GetTransform().SetPosition(map->cameraPosition);
    camera->GetTransform().SetEulerAngles(map->cameraRotation);

    NavGraphSettings settings;
    settings.center = map->groundCenter;
    settings.size = map->groundSize;
    settings.nodeSpacing = map->nodeSpacing;
    settings.agentRadius = map->agentRadius;
    // The parser has already required a positive spacing and ground size, the conditions under
    // which the graph would come back null.
    std::shared_ptr<const NavGraph> graph = NavGraph::Build(settings, navObstacles);
    // The component and the Navigation service share ownership of one read-only graph.
    root->AddComponent<NavSurface>()->graph = graph;
    world.Service<Navigation>().SetGraph(graph);
    // Set before the setup runs, so code called from there can already use Current().
    current = map;

    if (auto it = setups.find(name); it != setups.end() && it->second) {
        // Copied before the call, so a setup that calls SetSetup for its own map does not destroy
        // the function that is running. The local `map` likewise keeps the definition alive if
        // `current` is reset meanwhile.
        MapSceneSetup setup = it->second;
        setup(world, scene, *map);
    }
    return true;
}

}  // namespace engine
