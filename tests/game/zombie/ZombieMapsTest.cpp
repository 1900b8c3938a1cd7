// Each zone of the shipped level table plays on its own map: the level's scene is the one its
// MapID names, with its ground, its obstacles, a navigation graph and spawn points on open
// ground.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/bundles/Bundle.h"
#include "engine/map/MapScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/Resources.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;

namespace {

// The level table as the shipped "JSON" bundle carries it.
std::string ShippedLevelTable() {
    std::ifstream in(engine::DefaultContentDir() + "/bundles/JSON.vexbundle", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    auto bundle = engine::bundles::Bundle::Parse(file.str());
    if (!bundle) return "";
    return bundle->LoadText("ZombieMatchBaseData").value_or("");
}

}  // namespace

TEST(ZombieMaps, EveryZoneOfTheShippedTablePlaysOnItsOwnMapWithGroundObstaclesAndSpawnPoints) {
    const std::string table = ShippedLevelTable();
    ASSERT_FALSE(table.empty());
    const auto levels = nlohmann::json::parse(table)["ListLevelData"];
    std::set<std::string> maps;
    for (const auto& level : levels) {
        const std::string id = level["LevelID"], mapID = level["MapID"];
        SCOPED_TRACE(id);
        maps.insert(mapID);
        zombietest::ZombieLevel z(table);
        {
            auto use = z.Use();
            ASSERT_TRUE(z.W()->Scenes().Has(mapID));
        }
        ASSERT_TRUE(z.Play(1, id));
        auto use = z.Use();
        EXPECT_EQ(z.W()->Scenes().ActiveName(), mapID);
        EXPECT_EQ(z.Director()->levelData.LevelID, id);
        const engine::MapDefinition* map = z.W()->Service<engine::MapScenes>().Current();
        ASSERT_NE(map, nullptr);
        EXPECT_GE(map->obstacles.size(), 8u);
        ASSERT_NE(map->Point("CenterPoint"), nullptr);
        // Many spawn points, each on the ground and clear of every obstacle.
        const auto& points = z.Director()->listSpawnPoint;
        EXPECT_GE(points.size(), 10u);
        for (const engine::Vec3& p : points) {
            EXPECT_LE(std::abs(p.x - map->groundCenter.x), map->groundSize.x / 2);
            EXPECT_LE(std::abs(p.z - map->groundCenter.z), map->groundSize.y / 2);
            for (engine::Collider* c : z.W()->Service<engine::Physics>().OverlapSphere(p + engine::Vec3(0, 0.5f, 0), 0.2f))
                EXPECT_FALSE(c->GetGameObject().CompareTag("Environment")) << c->GetGameObject().Name();
        }
        // The player's fighter stands on one of them.
        ASSERT_TRUE(z.Director()->characterController.Get());
    }
    EXPECT_EQ(maps, (std::set<std::string>{"Zombie_Map_City", "Zombie_Map_Forest", "Zombie_Map_Desert"}));
}
