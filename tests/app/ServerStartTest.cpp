// The game started with --server: both clients on the server, nothing of the backend kept locally.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/GameStart.h"
#include "platform/backend/BackendClient.h"
#include "platform/net/ServerHost.h"
#include "platform/rooms/RoomsClient.h"
#include "support/Harness.h"

namespace {

using platform::backend::BackendClient;

TEST(ServerStart, TheGameSignsInOnTheServerAndItsRoomsConnectThere) {
    vtest::TempDir serverDir, gameDir;
    platform::net::ServerHostSettings s;
    // Port 0 asks the operating system for any free port, so parallel runs do not collide; the
    // port really taken is read back through Port() when the game's server address is built.
    s.port = 0;
    s.dataDir = serverDir.Path();
    auto host = platform::net::ServerHost::Start(s);
    ASSERT_TRUE(host.Ok()) << host.Err().Report();

    vtest::TestWorld tw(vtest::DefaultOptions("game", gameDir.Path()));
    app::StartGame(tw.W(), {gameDir.Path(), "", "127.0.0.1:" + std::to_string(host.Value()->Port())});
    auto& backend = tw->Service<BackendClient>();
    auto& rooms = platform::rooms::RoomsClient::Of(tw.W());
    ASSERT_TRUE(backend.UsesServer());
    ASSERT_TRUE(rooms.UsesServer());
    // With a server address given, no local database file may appear in the game's folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(gameDir.Path()) / "backend.sqlite"));

    // Steps the game until the condition holds or ten seconds of real time pass. The short sleep
    // lets the server's answers arrive between steps, and the closing call of done() still counts
    // a condition met by the last step.
    auto wait = [&](const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            tw.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    bool signedIn = false;
    // The answer comes through the callback, so a refused sign-in leaves signedIn false and shows
    // up as a timeout in the wait below.
    backend.LoginWithCustomID("desk-1", true, [&](const auto& r) { signedIn = r.Ok(); });
    ASSERT_TRUE(wait([&] { return signedIn; }));
    EXPECT_EQ(host.Value()->Backend()->PlayerCount(), 1u);
    ASSERT_TRUE(rooms.Connect("1"));
    ASSERT_TRUE(wait([&] { return rooms.InLobby(); }));
    EXPECT_EQ(rooms.UserId(), backend.PlayFabId());
}

TEST(ServerStart, ABadServerAddressIsLoggedAndTheGameStillStarts) {
    vtest::TempDir gameDir;
    vtest::TestWorld tw(vtest::DefaultOptions("game", gameDir.Path()));
    app::StartGame(tw.W(), {gameDir.Path(), "", "host:99999"});
    // 99999 is above 65535, the highest TCP port, so the address cannot be used.
    EXPECT_TRUE(tw.Log().HasPart("server: the server port in \"host:99999\""));
    tw.Step(3);
}

}  // namespace
