// The rooms over UDP on the loopback: game worlds meeting in a room through the server.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "NetTestSupport.h"
#include "engine/GameObject.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "platform/net/RemoteBackend.h"
#include "platform/net/RoomsLink.h"
#include "platform/net/RoomsUdpServer.h"
#include "platform/net/RoomsWire.h"
#include "platform/rooms/RoomsFixture.h"

namespace nettest {
namespace {

using namespace platform::rooms;
using platform::backend::BackendClient;
using platform::backend::Result;
using platform::backend::SignInResult;
using roomstest::EventLog;
using roomstest::Pawn;

// Both the worlds' BackendClient and the tests that call RemoteBackend directly use these
// settings; fields not set here keep their defaults.
platform::net::RemoteBackendSettings BackendAt(int port) {
    platform::net::RemoteBackendSettings s;
    s.port = port;
    s.readTimeoutSeconds = 5;
    return s;
}

// One in-process server and a growing list of game worlds that share it. worlds[i] and logs[i]
// belong together, and the index is zero-based while actor numbers start at 1: after AllInRoom,
// world 0 is actor 1, so PawnOf(1, 1) reads "in world 1, the pawn owned by world 0".
class NetRooms : public ::testing::Test {
protected:
    void SetUp() override { Serve(); }
    // Pops from the back so that the worlds go newest first, while the server is still up; a
    // vector left to itself promises no such order.
    ~NetRooms() override {
        while (!worlds.empty()) worlds.pop_back();
    }
    void Serve() {
        platform::net::ServerHostSettings s;
        // Port 0 asks for any free port; the real one is read back from the host below and handed
        // to every client.
        s.port = 0;
        s.dataDir = dir.Path();
        // Short enough that a severed client is noticed well inside the ten seconds RunUntil
        // allows.
        s.roomsPeerTimeoutMs = 1000;
        // The fuzzing test opens its connections one after another, faster than they close.
        s.maxConnectionsPerAddress = 64;
        // The server writes lines from its own threads while the test reads them in Logged, so
        // both sides take logMutex.
        s.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        auto h = platform::net::ServerHost::Start(s);
        ASSERT_TRUE(h.Ok()) << h.Err().Report();
        host = std::move(h.Value());
        port = host->Port();
    }

    // A world signed in to the server's backend (unless `signIn` is off), its rooms on the server.
    vtest::TestWorld& AddClient(const std::string& name, bool signIn = true) {
        // The vector may move its pointers when it grows, but each world stays at its heap
        // address, so the references returned for earlier clients remain valid.
        worlds.push_back(std::make_unique<vtest::TestWorld>(name));
        vtest::TestWorld& tw = *worlds.back();
        engine::World& w = tw.W();
        engine::World::Scope scope(w);
        // Each world registers the template itself, because an Instantiate arriving from another
        // client names it only as "Pawn". Observing the transform is what makes the owner's
        // position reach the copies.
        w.GetResources().RegisterTemplate("Pawn", [](engine::GameObject& root) {
            root.AddComponent<NetworkView>()->SetObserveTransform(true);
            root.AddComponent<Pawn>();
        });
        engine::GameObject* go = w.CreateObject("Events");
        // logs keeps a raw pointer to a component of this object, so the object has to live as
        // long as its world.
        w.DontDestroyOnLoad(go);
        logs.push_back(go->AddComponent<EventLog>());
        auto& backend = w.Service<BackendClient>();
        backend.ConnectToServer(BackendAt(port));
        if (signIn) {
            bool done = false;
            // The callback writes to a local by reference, so the wait below must come before this
            // block ends. The custom id is built from the name: "A" signs in as "device-A", which
            // the reconnect test uses again.
            backend.LoginWithCustomID("device-" + name, true, [&](const Result<SignInResult>& r) {
                EXPECT_TRUE(r.Ok());
                done = true;
            });
            // EXPECT rather than ASSERT, since ASSERT needs a function returning void and this one
            // returns a reference.
            EXPECT_TRUE(AwaitNet(tw, [&] { return done; }));
        }
        platform::net::RoomsLinkSettings link;
        link.port = port;
        link.timeoutMs = 1000;
        // A function instead of a stored string: the link asks for the ticket when it needs it, so
        // a later sign-in is picked up without calling UseServer again.
        link.sessionTicket = [&w] { return w.Service<BackendClient>().SessionTicket(); };
        RoomsClient::Of(w).UseServer(link);
        return tw;
    }

    engine::World& W(size_t i) { return worlds[i]->W(); }
    RoomsClient& C(size_t i) { return RoomsClient::Of(W(i)); }
    EventLog& E(size_t i) { return *logs[i]; }

    // Every world a frame, with real time for the network between; bounded.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The condition is tested before the deadline, so one that already holds succeeds without
        // a step. All worlds advance together because an answer to one client often needs frames
        // in another.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            for (auto& w : worlds) w->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Connect only starts the attempt, so its true result says nothing about the outcome; reaching
    // the lobby is what ends the wait. A failed ASSERT in these helpers leaves the helper, not the
    // test that called it.
    void ConnectToLobby(size_t i) {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).Connect("1"));
        ASSERT_TRUE(RunUntil([&] { return C(i).InLobby(); })) << "client " << i << " never reached the lobby";
    }
    // Waits only for the creator's own view of the room. Other clients learn of it later through
    // their room lists.
    void Create(size_t i, const std::string& name, RoomOptions options = {}) {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).CreateRoom(name, options));
        ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }));
    }
    // For a join that should succeed. A test of a refusal calls JoinRoom itself and waits for the
    // event, since InRoom would never turn true.
    void Join(size_t i, const std::string& name, const std::string& password = "") {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).JoinRoom(name, password));
        ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }));
    }
    // World 0 creates the room and the rest join in index order, which fixes the actor numbers as
    // index plus one and makes world 0 the master client.
    void AllInRoom(const std::string& name = "1001") {
        for (size_t i = 0; i < worlds.size(); ++i) ConnectToLobby(i);
        Create(0, name);
        for (size_t i = 1; i < worlds.size(); ++i) Join(i, name);
        // Join returns once the joining client is in, while the earlier ones may not have heard of
        // it yet. With three worlds this waits until each of them counts three active players.
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < worlds.size(); ++i)
                if (!C(i).CurrentRoom() || C(i).CurrentRoom()->ActiveCount() != int(worlds.size())) return false;
            return true;
        }));
    }
    // Creates the pawn in world i only; the other worlds get their copies some frames later, so
    // tests wait on PawnOf before they touch one. Null if Instantiate gives no object.
    Pawn* Spawn(size_t i) {
        engine::World::Scope scope(W(i));
        auto* go = C(i).Instantiate("Pawn", {1, 2, 3}, engine::math::Identity());
        return go ? go->GetComponent<Pawn>() : nullptr;
    }
    // Looks up world i's own copy by the actor that owns it. Null until the copy has arrived,
    // which makes it usable as a polling condition; with several pawns of one owner it returns the
    // first found.
    Pawn* PawnOf(size_t i, int owner) {
        for (Pawn* p : W(i).FindObjectsOfType<Pawn>())
            if (p->GetComponent<NetworkView>()->OwnerActor() == owner) return p;
        return nullptr;
    }
    static NetworkView* ViewOf(Pawn* p) { return p->GetComponent<NetworkView>(); }
    // True if `part` occurs inside some line logged so far. It does not wait, so call it after an
    // event that implies the line was written.
    bool Logged(const std::string& part) {
        std::lock_guard lock(logMutex);
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared first, so it is destroyed last, after the server that keeps its data there. A
    // restarted server gets the same directory.
    vtest::TempDir dir;
    std::unique_ptr<platform::net::ServerHost> host;
    int port = 0;
    std::mutex logMutex;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<vtest::TestWorld>> worlds;
    // Not owned: each log belongs to the world at the same index.
    std::vector<EventLog*> logs;
};

// Walks two clients through one whole session. The steps build on each other: the listing needs
// the room, the password check needs the listing to have arrived, and the calls need both players
// inside.
TEST_F(NetRooms, TwoGamesMeetInARoomAndShareCallsPropertiesAndObjects) {
    AddClient("A");
    AddClient("B");
    // The user id a peer sees is the backend account the server found for the session.
    ConnectToLobby(0);
    ConnectToLobby(1);
    EXPECT_EQ(C(0).UserId(), W(0).Service<BackendClient>().PlayFabId());
    EXPECT_EQ(C(1).UserId(), W(1).Service<BackendClient>().PlayFabId());

    RoomOptions options;
    options.maxPlayers = 2;
    options.password = "secret";
    options.customProperties.Set("MapID", "Map_City");
    // Only the properties named here are expected in the lobby's listing, where client 1 reads
    // MapID before it has joined.
    options.lobbyProperties = {"MapID"};
    Create(0, "1001", options);
    ASSERT_TRUE(RunUntil([&] { return !C(1).RoomList().empty(); }));
    // A reference into client 1's list, so it is read here, before further frames can change that
    // list.
    const RoomInfo& listed = C(1).RoomList()[0];
    EXPECT_TRUE(listed.hasPassword);
    EXPECT_EQ(listed.properties.Text("MapID"), "Map_City");
    {
        engine::World::Scope scope(W(1));
        // True although the password is wrong: the request was sent, and the server's refusal
        // comes back later as the JoinFailed event. The client stays usable, as the next join
        // shows.
        ASSERT_TRUE(C(1).JoinRoom("1001", "guess"));
    }
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("JoinFailed WrongPassword"); }));
    Join(1, "1001", "secret");
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("PlayerEntered 2"); }));
    ASSERT_NE(C(0).FindPlayer(2), nullptr);
    // Client 0's record of actor 2 must hold the same id that client 1 knows for itself, which
    // ties the player to the account.
    EXPECT_EQ(C(0).FindPlayer(2)->userId, C(1).UserId());

    {
        engine::World::Scope scope(W(0));
        C(0).SetRoomProperties({{"Status", "Playing"}});
        C(0).SetLocalPlayerProperties({{"Team", 1}});
    }
    ASSERT_TRUE(RunUntil([&] {
        const Player* a = C(1).FindPlayer(1);
        // Team counts as arrived when it is nonzero; the value sent is 1. Both writes are awaited
        // together because they may land in different frames.
        return C(1).CurrentRoom()->properties.Text("Status") == "Playing" && a && a->properties.Get<int>("Team");
    }));

    Pawn* mine = Spawn(0);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    {
        engine::World::Scope scope(W(0));
        // Targets::All includes the sender, so this call also runs on `mine`. That is why the
        // later wait expects two calls there: SetLabel at index 0 and Guarded at index 1.
        ViewOf(mine)->Rpc("SetLabel", Targets::All, "hello");
        mine->GetTransform().SetPosition({5, 0, 0});
    }
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1)->calls.size() == 1; }));
    // The receiver records the sender as actor 1, the owner, so this call carries no "forged"
    // mark.
    EXPECT_EQ(PawnOf(1, 1)->calls[0], "SetLabel hello from 1");
    // The owner's stream moves the copy.
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1)->GetTransform().Position().x == 5.0f; }));
    // A call on a view the sender does not own shows as forged at the receiver.
    {
        engine::World::Scope scope(W(1));
        ViewOf(PawnOf(1, 1))->Rpc("Guarded", Targets::Others);
    }
    ASSERT_TRUE(RunUntil([&] { return mine->calls.size() == 2; }));
    EXPECT_EQ(mine->calls[1], "Guarded from 2 forged");
}

// Connect still returns true here, as the refusal is decided by the server. The test checks both
// ends: the client gets a ConnectFailed event and the server logs its reason.
TEST_F(NetRooms, AConnectionWithoutASignedInSessionIsRefused) {
    AddClient("stranger", false);
    engine::World::Scope scope(W(0));
    ASSERT_TRUE(C(0).Connect("1"));
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("ConnectFailed ServiceUnavailable"); }));
    EXPECT_FALSE(C(0).IsConnected());
    EXPECT_TRUE(Logged("has no signed-in session"));
}

TEST_F(NetRooms, AClientThatVanishesLeavesTheRoomAndTheOthersGoOn) {
    AddClient("A");
    AddClient("B");
    AddClient("C");
    AllInRoom();
    // The master's game dies without a word.
    C(0).Link()->Sever();
    // The server has to find the silence by its peer timeout, one second in this fixture, before
    // it tells the others.
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("PlayerLeft 1") && E(2).Has("PlayerLeft 1"); }));
    // Either of the two remaining clients may take over, so the test does not fix which one.
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient() || C(2).IsMasterClient(); }));
    EXPECT_EQ(C(1).CurrentRoom()->ActiveCount(), 2);
    // World 1 is actor 2, so its pawn shows up in world 2 as PawnOf(2, 2). A new object and a call
    // on it show that the room still relays after losing its master.
    Pawn* mine = Spawn(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(RunUntil([&] { return PawnOf(2, 2) != nullptr; }));
    {
        engine::World::Scope scope(W(1));
        // Targets::Others leaves the sender out, so the single call is looked for on world 2's
        // copy.
        ViewOf(mine)->Rpc("Ping", Targets::Others);
    }
    ASSERT_TRUE(RunUntil([&] { return PawnOf(2, 2)->calls.size() == 1; }));
}

TEST_F(NetRooms, AStoppedServerTellsItsClientsAndTheyMayReconnectLater) {
    AddClient("A");
    AddClient("B");
    AllInRoom();
    // Unlike a killed server, a stopped one can still notify its clients. It must also give up the
    // port here, because the next server binds it while this host object still exists.
    host->Stop();
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("Disconnected DisconnectByServer") && E(1).Has("Disconnected DisconnectByServer"); }));
    EXPECT_FALSE(C(0).InRoom());
    // The server comes back on the same port; the player signs in again and reconnects.
    platform::net::ServerHostSettings s;
    // The fixed port matters: Reconnect goes back to the address the link was given in AddClient.
    s.port = port;
    // The same directory carries over the account "device-A" that AddClient signed in with.
    s.dataDir = dir.Path();
    auto again = platform::net::ServerHost::Start(s);
    ASSERT_TRUE(again.Ok()) << again.Err().Report();
    host = std::move(again.Value());
    auto& backend = W(0).Service<BackendClient>();
    bool done = false;
    // `done` takes the result itself, so a refused sign-in shows up as the wait running out.
    backend.LoginWithCustomID("device-A", false, [&](const Result<SignInResult>& r) { done = r.Ok(); });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    engine::World::Scope scope(W(0));
    ASSERT_TRUE(C(0).Reconnect());
    ASSERT_TRUE(RunUntil([&] { return C(0).InLobby(); }));
}

// Uses the server program and not the fixture's in-process host, since only a separate process can
// be killed without ending the test. It then checks three things in turn: the clients notice, the
// database is whole, and the old tickets still work.
TEST(NetRoomsProgram, AServerKilledMidMatchComesBackWithItsPlayersStillSignedIn) {
    vtest::TempDir dir;
    ServerProcess server(dir.Path());
    ASSERT_NE(server.Port(), 0);
    std::vector<std::unique_ptr<vtest::TestWorld>> worlds;
    std::vector<EventLog*> logs;
    // The same set-up as AddClient without the Pawn template, as no objects are spawned here. Each
    // client is brought to the lobby before the next one starts.
    for (const char* name : {"A", "B"}) {
        worlds.push_back(std::make_unique<vtest::TestWorld>(name));
        engine::World& w = worlds.back()->W();
        engine::World::Scope scope(w);
        auto* go = w.CreateObject("Events");
        logs.push_back(go->AddComponent<EventLog>());
        w.Service<BackendClient>().ConnectToServer(BackendAt(server.Port()));
        bool done = false;
        w.Service<BackendClient>().LoginWithCustomID(std::string("device-") + name, true,
                                                     [&](const Result<SignInResult>& r) { done = r.Ok(); });
        ASSERT_TRUE(AwaitNet(*worlds.back(), [&] { return done; }));
        platform::net::RoomsLinkSettings link;
        link.port = server.Port();
        link.timeoutMs = 1000;
        link.sessionTicket = [&w] { return w.Service<BackendClient>().SessionTicket(); };
        RoomsClient::Of(w).UseServer(link);
        ASSERT_TRUE(RoomsClient::Of(w).Connect("1"));
        ASSERT_TRUE(AwaitNet(*worlds.back(), [&] { return RoomsClient::Of(w).InLobby(); }));
    }
    // These stay valid to the end, since the worlds outlive the server's death and the restart.
    auto& a = RoomsClient::Of(worlds[0]->W());
    auto& b = RoomsClient::Of(worlds[1]->W());
    {
        engine::World::Scope scope(worlds[0]->W());
        a.CreateRoom("1001", {});
    }
    ASSERT_TRUE(AwaitNet(*worlds[0], [&] { return a.InRoom(); }));
    {
        engine::World::Scope scope(worlds[1]->W());
        b.JoinRoom("1001");
    }
    ASSERT_TRUE(AwaitNet(*worlds[1], [&] { return b.InRoom(); }));
    // SIGKILL cannot be caught, so no goodbye is sent and the clients depend on their one second
    // timeout. Kill also waits for the process to end, so nothing is writing when the database is
    // opened below.
    server.Kill(SIGKILL);
    auto lost = [&] { return logs[0]->Has("Disconnected DisconnectByServer") && logs[1]->Has("Disconnected DisconnectByServer"); };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lost() && std::chrono::steady_clock::now() < until) {
        // Both worlds must be stepped in the same loop: each finds out about the loss in its own
        // frames.
        vtest::StepAll({worlds[0].get(), worlds[1].get()});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(lost());
    EXPECT_FALSE(a.InRoom());
    sqlite3* db = nullptr;
    // Opened read-only so that the check cannot alter the file the next server starts from.
    ASSERT_EQ(sqlite3_open_v2(server.DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite answers integrity_check with the single row "ok" when it finds no damage, and with
    // descriptions of the problems otherwise.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Back on the same port: both games go on with the tickets they hold, without a new sign-in.
    const std::string port = std::to_string(server.Port());
    ServerProcess again(dir.Path(), {"--test-server", "--listen", "127.0.0.1:" + port});
    ASSERT_EQ(again.Port(), server.Port()) << again.Errors();
    for (size_t i = 0; i < worlds.size(); ++i) {
        engine::World& w = worlds[i]->W();
        engine::World::Scope scope(w);
        auto& backend = w.Service<BackendClient>();
        // Kept for the comparison after the write: an equal ticket shows that the client did not
        // quietly sign in again to get the write through.
        std::string ticket = backend.SessionTicket();
        ASSERT_FALSE(ticket.empty());
        // Empty until the callback runs, which separates "no answer yet" from "answered with an
        // error".
        std::optional<Result<platform::backend::Empty>> wrote;
        backend.UpdateUserData({{"Rewards", "match " + std::to_string(i)}}, {},
                               [&](const Result<platform::backend::Empty>& r) { wrote = r; });
        ASSERT_TRUE(AwaitNet(*worlds[i], [&] { return wrote.has_value(); }));
        EXPECT_TRUE(wrote->Ok()) << wrote->Err().Report();
        EXPECT_EQ(backend.SessionTicket(), ticket);
        // Connect runs only if Reconnect returns false. Either way the lobby must be reached with
        // the ticket held from before the kill.
        ASSERT_TRUE(RoomsClient::Of(w).Reconnect() || RoomsClient::Of(w).Connect("1"));
        ASSERT_TRUE(AwaitNet(*worlds[i], [&] { return RoomsClient::Of(w).InLobby(); })) << again.Errors();
    }
    {
        engine::World::Scope scope(worlds[0]->W());
        a.CreateRoom("1002", {});
    }
    ASSERT_TRUE(AwaitNet(*worlds[0], [&] { return a.InRoom(); }));
    {
        engine::World::Scope scope(worlds[1]->W());
        b.JoinRoom("1002");
    }
    ASSERT_TRUE(AwaitNet(*worlds[1], [&] { return b.InRoom(); }));
    EXPECT_EQ(b.CurrentRoom()->ActiveCount(), 2);
    // The writes landed on the accounts the games signed in to before the kill.
    platform::net::RemoteBackend direct(BackendAt(again.Port()));
    // Reads back over a separate connection, so the values come from the server and not from
    // anything the clients remember. Each world wrote its own index, so a mix-up of accounts would
    // show: world 1 must find "match 1".
    for (size_t i = 0; i < worlds.size(); ++i) {
        auto data = direct.GetUserData(worlds[i]->W().Service<BackendClient>().SessionTicket(), "", {"Rewards"});
        ASSERT_TRUE(data.Ok()) << data.Err().Report();
        EXPECT_EQ(data.Value().at("Rewards").value, "match " + std::to_string(i));
    }
    while (!worlds.empty()) worlds.pop_back();
}

// A raw connection that answers the challenge with a real session, then sends whatever it is given.
class RawPeer {
public:
    // Connects, waits up to five seconds for the challenge and answers it. It returns with the
    // hello sent but not yet accepted; AwaitReceived(1) waits for the first frame that follows.
    RawPeer(int port, const std::string& ticket) {
        // Without an address ENet makes a client-only host; it has room for one peer with two
        // channels.
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        a.port = uint16_t(port);
        peer = enet_host_connect(host, &a, 2, 0);
        ENetEvent ev;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string challenge;
        while (challenge.empty() && std::chrono::steady_clock::now() < until) {
            // Zero means nothing happened within 5 ms and a negative value an error; both just go
            // round again until the deadline.
            if (enet_host_service(host, &ev, 5) <= 0) continue;
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                platform::net::DecodeChallenge(ev.packet->data, ev.packet->dataLength, challenge);
                enet_packet_destroy(ev.packet);
            }
        }
        // A connection that never got a challenge counts as failed, so `connected` alone tells the
        // caller whether the peer is usable.
        if (challenge.empty()) connected = false;
        if (!connected) return;
        platform::net::RqHello hello;
        hello.gameVersion = "1";
        // The ticket goes into both derived values but not into the message. The proof also
        // depends on the challenge, so it differs for each connection.
        hello.sessionKey = platform::backend::RoomsSessionKey(ticket);
        hello.proof = platform::backend::RoomsProof(ticket, challenge);
        helloBytes = platform::net::EncodeRequest(hello);
        Send(helloBytes);
    }
    // The exact hello as sent, kept so that a test can search it for the ticket. Empty if the
    // connection failed.
    std::vector<uint8_t> helloBytes;
    ~RawPeer() {
        // Sends the notice at once and drops whatever is still queued, so call Drain first when
        // the frames have to arrive.
        if (peer && connected) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host);
    }
    void Send(const std::vector<uint8_t>& bytes) {
        // ENet copies the bytes into the packet, so the caller may reuse its buffer. Reliable
        // packets on one channel arrive in the order sent, which lets a test rely on a join being
        // handled before the write that follows it.
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        Pump(0);
    }
    // Services the connection until everything sent is acknowledged or it closed; bounded.
    void Drain() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Three places can still hold a frame: bytes in flight, commands queued but not sent, and
        // commands sent but not acknowledged. All must be empty before the wait ends.
        while (connected && std::chrono::steady_clock::now() < until &&
               (peer->reliableDataInTransit > 0 || !enet_list_empty(&peer->outgoingCommands) ||
                !enet_list_empty(&peer->sentReliableCommands)))
            Pump(2);
    }
    // Services the connection until it has received `n` frames after the challenge; bounded.
    bool AwaitReceived(int n) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (connected && received < n && std::chrono::steady_clock::now() < until) Pump(2);
        // Judged by the count alone, so it is true even if the connection closed after the frames
        // came.
        return received >= n;
    }
    bool connected = false;
    // The challenge is consumed in the constructor and not counted; only frames seen by Pump are.
    int received = 0;

private:
    // Waits up to `ms` for the first event only, then takes the rest without waiting. Pump(0)
    // still sends what is queued, as enet_host_service also flushes outgoing commands.
    void Pump(int ms) {
        ENetEvent ev;
        while (enet_host_service(host, &ev, uint32_t(ms)) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                ++received;
                enet_packet_destroy(ev.packet);
            }
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) connected = false;
            ms = 0;
        }
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

TEST_F(NetRooms, TenThousandMalformedFramesNeverStopTheServer) {
    using namespace platform::net;
    // A player session for the fuzzing connections, so frames reach past the hello.
    RemoteBackend backend(BackendAt(port));
    auto ticket = backend.LoginWithCustomID("VEXMORA", "fuzzer", true).Value().sessionTicket;
    RqHello hello;
    hello.gameVersion = "1";
    hello.sessionKey = platform::backend::RoomsSessionKey(ticket);
    // Well formed but with a made-up proof, for use as a seed. The real hello is sent by each
    // RawPeer on its own.
    hello.proof = std::string(32, 'x');
    auto helloBytes = EncodeRequest(hello);

    Properties props{{"Name", "x"}, {"Pos", engine::Vec3{1, 2, 3}}, {"Tags", std::vector<std::string>{"a", "b"}}};
    // Fills several fields and value kinds at once, so that mutations can hit text, numbers, byte
    // strings and lists within one frame.
    auto call = std::make_shared<detail::Message>();
    call->kind = detail::MessageKind::Instantiate;
    call->viewId = 1001;
    call->name = "Pawn";
    call->values = {Value(std::string("hi")), Value(3), Value(Bytes{1, 2, 3})};
    call->viewIds = {1001, 1002};
    // Valid frames of different request kinds. Starting from these lets damaged frames get further
    // into the decoder than pure noise would.
    const std::vector<std::vector<uint8_t>> seeds = {
        EncodeRequest(RqCreateRoom{"fuzz", RoomOptions{}, props}), EncodeRequest(RqJoinRoom{"fuzz", "pw", props}),
        EncodeRequest(RqSetRoomProperties{props}), EncodeRequest(RqSend{{call}}), EncodeRequest(RqSetMasterClient{2}),
        EncodeRequest(RqLeaveRoom{false}), helloBytes};

    // A fixed seed gives the same frames on each run, so a failing one can be found again.
    std::mt19937 rng(20261228);
    // Takes the frame by value, so the seeds themselves stay intact.
    auto mutate = [&](std::vector<uint8_t> f) {
        switch (rng() % 5) {
            case 0:  // bit flips
                // Flips one to four bits; the emptiness check keeps the modulus from being zero.
                for (int i = 0, n = 1 + int(rng() % 4); i < n && !f.empty(); ++i) f[rng() % f.size()] ^= uint8_t(1u << (rng() % 8));
                break;
            case 1:  // cut short
                // The remainder is at most size - 1, so a nonempty frame always gets shorter,
                // possibly down to nothing.
                f.resize(f.empty() ? 0 : rng() % f.size());
                break;
            case 2:  // a huge count where a length goes
                // The first byte is left alone. For a six-byte frame the first index is 1 or 2 and
                // the second is 2; in general both end at size - 4. Below six bytes the second
                // modulus could be zero, hence the guard.
                if (f.size() > 5) f[1 + rng() % (f.size() - 4)] = 0xFF, f[2 + rng() % (f.size() - 5)] = 0xFF;
                break;
            case 3:  // noise
                // Zero to 63 random bytes, so the empty frame is covered too.
                f.assign(rng() % 64, 0);
                for (auto& b : f) b = uint8_t(rng());
                break;
            default:  // trailing bytes
                f.push_back(uint8_t(rng()));
                break;
        }
        return f;
    };
    int sent = 0;
    // 100 connections with 100 frames each make the 10000 counted below.
    for (int c = 0; c < 100; ++c) {
        RawPeer raw(port, ticket);
        ASSERT_TRUE(raw.connected);
        for (int i = 0; i < 100; ++i, ++sent) {
            auto frame = mutate(seeds[rng() % seeds.size()]);
            // The decoder never reads past a frame, whatever it holds.
            try {
                // The frame is decoded here as well, in the test's own process. FrameError is the
                // one accepted failure; any other exception fails the test.
                DecodeRequest(frame.data(), frame.size());
            } catch (const FrameError&) {
            }
            raw.Send(frame);
        }
        // The peer is destroyed at the end of this round, and its immediate disconnect would
        // discard frames not yet delivered.
        raw.Drain();
    }
    EXPECT_EQ(sent, 10000);
    // A lower bound, because a mutated frame can still decode, for instance when a flipped bit
    // only changes a letter in a name.
    EXPECT_GT(host->RoomsServer()->MalformedFrames(), 1000u);
    EXPECT_TRUE(Logged("malformed frame"));
    // A real game is still served.
    AddClient("A");
    AddClient("B");
    AllInRoom("after-the-storm");
}

TEST_F(NetRooms, AFloodOfFramesDropsOnlyTheFloodingConnection) {
    using namespace platform::net;
    // This client is in the lobby before the flood starts, so its later success shows that an
    // existing connection was left alone.
    AddClient("A");
    ConnectToLobby(0);
    RemoteBackend backend(BackendAt(port));
    RawPeer raw(port, backend.LoginWithCustomID("VEXMORA", "flooder", true).Value().sessionTicket);
    ASSERT_TRUE(raw.connected);
    // Signed in first (the service's welcome came): until the session's check has answered,
    // frames are held instead, at most 256 of them.
    ASSERT_TRUE(raw.AwaitReceived(1));
    // The frames are valid, so only their number can be at fault. The loop stops early once the
    // server's disconnect has been seen.
    for (int i = 0; i < 1500 && raw.connected; ++i) raw.Send(EncodeRequest(RqJoinLobby{}));
    raw.Drain();
    EXPECT_TRUE(Logged("over the frame rate limit"));
    EXPECT_GE(host->RoomsServer()->DroppedConnections(), 1u);
    // The bystander can still create a room, which needs a full round trip to the server.
    Create(0, "still-open");
}


TEST_F(NetRooms, TheHelloAnswersAChallengeAndNeverCarriesTheTicket) {
    using namespace platform::net;
    RemoteBackend backend(BackendAt(port));
    auto ticket = backend.LoginWithCustomID("VEXMORA", "listener", true).Value().sessionTicket;
    RawPeer raw(port, ticket);
    ASSERT_TRUE(raw.connected);
    // What went over the wire, as a listener on the network would capture it.
    std::string captured(raw.helloBytes.begin(), raw.helloBytes.end());
    EXPECT_EQ(captured.find(ticket), std::string::npos);
    auto hello = std::get<RqHello>(DecodeRequest(raw.helloBytes.data(), raw.helloBytes.size()));
    EXPECT_NE(hello.sessionKey, ticket);
    EXPECT_EQ(hello.proof.size(), 32u);
    // A captured hello is worth nothing on another connection: its challenge is another.
    auto& b = *host->Backend();
    // An empty identity means refused. Here key and proof are real but the challenge is not the
    // one the proof was made for.
    EXPECT_TRUE(b.RoomsIdentity(hello.sessionKey, "another challenge", hello.proof).empty());
    // The right key and challenge with a proof made from another ticket: knowing the key is not
    // enough.
    EXPECT_TRUE(b.RoomsIdentity(hello.sessionKey, "c", platform::backend::RoomsProof("not-the-ticket", "c")).empty());
    // The counterpart that must succeed, so the two refusals above cannot come from a check that
    // refuses everything.
    EXPECT_FALSE(b.RoomsIdentity(hello.sessionKey, "c", platform::backend::RoomsProof(ticket, "c")).empty());
    // A real game signs in this way.
    AddClient("A");
    ConnectToLobby(0);
}

TEST_F(NetRooms, OnlyTheMasterClientWritesRoomPropertiesAndPropertiesAreBounded) {
    AddClient("A");
    AddClient("B");
    AllInRoom("bounded");
    {
        engine::World::Scope scope(W(1));
        // Refused in the client itself, which returns false and logs the reason; the server's own
        // check needs the raw peer below.
        EXPECT_FALSE(C(1).SetRoomProperties(Properties{{"MapID", std::string("Hijacked")}}));
    }
    EXPECT_TRUE(W(1).GetLog().HasPart("only the master client writes room properties"));
    // A hostile client that skips that check and writes anyway, as a member of the room.
    platform::net::RemoteBackend backend(BackendAt(port));
    RawPeer raw(port, backend.LoginWithCustomID("VEXMORA", "hijacker", true).Value().sessionTicket);
    ASSERT_TRUE(raw.connected);
    raw.Send(platform::net::EncodeRequest(platform::net::RqJoinRoom{"bounded", "", {}}));
    // Sent right behind the join without waiting; the ordered channel makes the server see the
    // join first.
    raw.Send(platform::net::EncodeRequest(platform::net::RqSetRoomProperties{Properties{{"MapID", std::string("Hijacked")}}}));
    raw.Drain();
    // The third player is the raw peer, which proves that the refused write came from a real
    // member of the room.
    ASSERT_TRUE(RunUntil([&] { return C(0).CurrentRoom()->ActiveCount() == 3; }));
    {
        engine::World::Scope scope(W(0));
        // Doubles as a marker: it is sent after the raw peer's write was delivered, so once Round
        // has reached client 1, the absence of MapID there means refusal and not delay.
        ASSERT_TRUE(C(0).SetRoomProperties(Properties{{"Round", 2}}));
    }
    // The master's write reaches the others; the hijacker's never lands anywhere.
    ASSERT_TRUE(RunUntil([&] { return C(1).CurrentRoom()->properties.Has("Round"); }));
    EXPECT_FALSE(C(0).CurrentRoom()->properties.Has("MapID"));
    EXPECT_FALSE(C(1).CurrentRoom()->properties.Has("MapID"));

    // A member's 9 MiB of properties, in pieces under the message size, is refused past the bound...
    {
        engine::World::Scope scope(W(1));
        // Twelve different keys of 60 KiB each add up to 720 KiB; under one key each write would
        // replace the last. The bound has to be crossed within these twelve.
        for (int i = 0; i < 12; ++i)
            C(1).SetLocalPlayerProperties(Properties{{"Blob" + std::to_string(i), std::string(60 * 1024, 'x')}});
    }
    ASSERT_TRUE(RunUntil([&] { return W(1).GetLog().HasPart("SetPlayerProperties refused"); }));
    // ...so a later player still joins the room and still sees it listed.
    AddClient("C");
    ConnectToLobby(2);
    ASSERT_TRUE(RunUntil([&] { return !C(2).RoomList().empty(); }));
    Join(2, "bounded");
    // Four are A, B, the raw peer and C.
    EXPECT_EQ(C(2).CurrentRoom()->ActiveCount(), 4);
}

}  // namespace
}  // namespace nettest
