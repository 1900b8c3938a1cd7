// The bundles the game ships in its content folder read back, match the digests the
// "AssetBundles_New" list gives for them, and hold what the zombie mode looks for.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "engine/bundles/Bundle.h"

namespace {

std::string ReadContent(const std::string& relative) {
    std::ifstream in(engine::DefaultContentDir() + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedBundlesTest, EveryListedBundleReadsBackWithItsListedDigest) {
    auto list = nlohmann::json::parse(ReadContent("titledata/AssetBundles_New.json"));
    ASSERT_EQ(list["listAssetBundle"].size(), 2u);
    for (const auto& entry : list["listAssetBundle"]) {
        std::string link = entry["linkToAssetBundleOnServer"];
        ASSERT_EQ(link.rfind("file://", 0), 0u) << link;
        std::string error;
        auto bundle = engine::bundles::Bundle::Parse(ReadContent(link.substr(7)), &error);
        ASSERT_TRUE(bundle) << link << ": " << error;
        EXPECT_EQ(bundle->Name(), entry["name"]);
        EXPECT_EQ(bundle->Version(), entry["version"]);
        EXPECT_EQ(bundle->Digest(), entry["sha256"]) << "regenerate the list after changing " << link;
        EXPECT_EQ(entry["platform"], "All");
    }
}

TEST(ShippedBundlesTest, TheJsonBundleHoldsTheZombieLevelTable) {
    auto bundle = engine::bundles::Bundle::Parse(ReadContent("bundles/JSON.vexbundle"));
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadText("ZombieMatchBaseData");
    ASSERT_TRUE(text);
    auto table = nlohmann::ordered_json::parse(*text);
    ASSERT_GE(table["ListLevelData"].size(), 3u);
    // The three zone levels the daily quests open, each with every difficulty.
    std::vector<std::string> ids;
    for (const auto& level : table["ListLevelData"]) {
        ids.push_back(level["LevelID"]);
        ASSERT_EQ(level["ListDetailData"].size(), 3u) << level["LevelID"];
        for (const auto& detail : level["ListDetailData"]) {
            EXPECT_FALSE(detail["ListZombieWave"].empty());
            EXPECT_TRUE(detail.contains("bonusRewardsWhenComplete"));
        }
    }
    EXPECT_EQ(ids[0], "Zombie_Level_Forest");
    EXPECT_EQ(ids[1], "Zombie_Level_City");
    EXPECT_EQ(ids[2], "Zombie_Level_Desert");

    // Every kind a level names has its template in the bundle "Zombie".
    auto zombie = engine::bundles::Bundle::Parse(ReadContent("bundles/Zombie.vexbundle"));
    ASSERT_TRUE(zombie);
    for (const auto& level : table["ListLevelData"])
        for (const auto& detail : level["ListDetailData"])
            for (const auto& wave : detail["ListZombieWave"])
                for (const auto& sequence : wave["ListSequence"])
                    EXPECT_TRUE(zombie->TemplateDescription(sequence["ZombieID"])) << sequence["ZombieID"];
}

}  // namespace
