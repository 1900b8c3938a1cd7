// The gateway's player-data write queue on its own: a fake service holds every request until the
// test answers it, and timers run when the test says so.
#include "game/backend/PlayerDataWriteQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using game::PlayerDataWriteQueue;
namespace bk = platform::backend;

// Nothing here runs by itself. The queue under test sees only the hooks, which append each
// request, charge and timer to a vector, and a test moves things on by calling a stored reply or
// by running timers of a chosen delay. Every effect therefore happens inside the call that causes
// it and can be checked on the next line.
class PlayerDataWriteQueueTest : public ::testing::Test {
protected:
    // Holds its own copies, since the hook gets data and removals by reference. An entry stays in
    // the list after it is answered, so indexes keep their meaning and a test can answer the same
    // request twice.
    struct Request {
        bk::TextMap data;
        std::vector<std::string> removals;
        PlayerDataWriteQueue::Reply reply;
    };
    // The delay is the only mark a timer carries: tests tell a resend (2, then 4) from an answer
    // timeout (30) by its value.
    struct Timer {
        float seconds;
        PlayerDataWriteQueue::Action fn;
    };

    // The lambdas hold this and read the members when called, so a test can change timing, account
    // or signedIn after the queue is built and the queue meets the new value.
    PlayerDataWriteQueue::Hooks Hooks() {
        PlayerDataWriteQueue::Hooks h;
        h.send = [this](const bk::TextMap& data, const std::vector<std::string>& removals,
                        PlayerDataWriteQueue::Reply reply) { sent.push_back({data, removals, std::move(reply)}); };
        // The currency changes are not kept. Tests follow a charge by its data and its request id.
        h.sendWithCurrency = [this](const bk::TextMap& data, const std::vector<bk::CurrencyChange>&,
                                    const std::string& requestId, PlayerDataWriteQueue::CurrencyReply reply) {
            charges.push_back({data, requestId, std::move(reply)});
        };
        h.after = [this](float seconds, PlayerDataWriteQueue::Action fn) { timers.push_back({seconds, std::move(fn)}); };
        h.timing = [this] { return timing; };
        h.account = [this] { return account; };
        h.signedIn = [this] { return signedIn; };
        // The return type is spelled out because the lambda would otherwise return a copy, and
        // entries would go into a log no test reads.
        h.log = [this]() -> engine::Log& { return log; };
        return h;
    }

    // Answers the oldest unanswered request.
    void Answer(size_t index, const bk::Result<bk::Empty>& r) { sent.at(index).reply(r); }
    static bk::Result<bk::Empty> Ok() { return bk::Empty{}; }
    // The default code stands for a service that cannot be reached, which is retried without
    // limit. Tests of refusals or of the retry limit pass another code.
    static bk::Result<bk::Empty> Fail(bk::ErrorCode code = bk::ErrorCode::ServiceUnavailable) {
        return bk::MakeError(code, "down");
    }
    // Runs every timer of exactly this delay that is due, as the world would after that long.
    void RunTimers(float seconds) {
        // The list is moved out first because a timer may send, and sending adds timers: growing
        // the vector being walked would invalidate the loop. Timers added meanwhile wait for the
        // next call. No clock advances either, so running the 2-second timers brings a 30-second
        // one no nearer.
        auto due = std::move(timers);
        timers.clear();
        for (auto& t : due) {
            if (t.seconds == seconds) t.fn();
            else timers.push_back(std::move(t));
        }
    }

    // The tests rely on a first resend after 2 seconds, delays that double up to 60, and a timeout
    // after 30 seconds without an answer.
    PlayerDataWriteQueue::Timing timing{2, 60, 6, 30};
    std::string account = "A1";
    bool signedIn = true;
    engine::Log log;
    std::vector<Request> sent;
    struct Charge {
        bk::TextMap data;
        std::string requestId;
        PlayerDataWriteQueue::CurrencyReply reply;
    };
    std::vector<Charge> charges;
    std::vector<Timer> timers;
    // Declared last: Hooks() reads the members above, which must exist before the queue and
    // outlive it.
    PlayerDataWriteQueue queue{Hooks()};
};

TEST_F(PlayerDataWriteQueueTest, WritesOfOneKeyGoOneAtATimeAndWaitingOnesMergeIntoTheLatest) {
    std::vector<std::string> calls;
    queue.Set({{"Guns", "v1"}}, [&] { calls.push_back("ok1"); }, [&](const std::string&) { calls.push_back("fail1"); });
    queue.Set({{"Guns", "v2"}}, [&] { calls.push_back("ok2"); }, [&](const std::string&) { calls.push_back("fail2"); });
    queue.Set({{"Guns", "v3"}}, [&] { calls.push_back("ok3"); }, [&](const std::string&) { calls.push_back("fail3"); });
    ASSERT_EQ(sent.size(), 1u) << "the later writes wait for the first";
    EXPECT_EQ(sent[0].data.at("Guns"), "v1");
    // Size counts the write in flight too: v1 is one, and the merged v2 and v3 are the other.
    EXPECT_EQ(queue.Size(), 2u) << "v2 and v3 merged into one waiting write";

    Answer(0, Ok());
    EXPECT_EQ(calls, (std::vector<std::string>{"ok1"}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].data.at("Guns"), "v3") << "only the latest state goes";

    // v2 itself was never sent, yet its success callback runs with that of v3, because the merged
    // write carries the callbacks of both.
    Answer(1, Ok());
    EXPECT_EQ(calls, (std::vector<std::string>{"ok1", "ok2", "ok3"}));
    EXPECT_EQ(queue.Size(), 0u);
    // Two requests landed, so there are two entries, although three Set calls succeeded.
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 2);

    // A late duplicate answer and the timeouts of answered writes change nothing.
    Answer(0, Ok());
    RunTimers(30);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(PlayerDataWriteQueueTest, WritesOfOtherKeysGoAtOnceAndLandIndependently) {
    int okA = 0, failA = 0, okB = 0, failB = 0;
    queue.Set({{"A", "1"}}, [&] { ++okA; }, [&](const std::string&) { ++failA; });
    queue.Set({{"B", "1"}}, [&] { ++okB; }, [&](const std::string&) { ++failB; });
    ASSERT_EQ(sent.size(), 2u);
    // A write touching both keys waits for both.
    int okAB = 0;
    queue.Set({{"A", "2"}, {"B", "2"}}, [&] { ++okAB; }, nullptr);
    EXPECT_EQ(sent.size(), 2u);

    // Request 1 is B's and is answered before request 0, so answers may come in any order.
    Answer(1, Fail(bk::ErrorCode::InvalidRequest));
    EXPECT_EQ(failB, 1);
    EXPECT_EQ(okA + failA, 0) << "a failure of B leaves A alone";
    EXPECT_EQ(sent.size(), 2u) << "the two-key write still waits for A";
    Answer(0, Ok());
    EXPECT_EQ(okA, 1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].data, (bk::TextMap{{"A", "2"}, {"B", "2"}}));
    Answer(2, Ok());
    EXPECT_EQ(okAB, 1);
    // The later write of B landed, but callbacks belong to their own write, and the first one had
    // already failed.
    EXPECT_EQ(okB, 0);
}

TEST_F(PlayerDataWriteQueueTest, AFailedWriteReportsOnceAndIsSentAgainWithGrowingDelays) {
    int ok = 0, fail = 0;
    queue.Set({{"Guns", "v1"}}, [&] { ++ok; }, [&](const std::string&) { ++fail; });
    Answer(0, Fail());
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "PlayFab: Got error setting Player Data"));
    EXPECT_EQ(queue.Size(), 1u) << "kept to be sent again";
    RunTimers(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "PlayFab: Sending Player Data again"));
    Answer(1, Fail());
    RunTimers(4);
    ASSERT_EQ(sent.size(), 3u) << "the second resend waits twice as long";
    Answer(2, Ok());
    EXPECT_EQ(ok, 0) << "callbacks of a write run once, and it already failed";
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(PlayerDataWriteQueueTest, ResendsStopAtTheLimitOnRefusalsAndForAnotherAccount) {
    // DatabaseError counts towards this limit, while ServiceUnavailable does not. The limit counts
    // failed sends, not resends: the first send and one resend fail, which makes 2, and the write
    // is dropped.
    timing.retryLimit = 2;
    queue.Set({{"A", "1"}}, nullptr, nullptr);
    Answer(0, Fail(bk::ErrorCode::DatabaseError));
    RunTimers(2);
    Answer(1, Fail(bk::ErrorCode::DatabaseError));
    EXPECT_EQ(queue.Size(), 0u) << "the second failure of the service itself is the last";

    queue.Set({{"B", "1"}}, nullptr, nullptr);
    Answer(2, Fail(bk::ErrorCode::ValueTooLarge));
    EXPECT_EQ(queue.Size(), 0u) << "a refused request is never sent again";

    queue.Set({{"C", "1"}}, nullptr, nullptr);
    Answer(3, Fail());
    // The account changes while the write waits for its resend, so the check has to happen when
    // the timer fires.
    account = "B2";
    RunTimers(2);
    EXPECT_EQ(sent.size(), 4u) << "a write of the old account never reaches the new one";
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(PlayerDataWriteQueueTest, ANewerWriteOvertakesAFailedOneAndAnUnansweredOneTimesOut) {
    int failOld = 0, okNew = 0;
    queue.Set({{"Guns", "v1"}}, nullptr, [&](const std::string&) { ++failOld; });
    Answer(0, Fail());
    // Sharing one key is enough to replace the failed write. The new one also goes at once,
    // without waiting for the pending 2-second resend.
    queue.Set({{"Guns", "v2"}, {"Skins", "s"}}, [&] { ++okNew; }, nullptr);
    EXPECT_EQ(queue.Size(), 1u) << "the failed write of Guns is dropped";
    ASSERT_EQ(sent.size(), 2u);

    // No answer: after the timeout the write counts as failed and the next one goes.
    queue.Set({{"Guns", "v3"}}, nullptr, nullptr);
    EXPECT_EQ(sent.size(), 2u);
    // Request 0 still has a timeout timer here, which must do nothing as it was answered. The one
    // of request 1 fails v2 and lets v3 go, and the timer v3 brings stays for a later call, so v3
    // does not time out in this one.
    RunTimers(30);
    EXPECT_TRUE(log.HasPart("no answer from the service"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].data.at("Guns"), "v3");
    Answer(1, Ok());
    EXPECT_EQ(okNew, 0) << "the answer after the timeout is ignored";
    EXPECT_EQ(failOld, 1);
}

TEST_F(PlayerDataWriteQueueTest, RemovalsOrderWithWritesAndDroppingKeepsWritesInFlight) {
    std::vector<std::string> calls;
    queue.Set({{"Guns", "v1"}}, [&] { calls.push_back("set"); }, [&](const std::string&) { calls.push_back("set-fail"); });
    queue.Remove("Guns", [&] { calls.push_back("remove"); }, [&](const std::string&) { calls.push_back("remove-fail"); });
    queue.Set({{"Guns", "v2"}}, [&] { calls.push_back("set2"); }, [&](const std::string&) { calls.push_back("set2-fail"); });
    EXPECT_EQ(queue.Size(), 3u) << "a write never merges across a removal";
    ASSERT_EQ(sent.size(), 1u);

    // Hands back the failure callbacks instead of running them, in queue order, so the caller
    // decides when they are told. The write in flight is not among them and still reports its own
    // result.
    auto dropped = queue.DropUnsent();
    EXPECT_EQ(dropped.size(), 2u);
    for (auto& f : dropped) f("");
    EXPECT_EQ(calls, (std::vector<std::string>{"remove-fail", "set2-fail"}));
    Answer(0, Ok());
    EXPECT_EQ(calls.back(), "set");
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(PlayerDataWriteQueueTest, AWriteWaitsOutAnUnreachableServiceHoweverLongItIsDown) {
    // A limit of 2 against 20 failures shows that an unreachable service does not use up the
    // retries.
    timing.retryLimit = 2;
    int ok = 0;
    queue.Set({{"Guns", "v1"}}, [&] { ++ok; }, nullptr);
    float delay = 2;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(sent.size(), size_t(i + 1)) << "resend " << i;
        Answer(size_t(i), Fail());
        EXPECT_EQ(queue.Size(), 1u) << "never dropped for a server that cannot be reached";
        RunTimers(delay);
        // Mirrors the queue's own delays, since RunTimers matches exactly: 2, 4, 8, 16, 32, then
        // 60 from there on. None of them equals 30, so the timeout timers stay untouched.
        delay = std::min(delay * 2, 60.0f);
    }
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_EQ(sent.back().data.at("Guns"), "v1");
    Answer(20, Ok());
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(PlayerDataWriteQueueTest, AChargeWaitsOutAnUnreachableServiceAndGoesAgainUnderItsIdWhenItsAnswerIsLost) {
    using Results = PlayerDataWriteQueue::CurrencyResults;
    int landed = 0, failed = 0;
    queue.SetWithCurrency({{"Character", "lvl 3"}}, {bk::CurrencyChange{"GO", 100}}, [&](const Results&) { ++landed; },
                          [&](const std::string&) { ++failed; });
    ASSERT_EQ(charges.size(), 1u);
    bk::Error unsent = bk::MakeError(bk::ErrorCode::ServiceUnavailable, "connection refused");
    // This flag separates the two halves of the test. A charge that surely never left can be
    // repeated freely, while one without an answer may already have been applied.
    unsent.notSent = true;
    charges[0].reply(unsent);
    EXPECT_EQ(failed, 0) << "still to come: the balance is not undone";
    EXPECT_EQ(queue.Size(), 1u);
    RunTimers(2);
    ASSERT_EQ(charges.size(), 2u);
    charges[1].reply(unsent);
    RunTimers(4);
    ASSERT_EQ(charges.size(), 3u);
    charges[2].reply(Results{});
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(queue.Size(), 0u);

    // Sent but unanswered, it may have been applied: it goes again only under its own request id
    // (the backend answers a repeat without applying it again), a few times at most; the wait
    // above did not use up those sends.
    queue.SetWithCurrency({{"Character", "lvl 4"}}, {bk::CurrencyChange{"GO", 100}}, [&](const Results&) { ++landed; },
                          [&](const std::string&) { ++failed; });
    ASSERT_EQ(charges.size(), 4u);
    // Answers all allowed sends but the last. Both delays are run because the wait grows from one
    // resend to the next, and the size check proves that each pass sent exactly once.
    for (int send = 1; send < PlayerDataWriteQueue::kCombinedSends; ++send) {
        charges.back().reply(bk::MakeError(bk::ErrorCode::ServiceUnavailable, "no answer"));
        EXPECT_EQ(failed, 0);
        RunTimers(2);
        RunTimers(4);
        ASSERT_EQ(charges.size(), 4u + size_t(send));
        EXPECT_EQ(charges.back().requestId, charges[3].requestId);
    }
    EXPECT_FALSE(charges[3].requestId.empty());
    EXPECT_NE(charges[3].requestId, charges[0].requestId);
    // The last allowed send goes unanswered as well, so only now does the failure callback run.
    // landed is still 1 from the first charge.
    charges.back().reply(bk::MakeError(bk::ErrorCode::ServiceUnavailable, "no answer"));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(queue.Size(), 0u);
    const size_t before = charges.size();
    RunTimers(2);
    RunTimers(4);
    EXPECT_EQ(charges.size(), before);

    // One waiting to go again for an account that signed out is given up, and says so.
    queue.SetWithCurrency({{"Character", "lvl 5"}}, {bk::CurrencyChange{"GO", 1}}, nullptr,
                          [&](const std::string&) { ++failed; });
    charges.back().reply(unsent);
    EXPECT_EQ(failed, 1);
    signedIn = false;
    RunTimers(2);
    // An unsent charge had reported nothing so far, so giving it up must call the failure
    // callback, or the caller would wait for ever.
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
