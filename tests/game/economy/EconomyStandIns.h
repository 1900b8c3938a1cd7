#pragma once
// The economy's tests on the shared game fixture, with stand-ins for the neighbours that are not
// built here: the gateway's achievement and character hooks record their calls, and a recording
// dialog takes the shop's place. Title data comes from the game's content folder, or only from
// the tables a test publishes.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EconomyGateway.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "support/GameFixture.h"

namespace economytest {

using namespace game::economy;
using namespace platform::backend;

// One running game with the stand-ins' records.
struct Game : vtest::GameWorld {
    using GameWorld::GameWorld;
    std::vector<std::string> achievements;
    int characterRebuilds = 0;
};

struct EconomyFixture : vtest::GameFixture {
    void SetUp() override {}  // each test opens the backend it needs

    // withContent: the game's own title data; otherwise only what the test publishes.
    void OpenService(bool withContent, const std::string& file = "backend.sqlite") {
        vtest::BackendOptions o;
        o.content = withContent;
        o.file = file;
        Open(o);
    }
    std::unique_ptr<Game> Start(const std::string& device = "device-1") {
        vtest::PlayerOptions p;
        p.device = device;
        p.name = "economy";
        auto g = StartAs<Game>(p);
        auto use = g->Use();
        vtest::RegisterRecordingDialog(g->tw->GetResources(), "ShopDialog");
        auto& gw = g->tw->Service<EconomyGateway>();
        gw.increaseAchievement = [g = g.get()](const std::string& a, int) { g->achievements.push_back(a); };
        gw.rebuildCharacter = [g = g.get()] { ++g->characterRebuilds; };
        return g;
    }
};

inline nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace economytest
