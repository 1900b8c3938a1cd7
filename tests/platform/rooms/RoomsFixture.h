/*
 * Builds multiplayer tests inside one process: several engine worlds, each with its own rooms
 * client, all talk to one shared service object. RoomsTest owns the service and the worlds, steps
 * the worlds frame by frame in index order, and offers helpers that start an operation and then
 * step until its result shows. What a client is told is written down by an EventLog in its world,
 * and remote calls are written down by the Pawn they reach, so tests compare plain lines of text.
 * Worlds, clients and logs share one index, while actor numbers are given out by the room. Client
 * calls are made under a World::Scope for the world concerned.
 */
#pragma once
// Several worlds, each with its rooms client, on one rooms service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"
#include "support/Harness.h"

namespace roomstest {

using namespace platform::rooms;

// The values are written out because the tests print a weapon as its number: SecondWeapon shows up
// as 1 in the record of Pawn::Everything.
enum class Weapon { Gun = 0, SecondWeapon = 1 };

// Every event of a client, one line each.
class EventLog : public RoomsCallbacks {
    // Lines hold codes and actor numbers but leave out the free message text of failed joins and
    // creates, so a change of wording does not break the tests.
    VEX_COMPONENT(EventLog, platform::rooms::RoomsCallbacks)
public:
    void OnConnectedToMaster() override { lines.push_back("ConnectedToMaster"); }
    void OnJoinedLobby() override { lines.push_back("JoinedLobby"); }
    void OnConnectFailed(DisconnectCause c) override { lines.push_back("ConnectFailed " + std::string(ToString(c))); }
    void OnDisconnected(DisconnectCause c) override { lines.push_back("Disconnected " + std::string(ToString(c))); }
    void OnRoomListUpdate() override { lines.push_back("RoomListUpdate"); }
    void OnJoinedRoom() override { lines.push_back("JoinedRoom"); }
    void OnJoinRoomFailed(ErrorCode c, const std::string&) override { lines.push_back("JoinFailed " + std::string(ToString(c))); }
    void OnCreateRoomFailed(ErrorCode c, const std::string&) override {
        lines.push_back("CreateFailed " + std::string(ToString(c)));
    }
    void OnLeftRoom() override { lines.push_back("LeftRoom"); }
    void OnPlayerEntered(const Player& p) override { lines.push_back("PlayerEntered " + std::to_string(p.actorNumber)); }
    void OnPlayerLeft(const Player& p) override {
        // The suffix makes a different line for a member that may come back. Count compares whole
        // lines, so "PlayerLeft 2" does not match "PlayerLeft 2 inactive".
        lines.push_back("PlayerLeft " + std::to_string(p.actorNumber) + (p.isInactive ? " inactive" : ""));
    }
    void OnMasterClientSwitched(const Player& p) override { lines.push_back("MasterSwitched " + std::to_string(p.actorNumber)); }

    bool Has(const std::string& line) const { return Count(line) > 0; }
    int Count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

// The networked object of the tests: records the remote calls it receives.
class Pawn : public engine::Component {
    VEX_COMPONENT(Pawn, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<Pawn>& ops) {
        ops.Add("Ping", &Pawn::Ping);                // no argument
        ops.Add("SetLabel", &Pawn::SetLabel);        // one argument, a plain named operation
        // The name sent over the network is "Everything", but it leads to RemoteEverything, which
        // unpacks the call and passes the arguments on to the typed method.
        ops.Add("Everything", &Pawn::RemoteEverything);  // several arguments
        ops.Add("Guarded", &Pawn::Guarded);          // asks who sent it
    }
    void Ping() { calls.push_back("Ping"); }
    void SetLabel(const std::string& text) {
        // A plain operation has no parameter for the sender, so it asks the view on the same
        // object. Without a current message the sender is recorded as -99, which cannot be
        // mistaken for an actor number such as 1 or 2.
        const MessageInfo* info = GetComponent<NetworkView>()->CurrentMessage();
        calls.push_back("SetLabel " + text + " from " + std::to_string(info ? info->senderActor : -99));
    }
    void RemoteEverything(const RemoteCall& call) {
        // Apply returns false when the arguments do not fit the parameters of Everything.
        // Recording that lets a test tell a refused call from one that did not arrive.
        if (!call.Apply(this, &Pawn::Everything)) calls.push_back("Everything refused");
    }
    void Everything(const std::string& text, int i, float f, bool b, engine::Vec3 v, engine::Quat q,
                    std::vector<engine::Vec3> path, Bytes bytes, Weapon w, std::vector<std::string> names,
                    const MessageInfo& info) {
        calls.push_back("Everything " + text + " " + std::to_string(i) + " " + ToText(f) + " " + (b ? "true" : "false") +
                        " " + ToText(v) + " " + ToText(q) + " " + ToText(path) + " " + ToText(bytes) + " " +
                        std::to_string(int(w)) + " " + ToText(names) + " from " + std::to_string(info.senderActor));
    }
    void Guarded(const RemoteCall& call) {
        const MessageInfo& info = call.Info();
        // Nothing is blocked here: the call is recorded along with whether its sender owns the
        // view, so a test sees exactly what a receiver could base a refusal on.
        calls.push_back("Guarded from " + std::to_string(info.senderActor) + (info.senderOwnsView ? " owner" : " forged") +
                        (info.local ? " local" : ""));
    }
    std::vector<std::string> calls;
};

class RoomsTest : public ::testing::Test {
protected:
    ~RoomsTest() override {
        // The clock function holds a raw pointer to the first world, so it is removed before any
        // world is destroyed.
        service->SetClock(nullptr);
        while (!worlds.empty()) worlds.pop_back();  // newest first: each restores the current world
    }

    // A world with its client on the shared service, an event log and the "Pawn" template.
    vtest::TestWorld& AddClient(const std::string& name) {
        worlds.push_back(std::make_unique<vtest::TestWorld>(name));
        vtest::TestWorld& tw = *worlds.back();
        engine::World& w = tw.W();
        engine::World::Scope scope(w);
        // Each world registers the template for itself, since a client builds its copy of a
        // networked object from the templates of its own world.
        w.GetResources().RegisterTemplate("Pawn", [](engine::GameObject& root) {
            root.AddComponent<NetworkView>()->SetObserveTransform(true);
            root.AddComponent<Pawn>();
        });
        engine::GameObject* go = w.CreateObject("Events");
        // The log object has to survive scene loads, because logs keeps a raw pointer to its
        // component.
        w.DontDestroyOnLoad(go);
        logs.push_back(go->AddComponent<EventLog>());
        RoomsClient::Of(w).UseService(service);
        // The service takes its time from the first world alone, so time limits on the service
        // advance as that world is stepped.
        if (worlds.size() == 1) {
            engine::World* first = &w;
            service->SetClock([first] { return first->GetTime().realtimeSinceStartup; });
        }
        return tw;
    }
    void AddClients(int n) {
        for (int i = 0; i < n; ++i) AddClient(std::string(1, char('A' + i)));
    }

    engine::World& W(size_t i) { return worlds[i]->W(); }
    RoomsClient& C(size_t i) { return RoomsClient::Of(W(i)); }
    EventLog& E(size_t i) { return *logs[i]; }

    // Worlds step one after another within a round, so a message sent during the step of a later
    // world can be heard by an earlier one in the next round at the soonest.
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f)
            for (auto& w : worlds) w->Step();
    }
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no frame, and a result of the final frame still counts.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int f = 0; f < maxFrames; ++f) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // The true returned by Connect means the attempt has started; the lobby is reached some frames
    // later. A failed ASSERT leaves this helper but not the test that called it, which holds for
    // Create and Join too.
    void ConnectToLobby(size_t i) {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).Connect("1"));
        ASSERT_TRUE(RunUntil([&] { return C(i).InLobby(); }));
    }
    void Create(size_t i, const std::string& name, RoomOptions options = {}) {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).CreateRoom(name, options));
        ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }));
    }
    void Join(size_t i, const std::string& name, const std::string& password = "") {
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).JoinRoom(name, password));
        ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }));
    }
    // Everyone connected, client 0 makes the room and the others join it.
    void AllInRoom(const std::string& name = "1001", RoomOptions options = {}) {
        // All clients reach the lobby before the room is made. Joining in index order gives client
        // i the actor number i + 1, which the tests rely on.
        for (size_t i = 0; i < worlds.size(); ++i) ConnectToLobby(i);
        Create(0, name, options);
        for (size_t i = 1; i < worlds.size(); ++i) Join(i, name, options.password);
        Step(3);
    }

    // The pawns of world i, in search order.
    std::vector<Pawn*> Pawns(size_t i) { return W(i).FindObjectsOfType<Pawn>(); }
    // Looks for the owner by actor number, not by client index: PawnOf(1, 1) is the copy in the
    // second world of the pawn owned by the first client. It gives the first match, or null if
    // there is none yet, so it can serve as a wait condition.
    Pawn* PawnOf(size_t i, int owner) {
        for (Pawn* p : Pawns(i))
            if (p->GetComponent<NetworkView>()->OwnerActor() == owner) return p;
        return nullptr;
    }

    std::shared_ptr<RoomsService> service = std::make_shared<RoomsService>();
    std::vector<std::unique_ptr<vtest::TestWorld>> worlds;
    // Not owned: each log belongs to an object in the world of the same index.
    std::vector<EventLog*> logs;
};

}  // namespace roomstest
