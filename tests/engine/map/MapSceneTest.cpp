/*
 * Loads map scenes from JSON and checks what comes out: named objects, colliders on their layers,
 * a navigation graph, and a setup callback that runs once all of these exist. The first two tests
 * use the maps of the default content folder, one for the built world and one for an agent walking
 * in it. The others write their own map files into a temporary folder and point a fresh world at
 * it. A map name is registered first, its setup is attached, and only loading the scene reads the
 * file, so bad contents show up as log lines at load time and leave no current map behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/map/MapScene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// Holds what the setup callback saw at the moment it ran, so the checks can be made after the
// load. Looking at the world afterwards would not prove that the objects and the graph were there
// before the setup.
struct SetupRecord {
    int calls = 0;
    bool sawCenterPoint = false;
    bool hadGraph = false;
    std::string mapName;
};

TEST(MapScene, CityBuildsObjectsCollidersAndGraphThenRunsTheGameSetup) {
    vtest::TestWorld tw;
    auto& maps = tw->Service<MapScenes>();
    EXPECT_GE(maps.RegisterAll(), 2);
    SetupRecord rec;
    maps.SetSetup("Map_City", [&](World& w, Scene& s, const MapDefinition& map) {
        ++rec.calls;
        rec.mapName = s.Name();
        // The point must exist twice: as an object in the world and as an entry in the map
        // definition handed to the setup.
        rec.sawCenterPoint = w.Find("CenterPoint") != nullptr && map.Point("CenterPoint") != nullptr;
        rec.hadGraph = w.Service<Navigation>().Graph() != nullptr;
    });
    ASSERT_TRUE(tw->Scenes().Load("Map_City"));
    tw.Step();
    EXPECT_EQ(rec.calls, 1);
    EXPECT_EQ(rec.mapName, "Map_City");
    EXPECT_TRUE(rec.sawCenterPoint);
    EXPECT_TRUE(rec.hadGraph);
    ASSERT_NE(maps.Current(), nullptr);
    EXPECT_EQ(maps.Current()->groundSize, Vec2(60, 60));

    GameObject* over = tw->Find("OverHeadPosition");
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->GetTransform().Position(), Vec3(0, 15, 0));
    EXPECT_NE(tw->Find("PlayerCamera"), nullptr);
    EXPECT_NE(tw->Find("ItemPoint_0"), nullptr);
    GameObject* area = tw->Find("SpawnArea_NorthWest");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetComponent<SpawnArea>()->size, Vec2(4, 4));

    // The streets are ground on the layer and tag "Terrain" (aimed items target it), the blocks
    // are walls on the layer and tag "Environment".
    Physics& physics = tw->Service<Physics>();
    const int env = physics.GetLayers().NameToLayer("Environment");
    const int terrain = physics.GetLayers().NameToLayer("Terrain");
    // A ray straight down from height 30 over the centre meets the street first, at height 0.
    auto street = physics.Raycast(Vec3(0, 30, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(street);
    EXPECT_EQ(street->gameObject->Name(), "Ground");
    EXPECT_NEAR(street->point.y, 0, 1e-4f);
    EXPECT_TRUE(street->gameObject->CompareTag("Terrain"));
    EXPECT_EQ(street->gameObject->Layer(), terrain);
    // (21, 21) lies within a block, so the same kind of ray stops on a roof. The rfind call with
    // position 0 is a test for the prefix, since the blocks carry differing names.
    auto roof = physics.Raycast(Vec3(21, 30, 21), Vec3(0, -1, 0));
    ASSERT_TRUE(roof);
    EXPECT_EQ(roof->gameObject->Name().rfind("Block_", 0), 0u);
    EXPECT_EQ(roof->gameObject->Layer(), env);
    // A shot along a street hits the boundary wall at the far end.
    auto wall = physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 100, physics.GetLayers().GetMask({"Environment"}));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->gameObject->Name(), "Wall_North");

    // One connected street network: from the centre every walkable node is reachable.
    const NavGraph& g = *tw->Service<Navigation>().Graph();
    // 60 units of ground across 120 nodes is a spacing of 0.5. The reference g borrows the graph
    // that leaving the map drops, so it must not be used after the Menu scene is loaded below.
    EXPECT_EQ(g.Width(), 120);
    // The first point is under the block hit by the roof ray, the second beside it at the same z,
    // on a street.
    EXPECT_FALSE(g.IsWalkable(Vec3(21, 0, 21)));
    EXPECT_TRUE(g.IsWalkable(Vec3(14, 0, 21)));
    // Costs count thousandths of a unit, so 130000 allows 130 units of walking, enough to reach
    // the whole map. The answer comes with a later frame, hence the step before IsDone.
    auto q = tw->Service<Navigation>().QueryReachable(*maps.Current()->Point("CenterPoint"), 130000);
    tw.Step();
    ASSERT_TRUE(q->IsDone());
    // Equal counts prove a connected network only together with the next check, that each node
    // returned is walkable.
    EXPECT_EQ(int(q->Nodes().size()), g.WalkableCount());
    for (const NavNode& n : q->Nodes()) ASSERT_TRUE(g.Walkable(n.index));

    // Leaving the map drops its graph and its record.
    tw->Scenes().Register("Menu", [](World&, Scene&) {});
    tw->Scenes().Load("Menu");
    tw.Step();
    EXPECT_EQ(maps.Current(), nullptr);
    EXPECT_EQ(tw->Service<Navigation>().Graph(), nullptr);
    // Colliders of the old scene have to leave the collision world as well, or rays in the next
    // scene would still hit them.
    EXPECT_EQ(physics.ColliderCount(), 0);
}

TEST(MapScene, TrainingYardAgentWalksAroundCover) {
    vtest::TestWorld tw;
    auto& maps = tw->Service<MapScenes>();
    ASSERT_TRUE(maps.Register("Map_Training"));
    GameObject* bot = nullptr;
    maps.SetSetup("Map_Training", [&](World& w, Scene&, const MapDefinition& map) {
        // The setup runs inside Load, so the pointer is filled in by the time Load returns and no
        // step is needed before using it.
        bot = w.CreateObject("Bot");
        bot->GetTransform().SetPosition(*map.Point("PlayerStartPoint"));
        auto* agent = bot->AddComponent<NavMeshAgent>();
        agent->speed = 5;
        agent->stoppingDistance = 0.5f;
    });
    ASSERT_TRUE(tw->Scenes().Load("Map_Training"));
    ASSERT_NE(bot, nullptr);
    auto* agent = bot->GetComponent<NavMeshAgent>();
    const NavGraph& g = *tw->Service<Navigation>().Graph();
    // From in front of Cover_01 to right behind it.
    agent->Warp(Vec3(-8, 0, 3));
    // The straight line is only 6 units along z, but Cover_01 stands in between, so the agent has
    // to find a way round it.
    ASSERT_TRUE(agent->SetDestination(Vec3(-8, 0, 9)));
    // The condition doubles as a check on each frame: a path that cuts through the cover fails
    // even if the bot arrives. Arrival needs zero velocity as well as a short remaining distance,
    // so passing by the goal does not count.
    bool done = tw.RunUntil([&] {
        EXPECT_TRUE(g.IsWalkable(bot->GetTransform().Position()));
        return agent->HasPath() && agent->RemainingDistance() <= 0.5f + 1e-3f && agent->Velocity() == Vec3(0);
    }, 300);
    EXPECT_TRUE(done);
    // Measures the straight distance itself instead of relying on what the agent reports.
    EXPECT_LE(glm::length(bot->GetTransform().Position() - Vec3(-8, 0, 9)), 0.5f + 1e-3f);
}

// Writes a map file into a content folder of its own, from a good map changed by `edit`.
struct MapFiles {
    // The folder lives as long as this object, so declare a MapFiles before the world that reads
    // from it; locals are destroyed in reverse order.
    vtest::TempDir dir;
    MapFiles() {
        // An output stream does not create folders, so they must exist before the first file is
        // written.
        std::filesystem::create_directories(dir.File("scenes"));
        // Maps name their layers, and this table is what makes "Environment" a known name with
        // number 8. The temporary stream closes at the end of the statement, so the file is
        // complete before a world opens it.
        std::ofstream(dir.File("physics.json")) << R"({"layers": {"8": "Environment"}})";
    }
    // Parses anew on each call, so an edit made for one case can not leak into the next. The
    // second obstacle has no name on purpose: its fallback name is checked further down.
    static nlohmann::ordered_json Good() {
        return nlohmann::ordered_json::parse(R"({
            "ground": {"size": [20, 20], "center": [0, 0, 0], "layer": "Environment", "tag": "Environment"},
            "nodeSpacing": 0.5,
            "obstacles": [{"name": "Box", "center": [3, 1, 3], "size": [2, 2, 2], "layer": "Environment", "tag": "Environment"},
                          {"center": [-3, 1, 3], "size": [2, 2, 2], "layer": "Default", "tag": "Untagged"}],
            "points": {"CenterPoint": [0, 0, 0], "OverHeadPosition": [0, 10, 0]},
            "itemPoints": [[1, 0, 1]],
            "spawnAreas": [{"name": "Area", "center": [0, 0, -5], "size": [4, 4]}],
            "camera": {"position": [0, 20, -10], "rotation": [60, 0, 0]}
        })");
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir.File("scenes/" + name + ".json")) << text; }
};

TEST(MapScene, BadOrMissingFieldsFailNamingTheFileAndTheField) {
    using Json = nlohmann::ordered_json;
    // The label marks failures, the edit breaks a good map, and the last text is a part of the log
    // line expected from it. Some of these texts stop early because only a part has to match.
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"no ground", [](Json& j) { j.erase("ground"); }, "field 'ground' is missing"},
        {"ground size of one number", [](Json& j) { j["ground"]["size"] = {60}; }, "field 'ground.size' must be a list of 2 numbers"},
        {"negative ground size", [](Json& j) { j["ground"]["size"] = {60, -1}; }, "field 'ground.size' must hold positive numbers"},
        {"no ground layer", [](Json& j) { j["ground"].erase("layer"); }, "field 'ground.layer' is missing"},
        {"zero spacing", [](Json& j) { j["nodeSpacing"] = 0; }, "field 'nodeSpacing' must be a positive number"},
        {"spacing as text", [](Json& j) { j["nodeSpacing"] = "0.5"; }, "field 'nodeSpacing' must be a number"},
        {"spacing too fine", [](Json& j) { j["nodeSpacing"] = 0.001; }, "field 'nodeSpacing' makes more than"},
        {"obstacles not a list", [](Json& j) { j["obstacles"] = Json::object(); }, "field 'obstacles' must be a list"},
        {"obstacle without size", [](Json& j) { j["obstacles"][1].erase("size"); }, "field 'obstacles[1].size' is missing"},
        {"obstacle on an unknown layer", [](Json& j) { j["obstacles"][0]["layer"] = "Lava"; },
         "field 'obstacles[0].layer' names no layer: \"Lava\""},
        {"obstacle centre with text", [](Json& j) { j["obstacles"][0]["center"] = {1, "x", 2}; },
         "field 'obstacles[0].center' must be a list of 3 numbers"},
        {"point that is no position", [](Json& j) { j["points"]["CenterPoint"] = "middle"; },
         "field 'points.CenterPoint' must be a list of 3 numbers"},
        {"no points", [](Json& j) { j.erase("points"); }, "field 'points' is missing"},
        {"item point of two numbers", [](Json& j) { j["itemPoints"][0] = {1, 2}; }, "field 'itemPoints[0]' must be a list of 3 numbers"},
        {"spawn area without name", [](Json& j) { j["spawnAreas"][0].erase("name"); }, "field 'spawnAreas[0].name' is missing"},
        {"no camera", [](Json& j) { j.erase("camera"); }, "field 'camera' is missing"},
        {"camera without position", [](Json& j) { j["camera"].erase("position"); }, "field 'camera.position' is missing"},
        // Numbers that overflow what they become: a float, or the grid's integer thousandths.
        {"huge agent radius", [](Json& j) { j["agentRadius"] = 1e30; }, "field 'agentRadius' must be a number from -100000 to 100000"},
        {"radius past a float", [](Json& j) { j["agentRadius"] = 1e300; }, "field 'agentRadius' must be a number from"},
        {"rotation near the largest double", [](Json& j) { j["obstacles"][0]["rotationY"] = 1.7e308; },
         "field 'obstacles[0].rotationY' must be a number from"},
        {"obstacle far away", [](Json& j) { j["obstacles"][0]["center"] = {3e9, 0, 0}; },
         "field 'obstacles[0].center' must hold numbers from -100000 to 100000"},
        {"ground past the range", [](Json& j) { j["ground"]["size"] = {1e12, 1e-12}; }, "field 'ground.size' must hold numbers from"},
        {"too many obstacles", [](Json& j) {
             // The box is copied before the list is replaced, since the assignment below destroys
             // the original.
             Json box = j["obstacles"][0];
             j["obstacles"] = Json::array();
             // One more than the limit of 10000.
             for (int i = 0; i < 10001; ++i) j["obstacles"].push_back(box);
         },
         "field 'obstacles' has more than 10000 obstacles"},
        {"obstacles covering too much", [](Json& j) {
             // At spacing 1 each obstacle covers about 1900 x 1900 = 3.61 million cells, so 20 of
             // them come to some 72 million, past the limit of 50 million. Their number stays far
             // below the limit on the count, so only the area can be what fails.
             j["ground"]["size"] = {2000, 2000};
             j["nodeSpacing"] = 1;
             Json big = MapFiles::Good()["obstacles"][0];
             big["size"] = {1900, 2, 1900};
             j["obstacles"] = Json::array();
             for (int i = 0; i < 20; ++i) j["obstacles"].push_back(big);
         },
         "field 'obstacles' cover more than 50000000 grid cells in all"},
    };
    for (const Case& c : cases) {
        // A new folder and a new world for each case keep an earlier case's log lines from
        // satisfying a later one.
        MapFiles files;
        Json j = MapFiles::Good();
        c.edit(j);
        files.Write("Map_Bad", j.dump());
        engine::WorldOptions o = vtest::DefaultOptions();
        o.contentDir = files.dir.Path();
        vtest::TestWorld tw(o);
        auto& maps = tw->Service<MapScenes>();
        // Registering succeeds even for a bad map, because the contents are not looked at until
        // the load.
        ASSERT_TRUE(maps.Register("Map_Bad"));
        int setups = 0;
        maps.SetSetup("Map_Bad", [&](World&, Scene&, const MapDefinition&) { ++setups; });
        tw->Scenes().Load("Map_Bad");
        tw.Step();
        EXPECT_TRUE(tw.Log().HasPart(files.dir.File("scenes/Map_Bad.json"))) << c.what;
        // On failure the last log line is printed, as that is most likely the message with the
        // wrong wording. The test for an empty log is needed because back() on an empty list is
        // undefined.
        EXPECT_TRUE(tw.Log().HasPart(c.field)) << c.what << ": " << (tw.Log().Lines().empty() ? "" : tw.Log().Lines().back().text);
        EXPECT_EQ(setups, 0) << c.what;
        EXPECT_EQ(maps.Current(), nullptr) << c.what;
        // A map that fails must not leave a half-built world: no setup, no current map and no
        // point object.
        EXPECT_EQ(tw->Find("CenterPoint"), nullptr) << c.what;
    }
}

TEST(MapScene, UnreadableFilesAndUnsafeNames) {
    MapFiles files;
    files.Write("Map_Broken", "{\"ground\": ");
    nlohmann::ordered_json good = MapFiles::Good();
    files.Write("Map_Good", good.dump());
    engine::WorldOptions o = vtest::DefaultOptions();
    o.contentDir = files.dir.Path();
    vtest::TestWorld tw(o);
    auto& maps = tw->Service<MapScenes>();
    // Both files count, the broken one included, since registering does not parse them.
    EXPECT_EQ(maps.RegisterAll(), 2);
    tw->Scenes().Load("Map_Broken");
    EXPECT_TRUE(tw.Log().HasPart("Map_Broken.json: not valid JSON"));
    // A missing file is no obstacle to registering either; it is reported by the load.
    ASSERT_TRUE(maps.Register("Map_Gone"));
    tw->Scenes().Load("Map_Gone");
    EXPECT_TRUE(tw.Log().HasPart("Map_Gone.json: can not be read"));
    // This name would lead out of the scenes folder to physics.json, which does exist here. The
    // refusal therefore comes from the name and not from a missing file.
    EXPECT_FALSE(maps.Register("../physics"));
    EXPECT_FALSE(maps.Register(""));
    EXPECT_FALSE(tw->Scenes().Has("../physics"));

    // The good one still builds, unnamed obstacles numbered, layers as written.
    tw->Scenes().Load("Map_Good");
    ASSERT_NE(maps.Current(), nullptr);
    // The number is the obstacle's place in the list counted from 0, so the second entry becomes
    // Obstacle_1 although it is the only one without a name.
    GameObject* unnamed = tw->Find("Obstacle_1");
    ASSERT_NE(unnamed, nullptr);
    // "Default" is layer 0 without being defined in physics.json, while "Environment" gets the 8
    // given there.
    EXPECT_EQ(unnamed->Layer(), 0);
    EXPECT_EQ(tw->Find("Box")->Layer(), 8);
    EXPECT_EQ(tw->Find("CameraRig")->GetTransform().Position(), Vec3(0, 20, -10));
    // The box is centred at x 3, z 3 with size 2, so it covers 2 to 4 on both axes and blocks this
    // point.
    EXPECT_FALSE(tw->Service<Navigation>().Graph()->IsWalkable(Vec3(3, 0, 3)));
}

}  // namespace
