// The per-world client: replies come later through the world's queue; the network can be slow,
// absent or lossy; several worlds share one service.
#include <thread>

#include "BackendTestSupport.h"

namespace backendtest {
namespace {

// `client` is initialised from `game`, so the world has to stay declared before it. The other
// worlds in these tests connect to the same `svc` themselves.
struct BackendClientFixture : ServiceFixture {
    vtest::TestWorld game{"game"};
    BackendClient& client = game->Service<BackendClient>();

    // The base set-up has to come first, since the client is handed `svc` right after it.
    void SetUp() override {
        ServiceFixture::SetUp();
        client.Connect(svc);
    }
    // A failed assertion in here returns from this helper only, so the calling test carries on
    // without a session.
    void SignIn(BackendClient& c, vtest::TestWorld& w, const std::string& device) {
        Catch<SignInResult> in;
        c.LoginWithCustomID(device, true, in());
        ASSERT_TRUE(w.RunUntil([&] { return in.got.has_value(); }, 10));
        ASSERT_TRUE(in.Ok()) << in.got->Err().Report();
    }
};

TEST_F(BackendClientFixture, RepliesArriveOnALaterFrameNeverInsideTheCall) {
    Catch<SignInResult> in;
    client.LoginWithCustomID("device", true, in());
    EXPECT_FALSE(in.got.has_value());
    EXPECT_FALSE(client.IsClientLoggedIn()) << "the session comes with the reply";
    game.Step();
    ASSERT_TRUE(in.Ok());
    EXPECT_TRUE(client.IsClientLoggedIn());
    EXPECT_EQ(client.PlayFabId(), in.got->Value().playFabId);

    Catch<Empty> wrote;
    client.UpdateUserData({{"Items", "x"}}, {}, wrote());
    EXPECT_FALSE(wrote.got.has_value());
    game.Step();
    EXPECT_TRUE(wrote.Ok());
    EXPECT_EQ(wrote.calls, 1);
    // Further frames show that the reply is delivered once and then dropped from the queue.
    game.Step(3);
    EXPECT_EQ(wrote.calls, 1);
}

TEST_F(BackendClientFixture, LatencyAndDelayedCallsFollowTheWorldsClock) {
    SignIn(client, game, "device");
    client.SetLatency(0.5);
    client.AddFault("GetTime", Fault::Delaying(1.0));
    Catch<TimePoint> slow, slower;
    // Read at 0.4, 0.6 and 1.6 seconds. The plain call, with 0.5 of latency, arrives between the
    // first two readings; the delayed one arrives between the last two, though it was sent first.
    client.GetTime(slower());
    // The statistics reply has another type, so an empty time is stored merely to mark its
    // arrival.
    client.GetPlayerStatistics([&](auto&) { slow.got.emplace(TimePoint{}); });
    game.StepSeconds(0.4f);
    EXPECT_FALSE(slow.got || slower.got);
    game.StepSeconds(0.2f);
    EXPECT_TRUE(slow.got.has_value());
    EXPECT_FALSE(slower.got.has_value());
    game.StepSeconds(1.0f);
    ASSERT_TRUE(slower.Ok());
    EXPECT_EQ(slower.got->Value(), clock->Now());
}

TEST_F(BackendClientFixture, NoNetworkFailsEveryCallLaterAndChangesNothing) {
    SignIn(client, game, "device");
    client.SetOffline(true);
    Catch<Empty> wrote;
    Catch<SignInResult> in;
    client.UpdateUserData({{"Items", "lost"}}, {}, wrote());
    client.LoginWithCustomID("someone-else", true, in());
    EXPECT_FALSE(wrote.got.has_value());
    game.Step();
    ASSERT_TRUE(wrote.got && in.got);
    EXPECT_EQ(wrote.Code(), ErrorCode::ServiceUnavailable);
    EXPECT_EQ(in.Code(), ErrorCode::ServiceUnavailable);
    // Only the first sign-in's account exists: the one tried offline created nothing.
    EXPECT_EQ(svc->PlayerCount(), 1u);

    client.SetOffline(false);
    Catch<DataMap> data;
    client.GetUserData("", {}, data());
    game.Step();
    ASSERT_TRUE(data.Ok());
    EXPECT_TRUE(data.got->Value().empty());
}

TEST_F(BackendClientFixture, FailedDroppedAndLostRepliesAsTestsChoose) {
    SignIn(client, game, "device");
    // Rules for one operation are used up in the order they were added, one per call, so the
    // fourth call below runs normally.
    client.AddFault("AddUserVirtualCurrency", Fault::Failing(ErrorCode::DatabaseError, "injected"));
    client.AddFault("AddUserVirtualCurrency", Fault::Dropping());
    client.AddFault("AddUserVirtualCurrency", Fault::DroppingReply());
    Catch<CurrencyResult> failed, dropped, lost, fine;
    // Each amount has its own decimal place, so the balance tells which requests were applied:
    // 1100 is the 100 whose reply was lost plus the normal 1000.
    client.AddUserVirtualCurrency("GE", 1, failed());
    client.AddUserVirtualCurrency("GE", 10, dropped());
    client.AddUserVirtualCurrency("GE", 100, lost());
    client.AddUserVirtualCurrency("GE", 1000, fine());
    game.Step(5);
    ASSERT_TRUE(failed.got.has_value());
    EXPECT_EQ(failed.Code(), ErrorCode::DatabaseError);
    EXPECT_EQ(failed.got->Err().message, "injected");
    EXPECT_FALSE(dropped.got.has_value());
    EXPECT_FALSE(lost.got.has_value());
    ASSERT_TRUE(fine.Ok());
    // The failed and the dropped request never reached the service; the lost reply's did.
    EXPECT_EQ(fine.got->Value().balance, 1100);
    EXPECT_EQ(client.CountRequests("AddUserVirtualCurrency"), 4);

    // A rule for any operation, several times.
    client.AddFault("", Fault::Failing(ErrorCode::ServiceUnavailable, "flaky"), 2);
    Catch<Inventory> a, b, c;
    client.GetUserInventory(a());
    client.GetUserInventory(b());
    client.GetUserInventory(c());
    game.Step();
    EXPECT_FALSE(a.Ok());
    EXPECT_FALSE(b.Ok());
    EXPECT_TRUE(c.Ok());
}

TEST_F(BackendClientFixture, ARequestWithNoReplyTimesOutOnce) {
    SignIn(client, game, "device");
    // Gives -1 when the request fails, which cannot be confused with a currency that is merely at
    // zero.
    auto balance = [&] {
        Catch<Inventory> inv;
        client.GetUserInventory(inv());
        game.Step();
        return inv.Ok() ? inv.got->Value().virtualCurrency["GE"] : -1;
    };
    int before = balance();
    // With a limit of 10 seconds nothing has been answered at 9, and all three have failed by 11.
    client.SetRequestTimeout(10);
    client.AddFault("AddUserVirtualCurrency", Fault::Dropping());
    client.AddFault("AddUserVirtualCurrency", Fault::DroppingReply());
    client.AddFault("AddUserVirtualCurrency", Fault::Delaying(30));
    Catch<CurrencyResult> dropped, lost, late;
    client.AddUserVirtualCurrency("GE", 10, dropped());
    client.AddUserVirtualCurrency("GE", 100, lost());
    client.AddUserVirtualCurrency("GE", 1000, late());
    game.StepSeconds(9);
    EXPECT_FALSE(dropped.got || lost.got || late.got);
    game.StepSeconds(2);
    for (auto* c : {&dropped, &lost, &late}) {
        ASSERT_TRUE(c->got.has_value());
        EXPECT_EQ(c->Code(), ErrorCode::ServiceUnavailable);
        EXPECT_EQ(c->got->Err().message, "AddUserVirtualCurrency timed out");
    }
    // The slow reply arriving after its timeout is not a second answer.
    game.StepSeconds(25);
    EXPECT_EQ(dropped.calls + lost.calls + late.calls, 3);
    // The lost reply's and the slow one's changes reached the service all the same.
    EXPECT_EQ(balance(), before + 1100);
}

TEST_F(BackendClientFixture, CallsBeforeSignInAnswerNotSignedIn) {
    Catch<TextMap> title;
    // The client is connected but has no session, and even this refusal waits for the next step.
    client.GetTitleData({}, title());
    EXPECT_FALSE(title.got.has_value());
    game.Step();
    ASSERT_TRUE(title.got.has_value());
    EXPECT_EQ(title.Code(), ErrorCode::NotSignedIn);

    vtest::TestWorld lonely("lonely");
    Catch<SignInResult> in;
    lonely->Service<BackendClient>().LoginWithCustomID("d", true, in());
    lonely.Step();
    ASSERT_TRUE(in.got.has_value());
    EXPECT_EQ(in.Code(), ErrorCode::ServiceUnavailable) << "a client with no service";
}

TEST_F(BackendClientFixture, SeveralWorldsShareOneServiceAsSeveralPlayers) {
    vtest::TestWorld other{"other"};
    BackendClient& second = other->Service<BackendClient>();
    second.Connect(svc);
    SignIn(client, game, "first");
    SignIn(second, other, "second");
    EXPECT_NE(client.PlayFabId(), second.PlayFabId());

    Catch<Empty> w1, w2;
    client.UpdateUserPublisherData({{"DisplayName", "One"}}, w1());
    second.UpdatePlayerStatistics({{"TotalScores", 70}}, w2());
    // Both worlds must step, since each delivers only its own replies.
    vtest::StepAll({&game, &other});
    ASSERT_TRUE(w1.Ok() && w2.Ok());

    Catch<TextMap> published;
    second.GetUserPublisherData(client.PlayFabId(), published());
    Catch<std::vector<LeaderboardEntry>> around;
    client.GetLeaderboardAroundPlayer("TotalScores", 1, around());
    // Each reply goes to the world that asked.
    game.Step();
    EXPECT_FALSE(published.got.has_value());
    ASSERT_TRUE(around.Ok());
    // Positions count from 0: the second player's 70 takes position 0 and the caller, who has
    // written no score, comes after it.
    EXPECT_EQ(around.got->Value()[0].position, 1);
    other.Step();
    ASSERT_TRUE(published.Ok());
    EXPECT_EQ(published.got->Value().at("DisplayName"), "One");
}

// Each thread builds, ticks and destroys its own world; the service and the atomic counter are
// what they share.
TEST_F(BackendClientFixture, WorldsOnTheirOwnThreadsCallAtOnce) {
    constexpr int kWorlds = 4, kCalls = 50;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < kWorlds; ++i) {
        threads.emplace_back([&, i] {
            engine::World w(vtest::DefaultOptions("w" + std::to_string(i)));
            engine::World::Scope scope(w);
            auto& c = w.Service<BackendClient>();
            c.Connect(svc);
            bool in = false;
            c.LoginWithCustomID("thread-" + std::to_string(i), true, [&](auto& r) { in = r.Ok(); });
            w.Tick(vtest::kFrame);
            // If the sign-in fails the loop is skipped, and the total at the end falls short.
            for (int k = 0; k < kCalls && in; ++k) {
                c.AddUserVirtualCurrency("GO", 1, [&](auto& r) { ok += r.Ok(); });
                c.UpdatePlayerStatistics({{"TotalKills", k}}, [&](auto& r) { ok += r.Ok(); });
                w.Tick(vtest::kFrame);
            }
        });
    }
    for (auto& t : threads) t.join();
    // 4 worlds make 50 rounds of 2 calls, so 400 replies must succeed. Each round ticks once after
    // its calls, so every reply has to arrive within one frame.
    EXPECT_EQ(ok.load(), kWorlds * kCalls * 2);
    EXPECT_EQ(svc->PlayerCount(), size_t(kWorlds));
}

TEST_F(BackendClientFixture, SocialSignInThroughTheClient) {
    verifier->AddGoogleCode("code-1", "google-user");
    Catch<SignInResult> refused, accepted;
    client.LoginWithGoogle("made-up", true, refused());
    game.Step();
    ASSERT_TRUE(refused.got.has_value());
    EXPECT_EQ(refused.Code(), ErrorCode::InvalidToken);
    // A refused sign-in leaves no session behind, and the next attempt can succeed on the same
    // client.
    EXPECT_FALSE(client.IsClientLoggedIn());
    client.LoginWithGoogle("code-1", true, accepted());
    game.Step();
    ASSERT_TRUE(accepted.Ok());
    EXPECT_TRUE(client.IsClientLoggedIn());
}

TEST(BackendClientLifetime, AWorldGoneWithRepliesPendingIsHarmless) {
    vtest::TempDir dir;
    auto svc = OpenOrDie(SettingsFor(dir.File("b.sqlite")));
    // Declared outside the block, so the callback's reference would still be valid if a reply did
    // arrive while the world is torn down.
    int replies = 0;
    {
        vtest::TestWorld w("short-lived");
        auto& c = w->Service<BackendClient>();
        c.Connect(svc);
        c.SetLatency(10);
        c.LoginWithCustomID("d", true, [&](auto&) { ++replies; });
    }
    EXPECT_EQ(replies, 0);
    // The request had reached the service before the world went away, so the account exists
    // although nobody heard the reply.
    EXPECT_EQ(svc->PlayerCount(), 1u);
}

}  // namespace
}  // namespace backendtest
