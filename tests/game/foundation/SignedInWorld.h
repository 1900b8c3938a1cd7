#pragma once
// The embedded backend on a temporary file, publishing the content folder's title data, and a
// world with the foundation's screens whose player is signed in with both caches filled. Tests
// change what a key reads by editing the title-data cache, as a fresh login would have read it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "game/backend/PlayFabManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"

namespace vtest {

class SignedInWorld {
public:
    explicit SignedInWorld(const std::string& name = "player") {
        platform::backend::BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        s.contentDir = engine::DefaultContentDir();
        auto r = platform::backend::BackendService::Open(s);
        EXPECT_TRUE(r.Ok());
        service = r.Value();
        world = MakeWorld(name);
    }

    // Another world (a later run of the game) on the same data folder and backend.
    std::unique_ptr<FoundationWorld> MakeWorld(const std::string& name) {
        auto w = std::make_unique<FoundationWorld>(DefaultOptions(name, dir.File("data")));
        auto use = w->tw.Use();
        w->tw->Service<platform::backend::BackendClient>().Connect(service);
        game::PlayFabManager::Instance()->deviceUniqueIdentifier = "device-" + name;
        bool signedIn = false, loaded = false;
        game::PlayFabManager::Instance()->LoginWithCustomID([&] { signedIn = true; }, nullptr);
        EXPECT_TRUE(w->tw.RunUntil([&] { return signedIn; }, 60));
        game::PlayFabManager::Instance()->GetAllData([&] { loaded = true; }, nullptr);
        EXPECT_TRUE(w->tw.RunUntil([&] { return loaded; }, 60));
        return w;
    }

    // What the title-data cache answers for `key`; an empty optional removes the key.
    static void SetTitleData(const std::string& key, std::optional<std::string> value) {
        auto& cache = game::PlayFabManager::Instance()->titleDataResult;
        if (!cache) cache.emplace();
        if (value) (*cache)[key] = *value;
        else cache->erase(key);
    }

    FoundationWorld& F() { return *world; }
    TestWorld& W() { return world->tw; }

    TempDir dir;
    std::shared_ptr<platform::backend::BackendService> service;
    std::unique_ptr<FoundationWorld> world;
};

}  // namespace vtest
