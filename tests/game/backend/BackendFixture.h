#pragma once
// An embedded backend service on a temporary file with a clock the test sets, and worlds whose
// backend clients talk to it.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerTime.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "support/Harness.h"

namespace vtest {

inline game::ServerDateTime At(const char* text) {
    auto t = game::ParseServerTime(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(game::ServerDateTime{});
}

class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenService(); }

    // Opens (or opens again, as after a restart) the service on the same file.
    void OpenService() {
        service.reset();
        platform::backend::BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        s.clock = [this] { return *now; };
        auto r = platform::backend::BackendService::Open(s);
        ASSERT_TRUE(r.Ok()) << r.Err().Report();
        service = r.Value();
    }

    // A world whose backend client is connected to the service, with a device of its own.
    std::unique_ptr<TestWorld> MakeWorld(const std::string& name) {
        auto w = std::make_unique<TestWorld>(name);
        w->W().Service<platform::backend::BackendClient>().Connect(service);
        game::PlayFabManager::Instance()->deviceUniqueIdentifier = "device-" + name;
        return w;
    }

    static platform::backend::BackendClient& Client() {
        return engine::CurrentWorld().Service<platform::backend::BackendClient>();
    }

    // Signs the current world's player in with the device identity and waits for it.
    static bool SignIn(TestWorld& w) {
        bool done = false;
        auto use = w.Use();
        game::PlayFabManager::Instance()->LoginWithCustomID([&] { done = true; }, nullptr);
        return w.RunUntil([&] { return done; }, 30);
    }

    // Signs in and fills both caches.
    static bool SignInAndLoad(TestWorld& w) {
        if (!SignIn(w)) return false;
        bool done = false;
        auto use = w.Use();
        game::PlayFabManager::Instance()->GetAllData([&] { done = true; }, nullptr);
        return w.RunUntil([&] { return done; }, 30);
    }

    TempDir dir;
    std::shared_ptr<game::ServerDateTime> now = std::make_shared<game::ServerDateTime>(At("03/14/2026 10:00:00"));
    std::shared_ptr<platform::backend::BackendService> service;
};

}  // namespace vtest
