// A battle match online through the network server on the loopback: each player's world signs in
// to the server's backend over HTTP and plays in its rooms over UDP, as two games on two machines.
#include <chrono>
#include <functional>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "OnlineMatchFixture.h"
#include "platform/backend/BackendClient.h"
#include "platform/net/RemoteBackend.h"
#include "platform/net/RoomsLink.h"
#include "platform/net/ServerHost.h"
#include "platform/net/NetTestSupport.h"
#include "game/backend/PlayFabManager.h"
#include "game/battle/MatchOverDialog.h"
#include "game/foundation/DialogController.h"
#include "game/character/CharacterDataController.h"

using namespace game;
using namespace onlinematch;
using platform::backend::BackendClient;

namespace {

class OnlineMatchOverServer : public OnlineMatch {
protected:
    void SetUp() override {
        platform::net::ServerHostSettings s;
        s.port = 0;
        s.dataDir = dir.Path();
        s.roomsPeerTimeoutMs = 1000;  // a vanished game leaves its room soon
        s.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            serverLog.push_back(line);
        };
        auto h = platform::net::ServerHost::Start(s);
        ASSERT_TRUE(h.Ok()) << h.Err().Report();
        host = std::move(h.Value());
        serverPort = host->Port();
    }
    ~OnlineMatchOverServer() override {
        // The games leave before the server stops.
        while (!players.empty()) players.pop_back();
        host.reset();
    }

    // A player signed in to the server's backend, its rooms on the server. The server names a
    // player by its backend account, so the match record carries that ID.
    Player& Join(const std::string& name, int maxTime) {
        Player& p = OnlineMatch::Join(name, maxTime);
        auto use = p.Use();
        // Games on different devices draw different numbers: a free-for-all team is one such draw.
        p.W().GetRandom().Seed(uint32_t(1000 + players.size()));
        engine::World& w = p.W();
        auto& backend = w.Service<BackendClient>();
        platform::net::RemoteBackendSettings remote;
        remote.port = serverPort;
        remote.readTimeoutSeconds = 5;
        backend.ConnectToServer(remote);
        bool done = false, ok = false;
        backend.LoginWithCustomID("device-" + name, true, [&](const platform::backend::Result<platform::backend::SignInResult>& r) {
            ok = r.Ok();
            done = true;
        });
        EXPECT_TRUE(Await([&] { return done; })) << name << " got no sign-in answer";
        EXPECT_TRUE(ok) << name << " could not sign in";
        const std::string id = backend.PlayFabId();
        ids[name] = id;
        game::character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID = id;
        game::PlayFabManager::Instance()->playerProfile = game::PlayFabManager::PlayerProfileModel{id, name};
        platform::net::RoomsLinkSettings link;
        link.port = serverPort;
        link.timeoutMs = linkTimeoutMs;
        link.sessionTicket = [&w] { return w.Service<BackendClient>().SessionTicket(); };
        p.Client().UseServer(link);
        return p;
    }

    // Every player a frame, with real time for the network between; bounded.
    // `paceMs` between frames keeps match time near real time while the server's own timers run.
    bool Await(const std::function<bool()>& done, double seconds = 20, int paceMs = 2) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Round(paceMs);
        }
        return true;
    }
    // `seconds` of match time, the network served between frames.
    void Play(float seconds) {
        for (int i = 0; i < int(seconds * 30) + 1; ++i) Round();
    }
    void Round(int paceMs = 2) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
    }
    // `killer` kills `victim`, seen by every player; then the respawn.
    void Kill(Player& killer, Player& victim) {
        for (auto& p : players) {
            auto use = p->Use();
            CharacterControllerInMatch* f = FighterOf(*p, victim);
            ASSERT_NE(f, nullptr) << p->name << " has no fighter of " << victim.name;
            f->GetHit(100000, IdOf(killer), false);
        }
        Play(4);
    }

    std::string IdOf(const Player& p) { return ids[p.name]; }
    CharacterControllerInMatch* FighterOf(Player& viewer, Player& owner) { return FighterOf(viewer, IdOf(owner)); }
    CharacterControllerInMatch* FighterOf(Player& viewer, const std::string& id) {
        for (CharacterControllerInMatch* f : Fighters(viewer))
            if (f->data && f->data->ID == id) return f;
        return nullptr;
    }

    void StartAllOverServer() {
        Player& first = *players.front();
        {
            auto use = first.Use();
            game::RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", 4, 0, true);
        }
        ASSERT_TRUE(Await([&] { return first.Client().InRoom(); })) << first.name << " made no room";
        roomName = first.Client().CurrentRoom()->name;
        for (size_t i = 1; i < players.size(); ++i) {
            Player& p = *players[i];
            {
                auto use = p.Use();
                platform::rooms::Properties props;
                props.Set("PlayerID", IdOf(p));
                props.Set("Status", std::string("Playing"));
                p.Client().SetLocalPlayerProperties(props);
                game::PhotonNetworkManager::Instance()->JoinRoom(roomName);
            }
            ASSERT_TRUE(Await([&] { return p.Client().InRoom(); })) << p.name << " joined no room";
        }
        for (auto& p : players) EnterMap(*p);
        ASSERT_TRUE(Await([&] {
            for (auto& p : players)
                if (!Match(*p) || !Match(*p)->characterController || Fighters(*p).size() != players.size()) return false;
            return true;
        })) << "not every player sees " << players.size() << " fighters";
    }

    std::vector<std::string> ServerLog() {
        std::lock_guard lock(logMutex);
        return serverLog;
    }

    vtest::TempDir dir;
    std::unique_ptr<platform::net::ServerHost> host;
    int serverPort = 0;
    int linkTimeoutMs = 5000;
    std::map<std::string, std::string> ids;
    std::mutex logMutex;
    std::vector<std::string> serverLog;
};

TEST_F(OnlineMatchOverServer, AMatchPlayedToItsEndThroughTheServerEndsTheSameOnBoth) {
    Player& a = Join("Anna", 12);
    Player& b = Join("Bo", 12);
    if (HasFailure()) return;
    ASSERT_NE(IdOf(a), IdOf(b));
    StartAllOverServer();
    if (HasFatalFailure()) return;
    // The room is the server's, not one in this process.
    for (Player* p : {&a, &b}) {
        EXPECT_TRUE(p->Client().UsesServer() && p->W().Service<BackendClient>().UsesServer()) << p->name;
    }
    const std::string version = a.Client().GameVersion();
    EXPECT_EQ(host->Rooms()->RoomNames(version), std::vector<std::string>{roomName});
    EXPECT_TRUE(service->RoomNames(version).empty());
    // The server's identities are the ones in the room.
    EXPECT_EQ(a.Client().UserId(), IdOf(a));
    EXPECT_EQ(b.Client().UserId(), IdOf(b));
    ASSERT_TRUE(Await([&] { return a.Client().CurrentRoom()->properties.Text("CurrentPlayers") == "2"; }));
    // The joiner's clock is the master's.
    ASSERT_TRUE(Await([&] { return std::abs(Match(b)->remainingTimeOfThisMatch - Match(a)->remainingTimeOfThisMatch) <= 1; }));
    // Bo kills Anna twice on the way.
    for (int i = 0; i < 2; ++i) {
        Kill(b, a);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(Await([&] { return Over(a) && Over(b); })) << "the match did not end on both";
    ASSERT_TRUE(Await([&] { return a.Client().CurrentRoom()->properties.Text("Status") == "Over"; }));
    EXPECT_EQ(Match(b)->remainingTimeOfThisMatch, 0);
    for (Player* p : {&a, &b}) {
        MatchController* m = Match(*p);
        auto use = p->Use();
        m->GetListPlayer();
        EXPECT_EQ(Kills(FighterOf(*p, b)), 2) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, a)), 2) << p->name;
        EXPECT_EQ(Kills(FighterOf(*p, a)), 0) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, b)), 0) << p->name;
        EXPECT_EQ(m->GetPlayerRank(IdOf(b), false), 1) << p->name;
        EXPECT_EQ(m->GetPlayerRank(IdOf(a), false), 0) << p->name;
    }
    {
        auto use = b.Use();
        EXPECT_EQ(StatsDataController::Instance()->statsInMatch->Kills, 2);
    }
    // Nobody was dropped or refused on the way.
    for (const std::string& line : ServerLog()) ADD_FAILURE() << "server: " << line;
}

// The master's game vanishes mid-match without a word: the server drops it from the room, a
// remaining player takes the clock on, and the match still ends the same for those left.
TEST_F(OnlineMatchOverServer, TheMastersGameVanishesMidMatchAndTheOthersPlayItToTheEnd) {
    Player& a = Join("Anna", 40);
    Player& b = Join("Bo", 40);
    Player& c = Join("Cy", 40);
    if (HasFailure()) return;
    StartAllOverServer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(a.Client().IsMasterClient());
    Kill(b, c);
    if (HasFatalFailure()) return;
    const float before = Match(b)->remainingTimeOfThisMatch;
    const std::string anna = IdOf(a);
    a.Client().Link()->Sever();
    players.erase(players.begin());  // `a` is gone from here on
    ASSERT_TRUE(Await(
        [&] {
            return (b.Client().IsMasterClient() || c.Client().IsMasterClient()) && Fighters(b).size() == 2 &&
                   Fighters(c).size() == 2;
        },
        10, 10))
        << "the vanished master is still in the match";
    EXPECT_EQ(b.Client().CurrentRoom()->ActiveCount(), 2);
    EXPECT_EQ(FighterOf(b, anna), nullptr);
    EXPECT_EQ(FighterOf(c, anna), nullptr);
    Kill(b, c);
    if (HasFatalFailure()) return;
    // The clock went on from where the old master left it, and runs out on both.
    EXPECT_LT(Match(b)->remainingTimeOfThisMatch, before);
    ASSERT_TRUE(Await([&] { return Over(b) && Over(c); })) << "the match did not end for those left";
    for (Player* p : {&b, &c}) {
        MatchController* m = Match(*p);
        EXPECT_EQ(m->remainingTimeOfThisMatch, 0) << p->name;
        auto use = p->Use();
        m->GetListPlayer();
        EXPECT_EQ(Kills(FighterOf(*p, b)), 2) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, c)), 2) << p->name;
        EXPECT_EQ(m->GetPlayerRank(IdOf(b), false), 1) << p->name;
        EXPECT_EQ(m->GetPlayerRank(IdOf(c), false), 0) << p->name;
    }
}

// The server program itself, killed mid-match and started again on its port.
class OnlineMatchOverKilledServer : public OnlineMatchOverServer {
protected:
    void SetUp() override {
        server = std::make_unique<nettest::ServerProcess>(dir.Path());
        serverPort = server->Port();
        linkTimeoutMs = 1000;
        ASSERT_NE(serverPort, 0);
    }
    ~OnlineMatchOverKilledServer() override {
        while (!players.empty()) players.pop_back();
    }
    static bool Alerted(Player& p) {
        auto* alert = p.TW()->FindIncludingInactive("ConfirmAlertDialog");
        return alert && alert->ActiveInHierarchy() && p.Read("ConfirmAlertDialog/Main/Title") == "CONNECTION FAILED";
    }
    static int ShowingAlerts(Player& p) {
        auto use = p.Use();
        int n = 0;
        for (auto* d : game::DialogController::ShowingDialogs()) n += d->GetGameObject().Name().find("ConfirmAlertDialog") != std::string::npos;
        return n;
    }
    static std::string Tail(Player& p) {
        std::string all;
        const auto& lines = p.TW().Log().Lines();
        for (const auto& l : lines)
            if (l.text.find("Photon") != std::string::npos || l.text.find("onnect") != std::string::npos ||
                l.text.find("Alert") != std::string::npos)
                all += l.text + "\n";
        return all;
    }
    std::unique_ptr<nettest::ServerProcess> server;
};

TEST_F(OnlineMatchOverKilledServer, TheGamesAreToldStaySignedInAndTheirRewardsLandOnceTheServerIsBack) {
    Player& a = Join("Anna", 60);
    Player& b = Join("Bo", 60);
    if (HasFailure()) return;
    StartAllOverServer();
    if (HasFatalFailure()) return;
    Kill(b, a);
    if (HasFatalFailure()) return;
    std::map<std::string, std::string> tickets;
    for (Player* p : {&a, &b}) tickets[p->name] = p->W().Service<BackendClient>().SessionTicket();

    server->Kill(SIGKILL);
    ASSERT_TRUE(Await([&] { return Alerted(a) && Alerted(b); }, 15))
        << "the lost server was not told: in room " << a.Client().InRoom() << " state " << int(a.Client().State())
        << " alerted " << Alerted(a) << Alerted(b) << " found " << (a.TW()->FindIncludingInactive("ConfirmAlertDialog") != nullptr)
        << " showing " << ShowingAlerts(a) << " title " << a.Read("ConfirmAlertDialog/Main/Title") << "\n"
        << Tail(a);
    for (Player* p : {&a, &b}) {
        EXPECT_TRUE(p->TW().Log().HasPart("the connection to the server was lost")) << p->name;
        EXPECT_FALSE(p->Client().InRoom()) << p->name;
    }
    // The match's rewards, granted while the server is down: kept, not lost.
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        game::MatchOverDialog::Grant(120, 3, 10, game::character::CharacterDataController::Instance()->currentCharacterData.Level);
    }
    Play(3);
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        EXPECT_GT(game::PlayFabManager::Instance()->PendingWrites(), 0u) << p->name << " dropped its rewards";
    }

    server = std::make_unique<nettest::ServerProcess>(dir.Path(), std::vector<std::string>{
        "--test-server", "--listen", "127.0.0.1:" + std::to_string(serverPort)});
    ASSERT_EQ(server->Port(), serverPort) << server->Errors();
    ASSERT_TRUE(Await(
        [&] {
            for (Player* p : {&a, &b}) {
                auto use = p->Use();
                if (game::PlayFabManager::Instance()->PendingWrites() > 0) return false;
            }
            return true;
        },
        60, 1))
        << "the kept rewards were not sent to the server once it was back";
    // Still signed in with the tickets of before the kill, and the rewards are the backend's.
    platform::net::RemoteBackendSettings remote;
    remote.port = serverPort;
    platform::net::RemoteBackend direct(remote);
    for (Player* p : {&a, &b}) {
        EXPECT_EQ(p->W().Service<BackendClient>().SessionTicket(), tickets[p->name]) << p->name;
        auto inventory = direct.GetUserInventory(tickets[p->name]);
        ASSERT_TRUE(inventory.Ok()) << p->name << ": " << inventory.Err().Report();
        EXPECT_EQ(inventory.Value().virtualCurrency["GO"], 120) << p->name;
        EXPECT_EQ(inventory.Value().virtualCurrency["GE"], 3) << p->name;
    }
    // The alert's way back reaches the rooms again on the same sign-in.
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        game::PhotonNetworkManager::Instance()->Connect(nullptr, nullptr, true);
    }
    ASSERT_TRUE(Await([&] { return a.Client().IsConnected() && b.Client().IsConnected(); })) << server->Errors();
}

}  // namespace
