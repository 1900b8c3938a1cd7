// The backend over HTTP on the loopback: the game's client against a real server.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "platform/backend/BackendClient.h"
#include "platform/net/BackendWire.h"
#include "platform/net/RemoteBackend.h"

namespace nettest {
namespace {

using namespace platform::backend;
using platform::net::RemoteBackend;
using platform::net::RemoteBackendSettings;

// Sets the port and a five-second read timeout, and leaves the other settings at their defaults.
RemoteBackendSettings At(int port) {
    RemoteBackendSettings s;
    s.port = port;
    s.readTimeoutSeconds = 5;
    return s;
}

// One call through a world's client, waited for.
template <class T, class Call>
std::optional<Result<T>> Ask(vtest::TestWorld& tw, Call call) {
    // The reply arrives while AwaitNet runs the world, and its result is copied here to outlive
    // the callback. Without an answer the test is marked failed and an empty optional comes back,
    // so callers check it before reading it.
    std::optional<Result<T>> out;
    call([&](const Result<T>& r) { out.emplace(r); });
    if (!AwaitNet(tw, [&] { return out.has_value(); })) ADD_FAILURE() << "no answer";
    return out;
}

// Creates the account if the device is new, otherwise signs in to the existing one. The id
// returned is the one the client holds after the reply, so a second call with the same device can
// be compared with the first.
std::string SignIn(vtest::TestWorld& tw, const std::string& device) {
    auto& c = tw->Service<BackendClient>();
    auto r = Ask<SignInResult>(tw, [&](auto reply) { c.LoginWithCustomID(device, true, reply); });
    EXPECT_TRUE(r && r->Ok()) << (r && !r->Ok() ? r->Err().Report() : "");
    return c.PlayFabId();
}

TEST(NetBackend, SignsInReadsAndWritesThroughTheServerAndTheDataOutlivesARestart) {
    vtest::TempDir dir;
    std::string id;
    {
        // The host and world live in this block so that both are gone before a second server opens
        // the same folder. The world is declared later and so is destroyed first, while its server
        // is still up.
        auto host = StartHost(dir.Path());
        ASSERT_TRUE(host);
        vtest::TestWorld tw("player");
        auto& c = tw->Service<BackendClient>();
        c.ConnectToServer(At(host->Port()));
        EXPECT_TRUE(c.UsesServer());
        id = SignIn(tw, "device-1");
        ASSERT_EQ(id.size(), 16u);

        // The comma and quotes in Name check that the text survives encoding in both directions
        // and storage on disk.
        auto wrote = Ask<Empty>(tw, [&](auto reply) { c.UpdateUserData({{"Level", "7"}, {"Name", "Ace, \"the\" first"}}, {}, reply); });
        ASSERT_TRUE(wrote && wrote->Ok()) << wrote->Err().Report();
        auto gold = Ask<CurrencyResult>(tw, [&](auto reply) { c.AddUserVirtualCurrency("GO", 250, reply); });
        ASSERT_TRUE(gold && gold->Ok());
        EXPECT_EQ(gold->Value().balance, 250);
        // The service's own rules answer across the network as they do in-process.
        auto broke = Ask<CurrencyResult>(tw, [&](auto reply) { c.SubtractUserVirtualCurrency("GO", 1000, reply); });
        ASSERT_TRUE(broke);
        EXPECT_EQ(broke->Err().code, ErrorCode::InsufficientFunds);
        auto stats = Ask<Empty>(tw, [&](auto reply) { c.UpdatePlayerStatistics({{"TotalKills", 12}}, reply); });
        ASSERT_TRUE(stats && stats->Ok());
        // A charge with its record, and one the balance cannot pay, which writes nothing.
        using Changed = std::vector<CurrencyResult>;
        // The data and the charge go in one call: 250 - 50 leaves 200, with one result for the one
        // currency changed.
        auto bought = Ask<Changed>(tw, [&](auto reply) { c.UpdateUserDataAndCurrency({{"Items", "1"}}, {{"GO", -50}}, "buy-1", reply); });
        ASSERT_TRUE(bought && bought->Ok()) << bought->Err().Report();
        ASSERT_EQ(bought->Value().size(), 1u);
        EXPECT_EQ(bought->Value()[0].balance, 200);
        // Sent again with its id (an answer lost on the way back): the first answer, no charge.
        auto again = Ask<Changed>(tw, [&](auto reply) { c.UpdateUserDataAndCurrency({{"Items", "1"}}, {{"GO", -50}}, "buy-1", reply); });
        ASSERT_TRUE(again && again->Ok()) << again->Err().Report();
        EXPECT_EQ(again->Value()[0].balance, 200);
        // One more than the 200 held. The call also tries to set Items to "2", which must not be
        // stored when the charge is refused.
        auto short_ = Ask<Changed>(tw, [&](auto reply) { c.UpdateUserDataAndCurrency({{"Items", "2"}}, {{"GO", -201}}, "", reply); });
        ASSERT_TRUE(short_);
        EXPECT_EQ(short_->Err().code, ErrorCode::InsufficientFunds);
    }
    // A new server process on the same folder, and a new run of the game.
    auto host = StartHost(dir.Path());
    ASSERT_TRUE(host);
    vtest::TestWorld tw("player-again");
    auto& c = tw->Service<BackendClient>();
    c.ConnectToServer(At(host->Port()));
    // The same device must lead to the same id, which shows that the account was read back from
    // the folder and not created anew.
    EXPECT_EQ(SignIn(tw, "device-1"), id);
    auto data = Ask<DataMap>(tw, [&](auto reply) { c.GetUserData("", {}, reply); });
    ASSERT_TRUE(data && data->Ok());
    EXPECT_EQ(data->Value().at("Level").value, "7");
    EXPECT_EQ(data->Value().at("Name").value, "Ace, \"the\" first");
    // Still "1": the refused purchase left no trace of its data.
    EXPECT_EQ(data->Value().at("Items").value, "1");
    auto inv = Ask<Inventory>(tw, [&](auto reply) { c.GetUserInventory(reply); });
    ASSERT_TRUE(inv && inv->Ok());
    // 250 - 50 = 200, so neither the repeated purchase nor the refused one changed the stored
    // balance.
    EXPECT_EQ(inv->Value().virtualCurrency.at("GO"), 200);
    auto board = Ask<std::vector<LeaderboardEntry>>(tw, [&](auto reply) { c.GetLeaderboard("TotalKills", 0, 10, reply); });
    ASSERT_TRUE(board && board->Ok());
    ASSERT_EQ(board->Value().size(), 1u);
    EXPECT_EQ(board->Value()[0].playFabId, id);
    EXPECT_EQ(board->Value()[0].statValue, 12);
}

TEST(NetBackend, APlayerCannotReadAnothersDataNorActWithoutAKnownSession) {
    vtest::TempDir dir;
    auto host = StartHost(dir.Path());
    ASSERT_TRUE(host);
    vtest::TestWorld a("a"), b("b");
    a->Service<BackendClient>().ConnectToServer(At(host->Port()));
    b->Service<BackendClient>().ConnectToServer(At(host->Port()));
    std::string idA = SignIn(a, "dev-a");
    // The second player must have a session of its own, or the read below would fail with
    // NotSignedIn and not AccessDenied.
    SignIn(b, "dev-b");
    auto& cb = b->Service<BackendClient>();
    auto peek = Ask<DataMap>(b, [&](auto reply) { cb.GetUserData(idA, {}, reply); });
    ASSERT_TRUE(peek);
    EXPECT_EQ(peek->Err().code, ErrorCode::AccessDenied);

    // A made-up ticket, sent straight to the server.
    RemoteBackend raw(At(host->Port()));
    EXPECT_EQ(raw.GetUserAccountInfo("0123456789ABCDEF0123456789ABCDEF").Err().code, ErrorCode::NotSignedIn);
    EXPECT_EQ(raw.UpdateUserData("", {{"k", "v"}}, {}).Err().code, ErrorCode::NotSignedIn);
    // Title data writes stay with operators.
    auto ticket = raw.LoginWithCustomID("VEXMORA", "dev-c", true).Value().sessionTicket;
    EXPECT_EQ(raw.SetTitleData(ticket, "MatchBaseData", "{}").Err().code, ErrorCode::AccessDenied);
}

TEST(NetBackend, MalformedRequestsAreRefusedAndTheServerGoesOn) {
    vtest::TempDir dir;
    // Declared before the host, so the log is destroyed after the server that writes to it.
    SharedLog log;
    auto host = StartHost(dir.Path(), 0, 200, &log);
    ASSERT_TRUE(host);
    RemoteBackend raw(At(host->Port()));
    struct Case {
        const char* operation;
        std::string body;
    };
    // Each entry breaks one rule of the request format or names an operation not offered to
    // clients. The amount 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits.
    const std::vector<Case> cases = {
        {"LoginWithCustomID", "{"},                                             // not JSON
        {"LoginWithCustomID", "[1,2]"},                                         // not an object
        {"LoginWithCustomID", R"({"titleId":"VEXMORA"})"},                      // a field missing
        {"LoginWithCustomID", R"({"titleId":7,"customId":"x","createAccount":true})"},  // a wrong type
        {"AddUserVirtualCurrency", R"({"code":"GO","amount":4294967296})"},     // past 32 bits
        {"UpdateUserData", R"({"data":{"k":1},"keysToRemove":[]})"},           // a value not a text
        {"DropDatabase", "{}"},                                                 // no such operation
        {"PublishTitleData", R"({"key":"k","value":"v"})"},                     // not offered remotely
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.body);
        auto r = raw.Raw(c.operation, "", c.body);
        // Ok here means that the server answered at all. The refusal itself is inside the JSON
        // body, under error.code.
        ASSERT_TRUE(r.Ok()) << r.Err().Report();
        auto j = platform::net::Json::parse(r.Value());
        EXPECT_EQ(j["error"]["code"], "InvalidRequest");
    }
    // Each refused request must leave at least one log entry.
    EXPECT_GE(log.Size(), cases.size()) << log.Dump();
    // An oversized request is refused before it is read.
    auto big = raw.Raw("UpdateUserData", "", std::string(3 * 1024 * 1024, 'x'));
    ASSERT_TRUE(big.Ok());
    EXPECT_NE(big.Value().find("InvalidRequest"), std::string::npos) << big.Value();
    // Everyone else is still served.
    EXPECT_TRUE(raw.LoginWithCustomID("VEXMORA", "still-here", true).Ok());
}

TEST(NetBackend, AFloodPastTheRateLimitIsCutOffAndOthersAreStillServed) {
    vtest::TempDir dir;
    SharedLog log;
    // The limit is 20 here, against 200 in the test above, so that the 60 calls below run past it.
    auto host = StartHost(dir.Path(), 0, 20, &log);
    ASSERT_TRUE(host);
    RemoteBackend flood(At(host->Port()));
    auto ticket = flood.LoginWithCustomID("VEXMORA", "flooder", true).Value().sessionTicket;
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        auto r = flood.GetTime(ticket);
        // A call over the limit comes back with the same code as a lost server, so the log line
        // below is what shows that the limit was the cause.
        if (!r.Ok() && r.Err().code == ErrorCode::ServiceUnavailable) ++refused;
    }
    // How many calls get through depends on timing, so the test asks for at least one refusal and
    // no exact number.
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(log.Has("over the rate limit"));
    // A new client on the same machine must still get in, so one flooder does not use up the
    // allowance of others.
    RemoteBackend other(At(host->Port()));
    EXPECT_TRUE(other.LoginWithCustomID("VEXMORA", "calm", true).Ok());
}

TEST(NetBackend, ALostServerAnswersTheCallerWithServiceUnavailable) {
    vtest::TempDir dir;
    auto host = StartHost(dir.Path());
    ASSERT_TRUE(host);
    int port = host->Port();
    vtest::TestWorld tw("player");
    auto& c = tw->Service<BackendClient>();
    c.ConnectToServer(At(port));
    SignIn(tw, "device-1");
    // The server goes away after the sign-in, so the client still holds a session and the error
    // can only come from the lost connection.
    host.reset();
    auto r = Ask<AccountInfo>(tw, [&](auto reply) { c.GetUserAccountInfo(reply); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Err().code, ErrorCode::ServiceUnavailable);
}

// Returns -1 if the file can't be opened, otherwise SQLite's code for preparing the check. The
// result is written only when a row arrives, so callers look at both: an intact database gives
// SQLITE_OK and the text "ok".
int IntegrityCheck(const std::string& path, std::string& result) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error and not a new, empty database. Write
    // access lets SQLite recover from a journal that a killed process left behind.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return -1;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied first.
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rc;
}

TEST(NetBackendProgram, SigtermStopsCleanlyAndSigkillMidWriteLeavesTheDatabaseIntact) {
    vtest::TempDir dir;
    {
        ServerProcess server(dir.Path());
        ASSERT_NE(server.Port(), 0);
        RemoteBackend c(At(server.Port()));
        ASSERT_TRUE(c.LoginWithCustomID("VEXMORA", "dev", true).Ok());
        int status = server.Kill(SIGTERM);
        // The process must have exited by itself with code 0. One ended by the signal's default
        // action would not pass WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Errors();
        EXPECT_NE(server.Errors().find("vexmora-server: stopped"), std::string::npos) << server.Errors();
    }
    ServerProcess server(dir.Path());
    ASSERT_NE(server.Port(), 0);
    // Writers keep the server busy while it is killed.
    std::atomic<bool> go{true};
    std::atomic<int> writes{0};
    std::atomic<int> signedIn{0};
    std::mutex failedMutex;
    std::string failed;
    // The threads use the locals above by reference, so they are joined before the test can leave
    // this scope. An ASSERT that returned earlier would destroy joinable threads and end the whole
    // program.
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            RemoteBackend c(At(server.Port()));
            auto s = c.LoginWithCustomID("VEXMORA", "writer-" + std::to_string(w), true);
            if (!s) {
                std::lock_guard lock(failedMutex);
                failed += s.Err().Report() + "; ";
                return;
            }
            ++signedIn;
            // The writes begin once every writer has its account: on a slow machine a flood of
            // writes could otherwise keep a sign-in waiting past its client's patience.
            while (go && signedIn < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::string ticket = s.Value().sessionTicket;
            for (int i = 0; go && i < 2000; ++i) {
                // The letter changes with each round, so successive writes store different data.
                // The first failed call ends the loop, which is how the writers notice the kill.
                if (c.UpdateUserData(ticket, {{"Blob", std::string(4000, char('a' + i % 26))}}, {}).Ok()) ++writes;
                else break;
            }
        });
    }
    // Every writer's account exists before the kill: a slow machine must not kill a sign-in.
    for (int i = 0; i < 60000 && (signedIn < 3 || writes < 30); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int allIn = signedIn;
    // The kill comes before go is cleared; the other way round, the writers could finish first and
    // no write would be interrupted.
    server.Kill(SIGKILL);
    go = false;
    for (auto& t : writers) t.join();
    ASSERT_EQ(allIn, 3) << "a writer could not sign in: " << failed;
    std::string result;
    // The file is checked before another server starts on it, so the result shows what the kill
    // left behind.
    ASSERT_EQ(IntegrityCheck(server.DatabasePath(), result), SQLITE_OK);
    EXPECT_EQ(result, "ok");
    // And a server starts on it again, with the players there.
    ServerProcess again(dir.Path());
    ASSERT_NE(again.Port(), 0);
    RemoteBackend c(At(again.Port()));
    // With account creation off, this sign-in succeeds only if the writer's account survived in
    // the database.
    auto back = c.LoginWithCustomID("VEXMORA", "writer-0", false);
    ASSERT_TRUE(back.Ok()) << back.Err().Report();
    EXPECT_FALSE(back.Value().newlyCreated);
}

}  // namespace
}  // namespace nettest
