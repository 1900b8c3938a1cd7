#pragma once
// A player signed in to an embedded backend on a temporary file, with a hand-set clock; title
// data from the game's content folder, or only the tables a test publishes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EconomyGateway.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "support/Harness.h"

namespace economytest {

using namespace game::economy;
using namespace platform::backend;

struct Clock {
    std::atomic<int64_t> ms{1'767'225'600'000};  // 2026-01-01 00:00:00 UTC
    TimePoint Now() const { return TimePoint(std::chrono::milliseconds(ms.load())); }
    void Advance(int seconds) { ms += int64_t(seconds) * 1000; }
};

struct Shown {
    std::string name;
    std::vector<std::string> params;
    bool operator==(const Shown&) const = default;
};

// One running game: a world whose client is signed in as `device`.
struct Game {
    vtest::TestWorld world;
    std::vector<Shown> dialogs;
    std::vector<std::string> achievements, sounds;
    int characterRebuilds = 0;

    Game(std::shared_ptr<BackendService> svc, const std::string& device) : world("economy") {
        auto scope = world.Use();
        Client().Connect(std::move(svc));
        bool in = false;
        Client().LoginWithCustomID(device, true, [&](const Result<SignInResult>& r) { in = bool(r); });
        EXPECT_TRUE(world.RunUntil([&] { return in; }, 10));
        auto& gw = world->Service<EconomyGateway>();
        gw.showDialog = [this](const std::string& n, const std::vector<std::string>& p) { dialogs.push_back({n, p}); };
        gw.increaseAchievement = [this](const std::string& a, int) { achievements.push_back(a); };
        gw.playSound = [this](const std::string& s) { sounds.push_back(s); };
        gw.rebuildCharacter = [this] { ++characterRebuilds; };
    }
    BackendClient& Client() { return world->Service<BackendClient>(); }
    EconomyGateway& Gw() { return world->Service<EconomyGateway>(); }

    // Runs a loader or change to its end; true when onComplete ran, false when onFail ran.
    template <class F>
    bool Await(F start, int frames = 20) {
        int result = 0;
        start([&] { result = 1; }, [&] { result = 2; });
        EXPECT_TRUE(world.RunUntil([&] { return result != 0; }, frames)) << "no callback ran";
        return result == 1;
    }
    // What the backend keeps under a player-data key ("" when absent).
    std::string Stored(const std::string& key) {
        std::string value;
        bool done = false;
        Client().GetUserData(Client().PlayFabId(), {key}, [&](const Result<DataMap>& r) {
            done = true;
            if (r && r.Value().count(key)) value = r.Value().at(key).value;
        });
        EXPECT_TRUE(world.RunUntil([&] { return done; }, 10));
        return value;
    }
    void Store(const std::string& key, const std::string& json) {
        bool done = false;
        Client().UpdateUserData({{key, json}}, {}, [&](const Result<Empty>&) { done = true; });
        EXPECT_TRUE(world.RunUntil([&] { return done; }, 10));
    }
    std::map<std::string, int> Balances() {
        std::map<std::string, int> out;
        bool done = false;
        Client().GetUserInventory([&](const Result<Inventory>& r) {
            done = true;
            if (r) out = r.Value().virtualCurrency;
        });
        EXPECT_TRUE(world.RunUntil([&] { return done; }, 10));
        return out;
    }
    void Grant(const std::string& code, int amount) {
        bool done = false;
        Client().AddUserVirtualCurrency(code, amount, [&](const Result<CurrencyResult>&) { done = true; });
        EXPECT_TRUE(world.RunUntil([&] { return done; }, 10));
    }
};

struct EconomyFixture : ::testing::Test {
    vtest::TempDir dir;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::shared_ptr<BackendService> svc;

    // withContent: the game's own title data; otherwise only what the test publishes.
    void OpenService(bool withContent) {
        BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        if (withContent) s.contentDir = engine::DefaultContentDir();
        s.clock = [c = clock] { return c->Now(); };
        auto r = BackendService::Open(std::move(s));
        ASSERT_TRUE(r) << r.Err().Report();
        svc = r.Value();
    }
    void Publish(const std::string& key, const std::string& value) { ASSERT_TRUE(svc->PublishTitleData(key, value)); }
    std::unique_ptr<Game> Start(const std::string& device = "device-1") { return std::make_unique<Game>(svc, device); }
};

inline nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace economytest
