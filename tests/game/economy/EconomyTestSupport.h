#pragma once
// A player signed in through the game's backend gateway to an embedded backend on a temporary
// file, with a hand-set clock, both login caches filled, and the dialog framework and the
// economy dialogs installed. Title data comes from the game's content folder, or only from the
// tables a test publishes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../foundation/DialogTestSupport.h"
#include "game/backend/PlayFabManager.h"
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

// One running game: a world whose player is signed in as `device`.
struct Game {
    vtest::FoundationWorld f;
    vtest::TestWorld& world;
    vtest::Ui& ui;
    std::vector<std::string> achievements;
    int characterRebuilds = 0;

    Game(std::shared_ptr<BackendService> svc, const std::string& device, const std::string& dataDir)
        : f(vtest::DefaultOptions("economy", dataDir)), world(f.tw), ui(f.ui) {
        auto scope = world.Use();
        auto& res = world->GetResources();
        for (const char* clip : {"snd_getReward", "snd_buy"}) res.RegisterClip(std::string("Audio/Sounds/") + clip);
        // The shop is another feature's; a stand-in records how it was opened.
        vtest::RegisterRecordingDialog(res, "ShopDialog");
        Client().Connect(std::move(svc));
        auto* gateway = game::PlayFabManager::Instance();
        gateway->deviceUniqueIdentifier = device;
        bool in = false;
        gateway->LoginWithCustomID([&] { in = true; }, nullptr);
        EXPECT_TRUE(world.RunUntil([&] { return in; }, 30));
        ReadAll();
        auto& gw = world->Service<EconomyGateway>();
        gw.increaseAchievement = [this](const std::string& a, int) { achievements.push_back(a); };
        gw.rebuildCharacter = [this] { ++characterRebuilds; };
    }
    BackendClient& Client() { return world->Service<BackendClient>(); }

    // The login's bulk read of title data and player data, which the loaders read from.
    void ReadAll() {
        bool loaded = false;
        game::PlayFabManager::Instance()->GetAllData([&] { loaded = true; }, nullptr);
        EXPECT_TRUE(world.RunUntil([&] { return loaded; }, 30));
    }

    // Runs a loader or change to its end; true when onComplete ran, false when onFail ran.
    template <class F>
    bool Await(F start, int frames = 20) {
        int result = 0;
        start([&] { result = 1; }, [&](auto&&...) { result = 2; });  // with or without a reason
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
    // The sounds played, by clip name.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& clip : f.Sounds())
            if (clip != "Audio/Sounds/snd_showHideDialog") out.push_back(clip.substr(clip.rfind('/') + 1));
        return out;
    }
    template <class T>
    T* Dialog(const std::string& name) {
        engine::GameObject* go = ui.Find("DialogRoot/" + name);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

struct EconomyFixture : ::testing::Test {
    vtest::TempDir dir;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::shared_ptr<BackendService> svc;

    // withContent: the game's own title data; otherwise only what the test publishes.
    void OpenService(bool withContent, const std::string& file = "backend.sqlite") {
        svc.reset();
        BackendSettings s;
        s.databasePath = dir.File(file);
        if (withContent) s.contentDir = engine::DefaultContentDir();
        s.clock = [c = clock] { return c->Now(); };
        auto r = BackendService::Open(std::move(s));
        ASSERT_TRUE(r) << r.Err().Report();
        svc = r.Value();
    }
    void Publish(const std::string& key, const std::string& value) { ASSERT_TRUE(svc->PublishTitleData(key, value)); }
    std::unique_ptr<Game> Start(const std::string& device = "device-1") {
        return std::make_unique<Game>(svc, device, dir.File("data-" + device));
    }
};

inline nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace economytest
