#pragma once
// A headless free-for-all on Map_City with ten bots and no own fighter, as the game's speed
// measure (BM_BotMatch) and its test (tests/game/battle/BotMatchTest.cpp) both play it: the
// embedded backend with the shipped title data, the login's whole load chain, then the map.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/Game.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/UILoginController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"

namespace botmatch {

// The game's fixed frame step.
inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr int kFighters = 10;

class BotMatch {
public:
    explicit BotMatch(unsigned seed = 4242, bool headless = true) {
        static int made = 0;  // a fresh folder for every match of the process
        dir = std::filesystem::temp_directory_path() /
              ("vexmora-botmatch-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::WorldOptions o;
        o.name = "botmatch";
        o.dataDir = (dir / "data").string();
        o.seed = seed;
        o.headless = headless;
        world = std::make_unique<engine::World>(o);
    }
    ~BotMatch() {
        world.reset();
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    BotMatch(const BotMatch&) = delete;
    BotMatch& operator=(const BotMatch&) = delete;

    engine::World& W() { return *world; }

    // Signs in and runs the login's whole load chain; false with `error` set when a step never
    // finished.
    bool SignIn(std::string& error) {
        engine::World::Scope scope(*world);
        game::Game::Install(*world);
        platform::backend::BackendSettings s;
        s.databasePath = (dir / "backend.sqlite").string();
        s.contentDir = engine::DefaultContentDir();
        auto opened = platform::backend::BackendService::Open(std::move(s));
        if (!opened) {
            error = opened.Err().Report();
            return false;
        }
        service = opened.Value();
        world->Service<platform::backend::BackendClient>().Connect(service);
        game::PlayFabManager::Instance()->deviceUniqueIdentifier = "botmatch-device";
        bool signedIn = false;
        game::PlayFabManager::Instance()->LoginWithCustomID([&] { signedIn = true; }, nullptr);
        if (!RunUntil([&] { return signedIn; }, 600)) return Fail(error, "the sign-in never finished");
        for (const std::string& step : game::UILoginController::ChainSteps()) {
            bool done = false;
            game::UILoginController::RunNamedStep(step, [&] { done = true; }, [&](const auto&) { done = true; });
            if (!RunUntil([&] { return done; }, 600)) return Fail(error, step + " never finished");
        }
        return true;
    }

    // Signs in, loads, opens the map and runs until ten bots fight; false with `error` set when
    // a step never finished.
    bool Open(std::string& error) {
        if (!SignIn(error)) return false;
        engine::World::Scope scope(*world);
        auto& config = game::MatchDataController::Instance()->baseData;
        config.MaxTime = 100000;  // the clock never ends the measured play
        config.MaxPlayers = kFighters;
        config.InitAIAmount = {kFighters, kFighters + 1};
        config.AllowInitAIDruringMatch = false;
        auto& match = game::MatchController::S();
        match.currentMapID = "Map_City";
        match.currentGameMode = game::MatchController::GameMode::FreeKilling;
        match.useAI = true;
        match.isCreateAIFromStartMatch = true;
        world->Scenes().Load("Map_City");
        if (!RunUntil([] { return game::MatchContext::IsStarted(); }, 900)) return Fail(error, "the match never started");
        // Ten bots and nobody else: the own fighter leaves the map as it arrives.
        if (auto* m = game::MatchController::Instance())
            if (auto* own = m->characterController.Get()) world->Destroy(&own->GetGameObject());
        Step(1);
        if (Fighters().size() != size_t(kFighters))
            return Fail(error, std::to_string(Fighters().size()) + " fighters on the map, not " + std::to_string(kFighters));
        return true;
    }

    // Signs in and starts a zombie level alone, as the selection dialog does; true once its
    // count-in is over.
    bool OpenZombieLevel(const std::string& levelID, std::string& error) {
        if (!SignIn(error)) return false;
        engine::World::Scope scope(*world);
        auto& s = game::zombie::ZombieMatchController::S();
        s.levelID = levelID;
        s.difficultMode = game::zombie::ZombieMatchDataController::DifficultMode::Easy;
        s.maxPlayer = 1;
        const auto* level = game::zombie::ZombieMatchDataController::Instance()->GetLevelDataByLevelID(levelID);
        if (!level) return Fail(error, "no level " + levelID);
        world->Scenes().Load(level->MapID);
        if (!RunUntil([] { return game::MatchContext::IsStarted(); }, 900)) return Fail(error, "the level never started");
        return true;
    }

    void Step(int frames) {
        engine::World::Scope scope(*world);
        for (int i = 0; i < frames; ++i) world->Tick(kFrame);
    }
    void RunSeconds(float seconds) { Step(int(seconds / kFrame + 0.5f)); }

    std::vector<game::CharacterControllerInMatch*> Fighters() {
        engine::World::Scope scope(*world);
        return world->FindObjectsOfType<game::CharacterControllerInMatch>();
    }

    // The match's outcome in one line: every fighter's name, kills, deaths and place (to a
    // millimetre), in name order. Two runs of one seed must print the same line.
    std::string Results() {
        engine::World::Scope scope(*world);
        std::vector<std::string> rows;
        for (auto* f : Fighters()) {
            if (!f->data || !f->data->Stats) continue;
            const engine::Vec3 p = f->GetTransform().Position();
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s k%d d%d (%.3f %.3f %.3f)", f->data->Name.c_str(),
                          int(f->data->Stats->Kills), int(f->data->Stats->Dead), double(p.x), double(p.y),
                          double(p.z));
            rows.emplace_back(buf);
        }
        std::sort(rows.begin(), rows.end());
        std::string out;
        for (auto& r : rows) out += (out.empty() ? "" : "; ") + r;
        return out;
    }

private:
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            world->Tick(kFrame);
        }
        return done();
    }
    static bool Fail(std::string& error, std::string what) {
        error = std::move(what);
        return false;
    }

    std::filesystem::path dir;
    std::shared_ptr<platform::backend::BackendService> service;
    std::unique_ptr<engine::World> world;
};

}  // namespace botmatch
