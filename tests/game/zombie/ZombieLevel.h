#pragma once
// A signed-in player with a level table and a Zombie bundle of their own, who starts a level
// as the selection dialog does: the director's statics, then the level scene.
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/bundles/Bundle.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "support/GameFixture.h"

namespace zombietest {

// Holds `payload` as the loaded bundle `name`.
inline void HoldBundle(const std::string& name, const nlohmann::ordered_json& payload) {
    auto bundle = engine::bundles::Bundle::Parse(engine::bundles::Bundle::Encode(name, 1, "Asset", payload));
    game::AssetBundleManager::Instance()->listLoadedAssetBundle[name] =
        std::make_shared<const engine::bundles::Bundle>(std::move(*bundle));
}

// The level "Zombie_Level_Test" in the forest scene, one difficulty with `waves` (JSON list).
inline std::string TestLevel(int limitTime, const std::string& waves) {
    return R"({"ItemSpawnTimes":[100,101],"ListLevelData":[{"LevelID":"Zombie_Level_Test","LevelName":"Test",
        "MapID":"Zombie_Map_Forest","ListDetailData":[{"LimitTime":)" +
           std::to_string(limitTime) + R"(,"EnergyRequireForSOLO":10,"EnergyRequireForTeam":15,"ListZombieWave":)" +
           waves + "}]}]}";
}

struct ZombieLevel : vtest::SignedInGame {
    // A minimal zombie: the registered body, as a bundle template.
    explicit ZombieLevel(const std::string& table) {
        auto use = Use();
        nlohmann::ordered_json json;
        json["texts"]["ZombieMatchBaseData"] = table;
        HoldBundle("JSON", json);
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
        zombies["templates"]["Walker"] = {{"base", "ZombieBody"}};
        HoldBundle("Zombie", zombies);
        bool ok = false;
        game::zombie::ZombieMatchDataController::Instance()->GetAndSetData([&] { ok = true; });
        game::zombie::ZombieDataController::Instance()->GetAndSetData([&] { ok = ok && true; });
        game::economy::EnergyDataController::Instance()->GetAndSetData();
        W().Step(2);
        EXPECT_TRUE(ok);
    }

    game::zombie::ZombieMatchController* Director() { return game::zombie::ZombieMatchController::Instance(); }
    int Energy() { return game::economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies; }

    // Starts the level for `players` fighters; true once the count-in is over.
    bool Play(int players, const std::string& levelID = "Zombie_Level_Test") {
        auto use = Use();
        auto& s = game::zombie::ZombieMatchController::S();
        s.levelID = levelID;
        s.difficultMode = game::zombie::ZombieMatchDataController::DifficultMode::Easy;
        s.maxPlayer = players;
        // The scene the level names, as the selection dialog loads it.
        const auto* level = game::zombie::ZombieMatchDataController::Instance()->GetLevelDataByLevelID(levelID);
        W()->Scenes().Load(level && !level->MapID.empty() ? level->MapID : "Zombie_Map_Forest");
        return W().RunUntil([&] { return game::MatchContext::IsStarted(); }, 200);
    }
    // Kills every zombie alive.
    void KillAll() {
        auto use = Use();
        for (auto& z : Director()->listZombieAlive)
            if (z.Get()) W()->Destroy(z.Get());
        W().Step();
    }
};

}  // namespace zombietest
