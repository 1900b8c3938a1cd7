// Networked objects, remote calls, state streams, held messages, simulated network and limits.
#include "engine/Engine.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using engine::Quat;
using engine::Vec3;

// Instantiates as the client of the given world, which makes that client the owner. Gives null
// when the client refuses, so tests that expect success either check the result or wait for a copy
// elsewhere.
Pawn* Spawn(engine::World& w, const Vec3& at = {0, 0, 0}, std::vector<Value> data = {}) {
    engine::World::Scope scope(w);
    engine::GameObject* go = RoomsClient::Of(w).Instantiate("Pawn", at, engine::math::Identity(), 0, std::move(data));
    return go ? go->GetComponent<Pawn>() : nullptr;
}

// Expects a pawn that exists: PawnOf may return null, so tests wait for the copy before asking for
// its view.
NetworkView* ViewOf(Pawn* p) { return p->GetComponent<NetworkView>(); }

// A scene object with a fixed view number, as the match controller has.
class Controller : public engine::Component {
    // Each world makes this object for itself instead of receiving it from a client, so the worlds
    // are tied together by the shared view number alone.
    VEX_COMPONENT(Controller, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<Controller>& ops) {
        ops.Add("GetRemainingTime", &Controller::GetRemainingTime);
        ops.Add("MasterOnly", &Controller::MasterOnly);
    }
    void GetRemainingTime(int seconds) { times.push_back(seconds); }
    // The view is not instantiated by a player, so the master counts as its owner: a call from the
    // master is recorded as "master", one from any other client as "forged".
    void MasterOnly(const RemoteCall& call) { senders.push_back(call.Info().senderOwnsView ? "master" : "forged"); }
    std::vector<int> times;
    std::vector<std::string> senders;
};

Controller* MakeController(engine::World& w) {
    engine::World::Scope scope(w);
    engine::GameObject* go = w.CreateObject("MatchController");
    // The number has to be the same in each world, since a remote call finds its target by it.
    go->AddComponent<NetworkView>()->SetViewId(123);
    return go->AddComponent<Controller>();
}

TEST_F(RoomsTest, CallsToAllRunOnTheSenderAtOnceAndOnTheOthersLater) {
    AddClients(3);
    AllInRoom();
    Pawn* mine = Spawn(W(0));
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) && PawnOf(2, 1); }));
    EXPECT_TRUE(ViewOf(mine)->IsMine());
    EXPECT_FALSE(ViewOf(PawnOf(1, 1))->IsMine());
    // Numbers from 1000 up belong to instantiated objects, which keeps them apart from fixed scene
    // numbers such as 123.
    EXPECT_GE(ViewOf(mine)->ViewId(), 1000);

    {
        engine::World::Scope scope(W(0));
        ViewOf(mine)->Rpc("SetLabel", Targets::All, "hello");
        // Checked before any step, so the call must have run inside Rpc. The sender is recorded as
        // 1 and not -99, so message details are available for the local run as well.
        EXPECT_EQ(mine->calls, (std::vector<std::string>{"SetLabel hello from 1"})) << "All runs here at once";
        EXPECT_TRUE(PawnOf(1, 1)->calls.empty());
        ViewOf(mine)->Rpc("Ping", Targets::Others);
        EXPECT_EQ(mine->calls.size(), 1u) << "Others never runs on the sender";
    }
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1)->calls.size() == 2 && PawnOf(2, 1)->calls.size() == 2; }));
    for (size_t i : {1u, 2u}) EXPECT_EQ(PawnOf(i, 1)->calls, (std::vector<std::string>{"SetLabel hello from 1", "Ping"}));
    // Ten more frames give a call that wrongly came back to its sender the time to show up.
    Step(10);
    EXPECT_EQ(mine->calls.size(), 1u);
}

TEST_F(RoomsTest, EveryArgumentTypeTravelsAndMismatchesAreDroppedWithAWarning) {
    AddClients(2);
    AllInRoom();
    Pawn* mine = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    {
        engine::World::Scope scope(W(0));
        // The arguments follow the parameters of Pawn::Everything in order. The MessageInfo at its
        // end is not sent; it is filled in on the receiving side.
        ViewOf(mine)->Rpc("Everything", Targets::Others, std::string("text"), 7, 0.5f, true, Vec3(1, 2, 3),
                          Quat(1, 0, 0, 0), std::vector<Vec3>{{1, 0, 0}, {0, 1, 0}}, Bytes{1, 2, 3}, Weapon::SecondWeapon,
                          std::vector<std::string>{"killer", "victim"});
        // The three bad calls fail at different places. This one reaches RemoteEverything, which
        // takes a raw call and records "Everything refused"; the next two are dropped with a
        // warning before any method of Pawn runs.
        ViewOf(mine)->Rpc("Everything", Targets::Others, 1, 2);     // wrong count and types
        ViewOf(mine)->Rpc("SetLabel", Targets::Others, 42);         // an int for a text
        ViewOf(mine)->Rpc("NoSuchOperation", Targets::Others, 1);
    }
    // Two entries are expected from four calls: the good one and the refused one. The further
    // frames would reveal an entry from the dropped calls.
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1)->calls.size() == 2; }));
    Step(5);
    // The quaternion is built with w first, as Quat(1, 0, 0, 0), but printed with w last, so the
    // identity reads (0, 0, 0, 1).
    EXPECT_EQ(PawnOf(1, 1)->calls,
              (std::vector<std::string>{"Everything text 7 0.5 true (1, 2, 3) (0, 0, 0, 1) [(1, 0, 0), (0, 1, 0)] byte[3] 1 "
                                        "[killer, victim] from 1",
                                        "Everything refused"}));
    const engine::Log& log = W(1).GetLog();
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "Rooms: remote call \"SetLabel\" to Pawn on \"Pawn(Clone)\" has the wrong arguments (int); dropped"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Rooms: remote call \"NoSuchOperation\" is not an operation of \"Pawn(Clone)\" (view " +
                                                       std::to_string(ViewOf(mine)->ViewId()) + "); dropped"));
}

TEST_F(RoomsTest, AForgedCallIsVisibleToTheReceiverAsSuch) {
    AddClients(3);
    AllInRoom();
    Controller* controllers[3];
    for (size_t i = 0; i < 3; ++i) controllers[i] = MakeController(W(i));
    Pawn* owned = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) && PawnOf(2, 1); }));

    {
        engine::World::Scope scope(W(0));
        ViewOf(owned)->Rpc("Guarded", Targets::All);  // the owner
        controllers[0]->GetComponent<NetworkView>()->Rpc("MasterOnly", Targets::Others);
    }
    {
        // Client 2 calls an owner-only operation on a view it does not own, and a master-only one.
        engine::World::Scope scope(W(1));
        // The client is allowed to send on a view it does not own. It is up to the receiver to
        // look at the sender, and the local run is marked as forged in the same way.
        ViewOf(PawnOf(1, 1))->Rpc("Guarded", Targets::All);
        controllers[1]->GetComponent<NetworkView>()->Rpc("MasterOnly", Targets::Others);
    }
    ASSERT_TRUE(RunUntil([&] { return PawnOf(2, 1)->calls.size() == 2 && controllers[2]->senders.size() == 2; }));
    Step(2);  // the first world steps first each round: it hears the second one a round later
    // Each sender has its own call first because All runs locally at once, so clients 0 and 1 hold
    // the two calls in opposite order. Client 2 sent nothing and sees them in the order they
    // arrived.
    EXPECT_EQ(owned->calls, (std::vector<std::string>{"Guarded from 1 owner local", "Guarded from 2 forged"}));
    EXPECT_EQ(PawnOf(1, 1)->calls, (std::vector<std::string>{"Guarded from 2 forged local", "Guarded from 1 owner"}));
    EXPECT_EQ(PawnOf(2, 1)->calls, (std::vector<std::string>{"Guarded from 1 owner", "Guarded from 2 forged"}));
    EXPECT_EQ(controllers[2]->senders, (std::vector<std::string>{"master", "forged"}));
    // The master sent its call to Others, so its own controller did not run it and holds just the
    // one from client 1.
    EXPECT_EQ(controllers[0]->senders, (std::vector<std::string>{"forged"}));

    // Only the owner destroys, and only the owner streams.
    {
        engine::World::Scope scope(W(1));
        EXPECT_FALSE(C(1).Destroy(&PawnOf(1, 1)->GetGameObject()));
        // Moves the local copy of an object owned by someone else. If this were streamed, the
        // owner's pawn would end up at (9, 9, 9) within the frames that follow.
        PawnOf(1, 1)->GetTransform().SetPosition({9, 9, 9});
    }
    Step(20);
    EXPECT_NE(owned->GetTransform().Position(), Vec3(9, 9, 9));
    EXPECT_TRUE(owned->IsAlive());
}

TEST_F(RoomsTest, ALateJoinerReceivesTheObjectsMadeBeforeItCame) {
    AddClients(3);
    for (size_t i = 0; i < 3; ++i) ConnectToLobby(i);
    Create(0, "1234");
    Join(1, "1234");
    Pawn* a1 = Spawn(W(0), {1, 0, 0}, {Value(Bytes{0xCA, 0xFE})});
    Pawn* a2 = Spawn(W(0), {2, 0, 0});
    Spawn(W(1), {3, 0, 0}, {Value(std::string("bot"))});
    Step(5);
    {
        engine::World::Scope scope(W(0));
        // Destroyed before the third client joins, so the late joiner must not be given this
        // object, even for a moment that would leave a copy behind.
        ASSERT_TRUE(C(0).Destroy(&a2->GetGameObject()));
    }
    Step(5);
    Join(2, "1234");
    ASSERT_TRUE(RunUntil([&] { return Pawns(2).size() == 2; }));
    Step(5);
    // Counted again after five more frames, so a third pawn arriving late would be noticed. The
    // two are a1 and the one made by client 1.
    ASSERT_EQ(Pawns(2).size(), 2u) << "the destroyed object is not among them";
    Pawn* copy = PawnOf(2, 1);
    ASSERT_NE(copy, nullptr);
    // The late copy has the same view number as the original, which is what lets calls and streams
    // find it.
    EXPECT_EQ(ViewOf(copy)->ViewId(), ViewOf(a1)->ViewId());
    EXPECT_EQ(copy->GetTransform().Position(), Vec3(1, 0, 0));
    ASSERT_EQ(ViewOf(copy)->InstantiationData().size(), 1u);
    // The data given at instantiation comes along too. std::get throws if the value arrived as
    // another type, so the type is checked together with the content.
    EXPECT_EQ(std::get<Bytes>(ViewOf(copy)->InstantiationData()[0]), (Bytes{0xCA, 0xFE}));
    ASSERT_NE(PawnOf(2, 2), nullptr);
    EXPECT_EQ(std::get<std::string>(ViewOf(PawnOf(2, 2))->InstantiationData()[0]), "bot");

    // The owner leaving for good takes its objects from everyone.
    {
        engine::World::Scope scope(W(1));
        ASSERT_TRUE(C(1).LeaveRoom(false));
    }
    ASSERT_TRUE(RunUntil([&] { return PawnOf(0, 2) == nullptr && PawnOf(2, 2) == nullptr; }));
    EXPECT_EQ(Pawns(1).size(), 0u) << "the leaver keeps no networked copies";
    // The pawn left over is a1: a2 was destroyed and the third went with its owner.
    EXPECT_EQ(Pawns(0).size(), 1u);
}

TEST_F(RoomsTest, InstantiateNeedsATemplateWithAView) {
    AddClients(1);
    AllInRoom();
    engine::World::Scope scope(W(0));
    // Without a view the object could not be addressed by the other clients, so it is refused even
    // though the template itself is valid.
    W(0).GetResources().RegisterTemplate("Plain", [](engine::GameObject& root) { root.AddComponent<Pawn>(); });
    EXPECT_EQ(C(0).Instantiate("Plain", {}, engine::math::Identity()), nullptr);
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Error,
                                  "Rooms: Instantiate of \"Plain\" refused: the template has no network view"));
    EXPECT_EQ(C(0).Instantiate("Missing", {}, engine::math::Identity()), nullptr);
    Step();
    // Counted after a frame: neither the refused template nor the unknown one may leave a local
    // pawn behind.
    EXPECT_EQ(W(0).FindObjectsOfType<Pawn>().size(), 0u);
}

TEST_F(RoomsTest, ANetworkedObjectWithoutATemplateHereIsSkippedWithAnError) {
    AddClients(2);
    AllInRoom();
    // Registered in world 0 alone, so the other client hears of an object it has no means to
    // build.
    W(0).GetResources().RegisterTemplate("OnlyHere", [](engine::GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Pawn>();
    });
    {
        engine::World::Scope scope(W(0));
        ASSERT_NE(C(0).Instantiate("OnlyHere", {}, engine::math::Identity()), nullptr);
    }
    // A second object that both sides can build. Once its copy is there, the earlier message must
    // have been passed over without stopping those behind it, and the view numbers below confirm
    // which of the two arrived.
    Pawn* later = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    EXPECT_EQ(Pawns(1).size(), 1u);
    EXPECT_TRUE(W(1).GetLog().Has(engine::LogLevel::Error,
                                  "Rooms: networked object \"OnlyHere\" of actor 1 has no template here; skipped"));
    EXPECT_EQ(ViewOf(PawnOf(1, 1))->ViewId(), ViewOf(later)->ViewId());
}

TEST_F(RoomsTest, SceneViewNumbersAreFixedAndNeverCollideWithInstantiatedOnes) {
    AddClients(1);
    engine::World::Scope scope(W(0));
    engine::GameObject* a = W(0).CreateObject("RoomManager");
    NetworkView* va = a->AddComponent<NetworkView>();
    va->SetViewId(46);
    EXPECT_EQ(va->ViewId(), 46);
    EXPECT_FALSE(va->IsMine()) << "not master: not connected";
    // The second view asks for a number in use. The first holder keeps it, and the newcomer stays
    // at 0, which means it has no number.
    NetworkView* vb = W(0).CreateObject("Other")->AddComponent<NetworkView>();
    vb->SetViewId(46);
    EXPECT_EQ(vb->ViewId(), 0);
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Error,
                                  "Rooms: view number 46 of \"Other\" is already taken by \"RoomManager\""));
    // 1000 is refused because it lies in the range of instantiated objects, and the view again
    // stays at 0. 47 is below that range and free, so it is accepted.
    vb->SetViewId(1000);
    EXPECT_EQ(vb->ViewId(), 0);
    vb->SetViewId(47);
    EXPECT_EQ(C(0).FindView(47), vb);
    // Destroying the object takes its number out of the client's table at once, so FindView does
    // not return a view that is gone.
    W(0).DestroyImmediate(a);
    EXPECT_EQ(C(0).FindView(46), nullptr);
}

TEST_F(RoomsTest, StateStreamsFollowTheOwnerAtTheSerialisationRate) {
    AddClients(2);
    AllInRoom();
    Pawn* mine = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    Quat turn = engine::math::AngleAxis(90, {0, 1, 0});
    mine->GetTransform().SetPosition({5, 0, -2});
    mine->GetTransform().SetRotation(turn);
    // Allows 30 frames instead of the usual 600, so updates that come far too rarely fail the
    // test. The pawn was spawned at the origin, so the new position can only have come with a
    // stream.
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1)->GetTransform().Position() == Vec3(5, 0, -2); }, 30));
    // The dot product of two unit quaternions is 1 when they are the same rotation; the tolerance
    // leaves room for rounding.
    EXPECT_NEAR(glm::dot(PawnOf(1, 1)->GetTransform().Rotation(), turn), 1.0f, 1e-5f);
}

TEST_F(RoomsTest, MessagesHeldDuringALoadArriveAfterIt) {
    AddClients(2);
    AllInRoom();
    Pawn* mine = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    Pawn* copy = PawnOf(1, 1);
    // The networked copy lives in the survivors so the load keeps it.
    W(1).DontDestroyOnLoad(&copy->GetGameObject());
    // Notes how many calls the copy has received at the moment the new scene starts, which shows
    // whether held messages were let through too early.
    struct Starter : engine::Component {
        std::vector<std::string>* order = nullptr;
        Pawn* copy = nullptr;
        void Start() override { order->push_back("Start with " + std::to_string(copy->calls.size()) + " calls"); }
    };
    std::vector<std::string> order;
    // The scene is loaded twice in this test, and the function keeps references to order and copy,
    // so both locals have to outlive the two loads.
    W(1).Scenes().Register("Arena", [&](engine::World& w, engine::Scene&) {
        Starter* s = w.CreateObject("Marker")->AddComponent<Starter>();
        s->order = &order;
        s->copy = copy;
    });

    // As a level load behind a loading screen does it: hold, then load asynchronously.
    C(1).SetMessageQueueRunning(false);
    // Marks the hold as part of a level load. With this flag the queue starts again by itself once
    // the scene is in, and the flag is cleared; the hold further down is made without it and lasts
    // until it is lifted by hand.
    C(1).SetLoadingLevelAndPausedNetwork(true);
    {
        engine::World::Scope scope(W(0));
        ViewOf(mine)->Rpc("SetLabel", Targets::Others, "one");
        ViewOf(mine)->Rpc("SetLabel", Targets::Others, "two");
    }
    Step(20);
    EXPECT_TRUE(copy->calls.empty());
    std::shared_ptr<engine::AsyncOperation> op;
    {
        engine::World::Scope scope(W(1));
        op = W(1).Scenes().LoadAsync("Arena");
    }
    ASSERT_TRUE(RunUntil([&] { return op->IsDone(); }));
    EXPECT_TRUE(copy->calls.empty()) << "still held in the frame the scene activates";
    // One frame after activation the scene's Start runs first and the held calls follow, in the
    // order they were sent.
    Step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"Start with 0 calls"})) << "the new scene starts first";
    EXPECT_EQ(copy->calls, (std::vector<std::string>{"SetLabel one from 1", "SetLabel two from 1"}));
    EXPECT_TRUE(C(1).IsMessageQueueRunning());
    EXPECT_FALSE(C(1).LoadingLevelAndPausedNetwork());

    // The client's own level load holds and resumes the same way.
    {
        engine::World::Scope scope(W(1));
        // LoadLevel sets the hold itself, so no separate call is needed before it.
        ASSERT_TRUE(C(1).LoadLevel("Arena"));
        EXPECT_FALSE(C(1).IsMessageQueueRunning());
    }
    Step(2);
    EXPECT_TRUE(C(1).IsMessageQueueRunning());

    // Paused by hand it stays held until resumed.
    C(1).SetMessageQueueRunning(false);
    {
        engine::World::Scope scope(W(0));
        ViewOf(mine)->Rpc("Ping", Targets::Others);
    }
    Step(20);
    // Still the two labels from before: twenty frames pass and the Ping is kept back, not lost, as
    // it arrives one frame after the queue runs again.
    EXPECT_EQ(copy->calls.size(), 2u);
    C(1).SetMessageQueueRunning(true);
    Step(1);
    EXPECT_EQ(copy->calls.back(), "Ping");
}

TEST_F(RoomsTest, ALoadThatCannotStartDoesNotLeaveMessagesHeld) {
    AddClients(1);
    engine::World::Scope scope(W(0));
    // The hold that goes with a level load must not remain when the scene is unknown, since no
    // scene would ever arrive to lift it.
    EXPECT_FALSE(C(0).LoadLevel("NoSuchScene"));
    EXPECT_TRUE(C(0).IsMessageQueueRunning());
    EXPECT_FALSE(C(0).LoadingLevelAndPausedNetwork());
}

TEST_F(RoomsTest, LatencyAndJitterDelayButNeverReorderAndLossDropsOnlyStreams) {
    AddClients(2);
    NetworkConditions slow;
    slow.latency = 0.1;
    slow.jitter = 0.05;
    slow.loss = 0.3;
    // Set before connecting, so joining the room already happens over the slow network.
    C(0).SetNetworkConditions(slow);
    C(1).SetNetworkConditions(slow);
    AllInRoom();
    // In milliseconds, and equal to two legs of 0.1 s plus the jitter of 0.05 s.
    EXPECT_EQ(C(0).RoundTripTime(), 250);
    Pawn* mine = Spawn(W(0));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    Pawn* copy = PawnOf(1, 1);
    const int kCalls = 60;
    // Taken from the clock of the receiving world, the same one that is read on arrival, so the
    // difference is not affected by an offset between worlds.
    double sentAt = W(1).GetTime().realtimeSinceStartup;
    for (int i = 0; i < kCalls; ++i) {
        engine::World::Scope scope(W(0));
        ViewOf(mine)->Rpc("SetLabel", Targets::Others, std::to_string(i));
        Step(1);
    }
    double firstArrival = -1;
    ASSERT_TRUE(RunUntil([&] {
        // Remembers the time of the first call alone; later passes find firstArrival already set.
        if (firstArrival < 0 && !copy->calls.empty()) firstArrival = W(1).GetTime().realtimeSinceStartup;
        return copy->calls.size() == size_t(kCalls);
    }));
    // Jitter can lengthen the way but not shorten it, so the bare latency is the lower bound. The
    // small margin absorbs rounding.
    EXPECT_GE(firstArrival - sentAt, 0.2 - 1e-6) << "two legs of 0.1 s";
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(copy->calls[size_t(i)], "SetLabel " + std::to_string(i) + " from 1");
    // All 60 calls arrived in order above, so whatever the service dropped was not among them.
    EXPECT_GT(service->DroppedMessages(), 0u) << "some stream updates were lost";
}

TEST_F(RoomsTest, OversizedAndTooFrequentMessagesAreDroppedWithAWarning) {
    // Replaces the default service, which has to happen before AddClients because each client is
    // attached to the service as it is made. The limits tested below are 1024 bytes a message and
    // 30 messages a second.
    service = std::make_shared<RoomsService>(ServiceSettings{1024, 30, 1, {}});
    AddClients(2);
    AllInRoom();
    Pawn* mine = Spawn(W(0));
    ViewOf(mine)->SetObserveTransform(false);  // only the calls below count
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 1) != nullptr; }));
    // 1.2 seconds of frames is longer than the one second the rate is counted over, so messages
    // from joining and spawning no longer weigh in.
    Step(int(1.2f / vtest::kFrame));  // a fresh rate window
    {
        engine::World::Scope scope(W(0));
        // The text alone has 2000 characters, which is past 1024 whatever the other arguments add.
        ViewOf(mine)->Rpc("Everything", Targets::Others, std::string(2000, 'x'), 1, 1.0f, true, Vec3(), Quat(1, 0, 0, 0),
                          std::vector<Vec3>{}, Bytes{}, Weapon::Gun, std::vector<std::string>{});
    }
    ASSERT_TRUE(RunUntil([&] { return W(0).GetLog().HasPart("bytes is over the limit of 1024 and was dropped"); }));
    Step(int(1.2f / vtest::kFrame));
    {
        engine::World::Scope scope(W(0));
        // Sent without a step in between, so all 40 fall into one second: 30 get through and the
        // last 10 are dropped.
        for (int i = 0; i < 40; ++i) ViewOf(mine)->Rpc("Ping", Targets::Others);
    }
    Step(10);
    size_t pings = std::count(PawnOf(1, 1)->calls.begin(), PawnOf(1, 1)->calls.end(), "Ping");
    EXPECT_EQ(pings, 30u);
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Warning, "Rooms: messages over 30 a second are dropped"));
    EXPECT_EQ(PawnOf(1, 1)->calls.front(), "Ping") << "the oversized call never arrived";
}

TEST_F(RoomsTest, RemoteCallsWithoutARoomOrANumberAreRefused) {
    AddClients(1);
    engine::World::Scope scope(W(0));
    engine::GameObject* go = W(0).CreateObject("Loose");
    NetworkView* v = go->AddComponent<NetworkView>();
    Pawn* p = go->AddComponent<Pawn>();
    // The view has not been given a number yet, so no receiver could find it, and the call is
    // refused for that reason first.
    v->Rpc("Ping", Targets::All);
    EXPECT_TRUE(W(0).GetLog().HasPart("whose view has no number"));
    v->SetViewId(5);
    // Now the number is there but the client is not in a room, which gives a different warning.
    v->Rpc("Ping", Targets::All);
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Warning, "Rooms: remote call \"Ping\" not sent: not in a room"));
    // A refused call to All does not run on the sender either, so the local world does not act on
    // something the others will not hear.
    EXPECT_TRUE(p->calls.empty());
}

}  // namespace
}  // namespace roomstest
