#pragma once
// The login as the game runs it on a player's device: the real gateway on the embedded backend
// (publishing the content's title data, on a fixed clock), the social and Google sandboxes, the
// dialogs and bundles, no seams set.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/web/WebClient.h"
#include "game/Game.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "platform/google/GoogleAccounts.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/sandbox/SandboxTokenVerifier.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSdk.h"
#include "support/Harness.h"

namespace vtest {

class RealLoginFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenService(engine::DefaultContentDir()); }

    // The backend publishing the title data of `contentDir`.
    void OpenService(const std::string& contentDir, bool socialVerifier = true) {
        platform::backend::BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        s.contentDir = contentDir;
        if (socialVerifier) s.verifier = std::make_shared<platform::sandbox::SandboxTokenVerifier>(network, accounts);
        s.clock = [] { return platform::backend::TimePoint(std::chrono::seconds(1773482400)); };  // 2026-03-14 10:00
        auto r = platform::backend::BackendService::Open(s);
        ASSERT_TRUE(r.Ok()) << r.Err().Report();
        service = r.Value();
    }

    // A run of the game on the player's device: what main() does, then the "Login" scene.
    // `remembered`: a device that has agreed and signed in as a guest before.
    std::unique_ptr<vtest::TestWorld> StartGame(bool remembered = false, const std::string& device = "device") {
        auto w = std::make_unique<vtest::TestWorld>(vtest::DefaultOptions(device, dir.File(device)));
        auto use = w->Use();
        w->W().Service<platform::backend::BackendClient>().Connect(service);
        w->W().Service<platform::social::SocialSdk>().UseNetwork(network);
        w->W().Service<platform::google::GoogleSignIn>().UseAccounts(accounts);
        if (remembered) {
            auto& prefs = w->W().Prefs();
            prefs.SetInt("AgreedPrivacyPolicy", 1);
            prefs.SetInt("isLoggedInBefore", 1);
            prefs.SetString("loggedInType", "CustomID");
        }
        // Bundle downloads from the web meet a server that has none.
        w->W().Service<engine::web::WebClient>().RouteFixed("https://cdn.vexmora.test/", {404, "missing", "HTTP 404"});
        game::Game::Install(w->W());
        w->W().Scenes().Load("Login");
        w->Step(2);
        return w;
    }

    static std::string Scene(vtest::TestWorld& w) { return w->Scenes().ActiveName(); }
    // The last lines of the log, for a failure message.
    static std::string Dump(vtest::TestWorld& w) {
        const auto& lines = w.Log().Lines();
        std::string out;
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) out += lines[i].text + "\n";
        return out;
    }
    static int ErrorsFrom(vtest::TestWorld& w, const std::string& prefix) {
        int n = 0;
        for (const auto& line : w.Log().Lines())
            if (line.level == engine::LogLevel::Error && line.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    vtest::TempDir dir;
    std::shared_ptr<platform::social::SocialNetwork> network = std::make_shared<platform::social::SocialNetwork>();
    std::shared_ptr<platform::google::GoogleAccounts> accounts = std::make_shared<platform::google::GoogleAccounts>();
    std::shared_ptr<platform::backend::BackendService> service;
};

}  // namespace vtest
