// Hostile clients against the server on the loopback: guessing tickets, slow and oversized
// requests, floods from reconnecting clients, rooms connections that never sign in.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <cstring>
#include <set>
#include <fstream>
#include <optional>
#include <random>

#include "NetTestSupport.h"
#include "engine/Resources.h"
#include "platform/net/BackendWire.h"
#include "platform/backend/BackendClient.h"
#include "platform/net/RemoteBackend.h"
#include "platform/net/RoomsLink.h"
#include "platform/net/RoomsUdpServer.h"
#include "platform/net/RoomsWire.h"
#include "platform/rooms/RoomsClient.h"

namespace nettest {
namespace {

using namespace platform::backend;
using platform::net::RemoteBackend;
using platform::net::RemoteBackendSettings;
using Clock = std::chrono::steady_clock;

// Everything but the port and the read timeout keeps its default, so a test that needs more, such
// as TLS, changes the returned copy before connecting with it.
RemoteBackendSettings At(int port) {
    RemoteBackendSettings s;
    s.port = port;
    s.readTimeoutSeconds = 5;
    return s;
}

// Starts the server inside the test's own process. A failed start is recorded as a test failure
// and gives null, so callers assert the pointer before using it. The log is captured by pointer
// and the host may write to it until it is destroyed: declare the log before the host, so that it
// is destroyed after it.
std::unique_ptr<platform::net::ServerHost> Host(const std::string& dir, SharedLog* log,
                                                const std::function<void(platform::net::ServerHostSettings&)>& tune = {}) {
    platform::net::ServerHostSettings s;
    // Port 0 leaves the choice to the system, so tests do not collide over a fixed port; they ask
    // host->Port() for the result.
    s.port = 0;
    s.dataDir = dir;
    if (log) s.log = [log](const std::string& line) { log->Add(line); };
    // Runs after the lines above, so whatever a test sets here wins over them.
    if (tune) tune(s);
    auto host = platform::net::ServerHost::Start(s);
    EXPECT_TRUE(host.Ok()) << (host.Ok() ? "" : host.Err().Report());
    return host.Ok() ? std::move(host.Value()) : nullptr;
}

// A TCP connection from `fromIp` (any 127.x address is the loopback) to the server.
int Dial(int port, const char* fromIp) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    // The source port stays zero, so each bind gets a free one and many connections can come from
    // the same address. Binding before connecting is what makes the server see fromIp as the peer.
    from.sin_family = AF_INET;
    inet_pton(AF_INET, fromIp, &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    // Both directions give up after ten seconds, so a server that neither answers nor closes ends
    // the call with an error instead of hanging the test.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// Sends the whole string, or returns false once the peer has closed or the send timeout has
// passed; part of it may have gone out by then.
bool SendAll(int fd, const std::string& s) {
    size_t sent = 0;
    while (sent < s.size()) {
        // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error; without it SIGPIPE would end the whole test process.
        ssize_t r = ::send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += size_t(r);
    }
    return true;
}

// Does a single recv, so a longer answer may come back cut. Closing, an error and the timeout all
// give an empty string; a caller that must tell a close from a timeout has to measure the time.
std::string ReadSome(int fd) {
    char buf[4096];
    ssize_t r = ::recv(fd, buf, sizeof buf, 0);
    return r > 0 ? std::string(buf, size_t(r)) : std::string();
}

// ---- tickets

// The old ticket generator: a Mersenne twister whose 64-bit outputs became 16 hex digits,
// lowest nibble first. Enough outputs give its state, and then every ticket after.
uint64_t Untemper(uint64_t y) {
    // Inverts v = x ^ ((x >> shift) & mask). The top shift bits of v are already those of x, and
    // each pass makes the next shift bits right. With shift 29 the correct bits go from 29 to 58
    // to all 64, so the 64 / 29 + 1 = 3 passes are enough.
    auto undoRight = [](uint64_t v, int shift, uint64_t mask) {
        uint64_t x = v;
        for (int i = 0; i < 64 / shift + 1; ++i) x = v ^ ((x >> shift) & mask);
        return x;
    };
    // The same inversion from the other end: the low shift bits are right at the start and
    // correctness spreads upwards. With shift 17 it goes 17, 34, 51, then all 64, within 4 passes.
    auto undoLeft = [](uint64_t v, int shift, uint64_t mask) {
        uint64_t x = v;
        for (int i = 0; i < 64 / shift + 1; ++i) x = v ^ ((x << shift) & mask);
        return x;
    };
    // The steps are undone in the reverse of the order in which PredictNext applies them at its
    // end, so the shift by 43 comes off first. That step has no mask, hence all ones.
    y = undoRight(y, 43, ~0ull);
    y = undoLeft(y, 37, 0xFFF7EEE000000000ull);
    y = undoLeft(y, 17, 0x71D67FFFEDA60000ull);
    y = undoRight(y, 29, 0x5555555555555555ull);
    return y;
}

// The output after 312 consecutive ones, predicted from them.
uint64_t PredictNext(const std::vector<uint64_t>& outputs) {
    std::vector<uint64_t> x;
    // Needs at least 312 outputs, since the subtraction is unsigned and would wrap with fewer.
    // Only the last 312 count: untempered, they are the generator's full state, with x[0] the
    // oldest word.
    for (size_t i = outputs.size() - 312; i < outputs.size(); ++i) x.push_back(Untemper(outputs[i]));
    // The twister's recurrence: the top 33 bits of the oldest word joined to the low 31 bits of
    // the one after it, then mixed with the word 156 places on.
    uint64_t y = (x[0] & 0xFFFFFFFF80000000ull) | (x[1] & 0x7FFFFFFFull);
    uint64_t next = x[156] ^ (y >> 1) ^ ((y & 1) ? 0xB5026F5AA96619E9ull : 0);
    // The new state word is tempered like any output, so that the result compares directly with
    // what the generator returns.
    next ^= (next >> 29) & 0x5555555555555555ull;
    next ^= (next << 17) & 0x71D67FFFEDA60000ull;
    next ^= (next << 37) & 0xFFF7EEE000000000ull;
    next ^= next >> 43;
    return next;
}

// Reads 16 digits per word, the first digit being the lowest nibble: "1000000000000000" gives 1
// and "0100000000000000" gives 16. A tail shorter than 16 digits is dropped, and a 64-digit ticket
// gives four words.
std::vector<uint64_t> WordsOf(const std::string& hex) {
    std::vector<uint64_t> words;
    for (size_t at = 0; at + 16 <= hex.size(); at += 16) {
        uint64_t w = 0;
        for (int k = 0; k < 16; ++k) {
            char c = hex[at + size_t(k)];
            uint64_t d = uint64_t(c >= 'A' ? c - 'A' + 10 : c - '0');
            w |= d << (4 * k);
        }
        words.push_back(w);
    }
    return words;
}

TEST(NetHostile, TicketsOfConsecutiveSignInsCannotBePredictedAndExpire) {
    // The attack works on the old generator...
    std::mt19937_64 old(12345);
    std::vector<uint64_t> seen;
    for (int i = 0; i < 312; ++i) seen.push_back(old());
    ASSERT_EQ(PredictNext(seen), old());

    // ...and not on the server's tickets, however many of one's own one collects.
    vtest::TempDir dir;
    auto host = Host(dir.Path(), nullptr, [](auto& s) {
        // The two timeouts are far enough apart to be tested one at a time: a call every 300 ms
        // keeps a session from idling for a second, so what ends it then is the three-second
        // maximum age.
        s.sessionIdleTimeoutSeconds = 1;
        s.sessionMaxAgeSeconds = 3;
        // The loop below signs in as fast as it can, so the rate limits are lifted out of its way.
        s.maxRequestsPerSecond = 100000;
        s.maxRequestsPerAddressPerSecond = 100000;
    });
    ASSERT_TRUE(host);
    RemoteBackend c(At(host->Port()));
    std::vector<uint64_t> words;
    std::set<std::string> tickets;
    std::string ticket;
    // 312 words fill the predictor's window and at least 8 more are left to compare its guesses
    // with. With four words to a ticket that takes 80 sign-ins.
    while (words.size() < 312 + 8) {
        auto r = c.LoginWithCustomID("VEXMORA", "me", true);
        ASSERT_TRUE(r.Ok());
        ticket = r.Value().sessionTicket;
        ASSERT_GE(ticket.size(), 32u);
        tickets.insert(ticket);
        for (uint64_t w : WordsOf(ticket)) words.push_back(w);
    }
    // The set drops duplicates, so the product matches the word count only if each sign-in gave a
    // new ticket. It counts on the tickets being of equal length.
    EXPECT_EQ(tickets.size() * WordsOf(ticket).size(), words.size()) << "no ticket repeats";
    // Each step hands over the first n words, of which PredictNext uses the last 312, so the
    // window slides along and the guess is compared with the word that really followed.
    for (size_t n = 312; n < words.size(); ++n)
        EXPECT_NE(PredictNext(std::vector<uint64_t>(words.begin(), words.begin() + long(n))), words[n]);
    // Account ids are not the twister's either.
    for (int i = 0; i < 3; ++i) {
        auto id = c.LoginWithCustomID("VEXMORA", "new-" + std::to_string(i), true).Value().playFabId;
        EXPECT_EQ(id.size(), 16u);
    }

    // Idle past its timeout: refused.
    EXPECT_TRUE(c.GetTime(ticket).Ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(c.GetTime(ticket).Err().code, ErrorCode::NotSignedIn);
    // Used all along, but past its maximum age: refused too.
    auto fresh = c.LoginWithCustomID("VEXMORA", "me", false).Value().sessionTicket;
    // Taken after the answer arrived, so the session is slightly older than this clock says. The
    // checks leave room for that: no refusal before 2.2 s, either answer after 2.9 s, and a
    // refusal required once 3.3 s have passed.
    auto signedIn = Clock::now();
    auto until = signedIn + std::chrono::milliseconds(2200);
    bool refused = false;
    while (Clock::now() < until && !refused) {
        // Each call also counts as use, and the pause of 300 ms stays well under the idle timeout,
        // so a refusal here could not be blamed on idling.
        refused = !c.GetTime(fresh).Ok();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_FALSE(refused) << "refused before its maximum age";
    while (Clock::now() < signedIn + std::chrono::milliseconds(3300)) {
        EXPECT_TRUE(c.GetTime(fresh).Ok() || Clock::now() > signedIn + std::chrono::milliseconds(2900));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(c.GetTime(fresh).Err().code, ErrorCode::NotSignedIn);
}

// Sessions are read back from the store after a restart: only a real ticket finds one. A resent
// request id is one player's own: another player's same id neither answers him nor blocks him.
TEST(NetHostile, AfterARestartOnlyRealTicketsSignInAndRequestIdsAreEachPlayersOwn) {
    vtest::TempDir dir;
    std::string keeper;
    {
        // The inner block ends the first server before the second opens the same data directory;
        // the ticket is kept outside it, as all that the player carries over.
        auto first = Host(dir.Path(), nullptr);
        ASSERT_TRUE(first);
        RemoteBackend c(At(first->Port()));
        keeper = c.LoginWithCustomID("VEXMORA", "keeper", true).Value().sessionTicket;
        ASSERT_EQ(keeper.size(), 64u);
    }
    auto host = Host(dir.Path(), nullptr);
    ASSERT_TRUE(host);
    RemoteBackend c(At(host->Port()));
    ASSERT_TRUE(c.GetTime(keeper).Ok()) << "the real ticket outlives the restart";
    std::string flipped = keeper;
    // Changes one character and is sure to change it: an 'a' becomes 'b', and anything else
    // becomes 'a'.
    flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
    // Each forgery would pass a different careless lookup: one character off, the right length
    // with no such session, text that would alter a query if pasted into it, and a real ticket
    // with a tail, which a prefix match would accept.
    for (const std::string& forged : {flipped, std::string(64, '0'), std::string("' OR '1'='1"), keeper + "00"})
        EXPECT_EQ(c.GetTime(forged).Err().code, ErrorCode::NotSignedIn) << forged;

    const std::string copier = c.LoginWithCustomID("VEXMORA", "copier", true).Value().sessionTicket;
    ASSERT_TRUE(c.UpdateUserDataAndCurrency(keeper, {{"Items", "keeper's"}}, {}, "order-1").Ok());
    ASSERT_TRUE(c.UpdateUserDataAndCurrency(copier, {{"Items", "copier's"}}, {}, "order-1").Ok());
    EXPECT_EQ(c.GetUserData(copier, "", {"Items"}).Value().at("Items").value, "copier's") << "applied for him";
    EXPECT_EQ(c.GetUserData(keeper, "", {"Items"}).Value().at("Items").value, "keeper's") << "untouched";
    // The keeper's resend answers from his first call and writes nothing new.
    ASSERT_TRUE(c.UpdateUserDataAndCurrency(keeper, {{"Items", "changed"}}, {}, "order-1").Ok());
    EXPECT_EQ(c.GetUserData(keeper, "", {"Items"}).Value().at("Items").value, "keeper's");
    // Request ids have a restricted form: path characters, 65 characters of length and punctuation
    // are refused as invalid. The read after the loop shows that none of these calls wrote its
    // data.
    for (const std::string& bad : {std::string("../../x"), std::string(65, 'a'), std::string("id;DROP TABLE")})
        EXPECT_EQ(c.UpdateUserDataAndCurrency(keeper, {{"Items", "bad"}}, {}, bad).Err().code,
                  ErrorCode::InvalidRequest) << bad;
    EXPECT_EQ(c.GetUserData(keeper, "", {"Items"}).Value().at("Items").value, "keeper's");
}

TEST(NetHostile, DisplayNamesDifferingOnlyInCaseAreOneName) {
    vtest::TempDir dir;
    auto host = Host(dir.Path(), nullptr);
    ASSERT_TRUE(host);
    RemoteBackend c(At(host->Port()));
    auto a = c.LoginWithCustomID("VEXMORA", "bob-1", true).Value().sessionTicket;
    auto b = c.LoginWithCustomID("VEXMORA", "bob-2", true).Value().sessionTicket;
    ASSERT_TRUE(c.UpdateUserTitleDisplayName(a, "Bob").Ok());
    EXPECT_EQ(c.UpdateUserTitleDisplayName(b, "bob").Err().code, ErrorCode::NameNotAvailable);
    EXPECT_EQ(c.UpdateUserTitleDisplayName(b, "BOB").Err().code, ErrorCode::NameNotAvailable);
    // The name check answers b with nothing of a's.
    auto named = c.GetPlayersInSegment(b, host->Backend()->Settings().nameTakenSegmentId);
    // Success is checked apart from emptiness, because a failed call would not show that the
    // answer holds no names.
    ASSERT_TRUE(named.Ok());
    EXPECT_TRUE(named.Value().empty());
    // Publisher data holds the profile's keys only.
    EXPECT_TRUE(c.UpdateUserPublisherData(a, {{"Level", "3"}}).Ok());
    EXPECT_EQ(c.UpdateUserPublisherData(a, {{"IsAdmin", "1"}}).Err().code, ErrorCode::InvalidRequest);
}

// ---- one machine against the backend

TEST(NetHostile, FiftySlowConnectionsDoNotKeepAPlayerWaiting) {
    vtest::TempDir dir;
    SharedLog log;
    auto host = Host(dir.Path(), &log);
    ASSERT_TRUE(host);
    RemoteBackend c(At(host->Port()));
    // The player signs in before the slow connections open, so the rounds below measure nothing
    // but the wait for a connection and one cheap call.
    auto ticket = c.LoginWithCustomID("VEXMORA", "patient", true).Value().sessionTicket;
    // 50 connections from another address, each sending its headers a byte at a time.
    std::vector<int> slow;
    for (int i = 0; i < 50; ++i) {
        int fd = Dial(host->Port(), "127.0.0.2");
        // A connection can be established at the TCP level and closed by the server afterwards, so
        // those past the server's cap may still count here. A few failed dials are tolerated; the
        // assertion below asks for 40.
        if (fd >= 0) slow.push_back(fd);
    }
    ASSERT_GE(slow.size(), 40u);
    for (int round = 0; round < 3; ++round) {
        // The result is ignored on purpose: the server has closed some of these connections, and
        // sending to them fails.
        for (int fd : slow) ::send(fd, "P", 1, MSG_NOSIGNAL);
        auto start = Clock::now();
        // A new client each round has to open its own connection. One kept from before the flood
        // could be served even if newcomers were left waiting.
        RemoteBackend fresh(At(host->Port()));
        auto r = fresh.GetTime(ticket);
        EXPECT_TRUE(r.Ok()) << (r.Ok() ? "" : r.Err().Report());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(log.Has("127.0.0.2 holds 8 connections")) << "the address's connections past its cap are closed";
    for (int fd : slow) ::close(fd);
}

// Clang names its sanitizers through __has_feature, GCC through macros.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEX_CLANG_SANITIZED 1
#endif
#endif
#ifndef VEX_CLANG_SANITIZED
// Gives the macro a value under every compiler, so the condition around the memory check can
// negate it. That check is left out under sanitizers, whose own bookkeeping swells the process.
#define VEX_CLANG_SANITIZED 0
#endif

TEST(NetHostile, AFiftyMegabyteChunkedBodyIsRefusedBeforeItIsHeld) {
    vtest::TempDir dir;
    SharedLog log;
    auto host = Host(dir.Path(), &log);
    ASSERT_TRUE(host);
    // Finds the line starting with the field in the process's status and returns its number in kB;
    // atol skips the blanks before it and stops at the unit. A field that is not there gives 0.
    auto memoryKb = [](const char* field) {
        std::ifstream f("/proc/self/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
        return 0L;
    };
    // Read once the server is up, so its start-up memory is not counted as growth. The limit
    // further down, 100 * 1024 kB, is 100 MiB.
    long before = memoryKb("VmRSS:");
    int fd = Dial(host->Port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    // Chunked encoding announces no total length, so the server cannot refuse on the headers alone
    // and has to count the body as it arrives.
    ASSERT_TRUE(SendAll(fd, "POST /v1/UpdateUserData HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                            "Content-Type: application/json\r\n\r\n"));
    // A chunk's size line is hexadecimal and must match the data after it: 100000 is 1,048,576
    // bytes, so fifty chunks make 50 MiB. The same string is sent each time, which keeps the
    // test's own memory small.
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'a') + "\r\n";
    int sent = 0;
    while (sent < 50 && SendAll(fd, chunk)) ++sent;
    // The empty chunk ends the body. Its result does not matter, as the server may have closed the
    // connection already.
    SendAll(fd, "0\r\n\r\n");
    std::string answer = ReadSome(fd);
    ::close(fd);
    // Refused with 413, or cut off before the body was all sent (the answer may be lost then).
    EXPECT_TRUE(answer.find(" 413 ") != std::string::npos || sent < 50) << answer.substr(0, 200);
    // The log settles the cases where the answer was lost: it shows that the size was the reason
    // for the cut.
    EXPECT_TRUE(log.Has("oversized request"));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !VEX_CLANG_SANITIZED
    // The test and the server share this process: the server's part is the growth.
    EXPECT_LT(memoryKb("VmRSS:") - before, 100 * 1024) << "kB grown";
#endif
    (void)before;
    // And the server goes on.
    RemoteBackend c(At(host->Port()));
    EXPECT_TRUE(c.LoginWithCustomID("VEXMORA", "after", true).Ok());
}

TEST(NetHostile, ReconnectingClientsAreHeldToTheRateLimit) {
    vtest::TempDir dir;
    SharedLog log;
    auto host = Host(dir.Path(), &log, [](auto& s) {
        // The player's limit is the lower of the two, so it is the one that bites when a ticket is
        // sent, although those calls come from the same address. The connection cap is raised so
        // that quick reconnecting is held back by the rate and not by the cap.
        s.maxRequestsPerSecond = 10;
        s.maxRequestsPerAddressPerSecond = 30;
        s.maxConnectionsPerAddress = 64;
    });
    ASSERT_TRUE(host);
    std::string ticket;
    {
        RemoteBackend c(At(host->Port()));
        ticket = c.LoginWithCustomID("VEXMORA", "flooder", true).Value().sessionTicket;
    }
    // A new connection for every call: once as a player, once as an address with no account.
    struct Case {
        const char* name;
        bool withTicket;
        int limit;
    };
    for (const Case& k : {Case{"player", true, 10}, Case{"address", false, 30}}) {
        // A pause of over a second lets the requests made before it drop out of the rate count, so
        // each case starts fresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        int ok = 0;
        auto start = Clock::now();
        for (int i = 0; i < 120; ++i) {
            RemoteBackend c(At(host->Port()));
            bool answered = k.withTicket ? c.GetTime(ticket).Ok()
                                         : c.LoginWithCustomID("VEXMORA", "x" + std::to_string(i), true).Ok();
            ok += answered;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Allows the limit for each whole second, plus one for the second under way and one for a
        // burst at the start. 120 calls in 0.4 s may thus have 10 * 2 = 20 answers for the player
        // and 30 * 2 = 60 for the address.
        EXPECT_LE(ok, k.limit * (int(seconds) + 2)) << k.name << ": " << ok << " answered in " << seconds << " s";
        // On a slow machine the bound above grows past 120 and proves nothing, for the player from
        // 10 s on, so at least one refusal is required as well.
        EXPECT_LT(ok, 120) << k.name;
    }
    EXPECT_TRUE(log.Has("over the rate limit"));
}

TEST(NetHostileProgram, SigtermStopsWithinSecondsWhateverTheClientsDoAndBadStartsSayWhy) {
    vtest::TempDir dir;
    {
        ServerProcess server(dir.Path());
        ASSERT_NE(server.Port(), 0);
        std::vector<int> slow;
        for (int i = 0; i < 8; ++i) {
            int fd = Dial(server.Port(), "127.0.0.3");
            // Each client promises a body of 100 bytes and sends one, so the server is in the
            // middle of reading a request when the signal comes.
            if (fd >= 0 && SendAll(fd, "POST /v1/GetTime HTTP/1.1\r\nContent-Length: 100\r\n\r\n{")) slow.push_back(fd);
        }
        // Gives the server time to take up these requests, so that the stop really meets them in
        // progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto start = Clock::now();
        int status = server.Kill(SIGTERM);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
        // WIFEXITED is false for a process that the signal killed, so this asks for an orderly
        // exit with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Errors();
        EXPECT_NE(server.Errors().find("receipt key: the store sandbox's public test key"), std::string::npos);
        for (int fd : slow) ::close(fd);
    }
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& k : {Case{{"--test-server", "--content", dir.Path() + "/no-such-folder"}, "has no titledata folder"},
                          Case{{}, "receipt key is the store sandbox's public one"}}) {
        ServerProcess server(dir.Path(), k.args, false);
        int status = server.AwaitExit(10);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << k.says;
        std::string err = server.Errors();
        EXPECT_NE(err.find(k.says), std::string::npos) << err;
        // The reason must be the whole of the error output: one line, with no second report and no
        // further noise around it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}


// ---- what a client may grant itself

TEST(NetHostile, GrantsPastThePolicyAreRefusedAndLogged) {
    vtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/content/titledata");
    // The stream is a temporary, closed and flushed at the end of the statement, so the whole
    // policy is on disk before the server starts.
    std::ofstream(dir.Path() + "/content/titledata/GrantPolicy.json")
        << R"({"Currencies": {"GO": {"PerCall": 100, "PerHour": 250}},
               "Statistics": {"TotalKills": {"PerCall": 10, "PerHour": 15}}})";
    SharedLog log;
    auto host = Host(dir.Path() + "/data", &log, [&](auto& s) { s.contentDir = dir.Path() + "/content"; });
    ASSERT_TRUE(host);
    RemoteBackend c(At(host->Port()));
    auto t = c.LoginWithCustomID("VEXMORA", "greedy", true).Value().sessionTicket;
    // Against 100 a call and 250 an hour: 100 passes, 101 is too much for one call, 100 makes 200,
    // another 100 would make 300, and 50 lands exactly on 250. That last one fits only because
    // refused grants do not count towards the hour.
    EXPECT_TRUE(c.AddUserVirtualCurrency(t, "GO", 100).Ok());
    EXPECT_EQ(c.AddUserVirtualCurrency(t, "GO", 101).Err().code, ErrorCode::AccessDenied) << "past a call's";
    EXPECT_TRUE(c.AddUserVirtualCurrency(t, "GO", 100).Ok());
    EXPECT_EQ(c.AddUserVirtualCurrency(t, "GO", 100).Err().code, ErrorCode::AccessDenied) << "past the hour's";
    EXPECT_TRUE(c.AddUserVirtualCurrency(t, "GO", 50).Ok());
    EXPECT_TRUE(c.AddUserVirtualCurrency(t, "GE", 100000).Ok()) << "not in the policy: not limited";
    EXPECT_EQ(c.GetUserInventory(t).Value().virtualCurrency.at("GO"), 250);
    // A combined write and charge adds under the same policy, and writes nothing when refused.
    auto combined = c.UpdateUserDataAndCurrency(t, {{"Items", "{}"}}, {{"GO", 1}});
    EXPECT_EQ(combined.Err().code, ErrorCode::AccessDenied) << "past the hour's, in a combined call";
    auto items = c.GetUserData(t, "", {"Items"});
    // Either answer will do, an error or a map without the key; what matters is that the refused
    // currency took the data down with it.
    EXPECT_TRUE(!items.Ok() || !items.Value().count("Items")) << "nothing written";
    EXPECT_TRUE(c.UpdateUserDataAndCurrency(t, {}, {{"GO", -50}}).Ok()) << "a charge is no grant";
    // Statistics: what an update adds, whatever value it sends.
    EXPECT_TRUE(c.UpdatePlayerStatistics(t, {{"TotalKills", 10}}).Ok());
    // The policy weighs the difference from the stored value. From 10, sending 30 adds 20, over
    // the 10 a call allows; 15 adds 5 and fills the hour's 15; 16 then adds just 1 and is refused
    // for the hour.
    EXPECT_EQ(c.UpdatePlayerStatistics(t, {{"TotalKills", 30}}).Err().code, ErrorCode::AccessDenied);
    EXPECT_TRUE(c.UpdatePlayerStatistics(t, {{"TotalKills", 15}}).Ok());
    EXPECT_EQ(c.UpdatePlayerStatistics(t, {{"TotalKills", 16}}).Err().code, ErrorCode::AccessDenied);
    EXPECT_TRUE(log.Has("grant refused: player"));
    EXPECT_TRUE(log.Has("of currency GO, more than 100 a call"));
}

// The shipped policy lets every reward the shipped tables pay through in one call.
TEST(NetHostile, TheShippedGrantPolicyFitsTheShippedRewards) {
    namespace fs = std::filesystem;
    const fs::path titledata = fs::path(engine::DefaultContentDir()) / "titledata";
    // Parsing with exceptions off turns a missing or malformed file into a discarded value, which
    // is neither object nor array: the policy then fails its assertion, and walk passes over a
    // table.
    auto read = [](const fs::path& p) {
        std::ifstream f(p);
        return platform::net::Json::parse(std::string(std::istreambuf_iterator<char>(f), {}), nullptr, false);
    };
    auto policy = read(titledata / "GrantPolicy.json");
    ASSERT_TRUE(policy.is_object());
    // The walk below does not note which currency an amount is in, so the largest is held against
    // the tighter of the two limits.
    int64_t least = INT64_MAX;
    for (const char* code : {"GO", "GE"}) least = std::min<int64_t>(least, policy["Currencies"][code]["PerCall"]);
    int64_t largest = 0;
    // A std::function, because the lambda calls itself by name. It takes the largest number under
    // "Quantity" or "Value" at any depth, so the tables' differing layouts need no code of their
    // own.
    std::function<void(const platform::net::Json&)> walk = [&](const platform::net::Json& j) {
        if (j.is_object()) {
            for (const char* key : {"Quantity", "Value"})
                if (j.contains(key) && j[key].is_number()) largest = std::max<int64_t>(largest, j[key].get<int64_t>());
            for (const auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    for (const char* table : {"RankingBaseData_2.0.json", "VIPBaseData.json", "TopUpBaseData.json",
                              "GiftCenterBaseData.json", "RewardBaseData_2.0.json", "AchievementBaseData.json",
                              "DailyQuestBaseData.json", "CurrencyPacks.json"})
        walk(read(titledata / table));
    // Keeps the comparison from passing on nothing, as it would with 0 if no amount had been
    // found.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, least);
}


// ---- TLS

// A self-signed certificate for 127.0.0.1, written as PEM files.
bool WriteCertificate(const std::string& certFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago until an hour from now, so a small clock difference does not make it
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Naming the subject as its own issuer, together with signing with its own key, makes the
    // certificate self-signed, so a client can be given this same file as its authority.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects by IP address checks it against the alternative names, so the address
    // has to be listed there as an IP. CA:TRUE lets the certificate act as the authority for
    // itself.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates and extensions; changing
    // any of them afterwards would break it.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* c = std::fopen(certFile.c_str(), "w");
    FILE* k = std::fopen(keyFile.c_str(), "w");
    // No cipher and no passphrase: the key is written unencrypted, so the server can load it
    // without being asked for one.
    ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TEST(NetHostile, TheGameTalksToTheBackendOverTlsAndPlainTextIsRefused) {
    vtest::TempDir dir;
    const std::string cert = dir.Path() + "/server.pem", key = dir.Path() + "/server.key";
    ASSERT_TRUE(WriteCertificate(cert, key));
    auto host = Host(dir.Path() + "/data", nullptr, [&](auto& s) {
        s.certFile = cert;
        s.keyFile = key;
    });
    ASSERT_TRUE(host);
    vtest::TestWorld tw("player");
    auto& client = tw->Service<BackendClient>();
    RemoteBackendSettings s = At(host->Port());
    s.tls = true;
    // The client is told to trust the very certificate that the server presents, as no public
    // authority has signed it.
    s.caFile = cert;
    client.ConnectToServer(s);
    // Answers arrive through callbacks while AwaitNet runs. The flags are set by success alone, so
    // a failed call shows up as a wait that never comes true.
    bool signedIn = false, wrote = false;
    client.LoginWithCustomID("tls-device", true, [&](const Result<SignInResult>& r) { signedIn = r.Ok(); });
    ASSERT_TRUE(AwaitNet(tw, [&] { return signedIn; }));
    client.UpdateUserData({{"Level", "9"}}, {}, [&](const Result<Empty>& r) { wrote = r.Ok(); });
    ASSERT_TRUE(AwaitNet(tw, [&] { return wrote; }));
    // Stays empty until the callback has run, which tells an answer not yet there from one that is
    // an error.
    std::optional<Result<DataMap>> data;
    client.GetUserData("", {}, [&](const Result<DataMap>& r) { data.emplace(r); });
    ASSERT_TRUE(AwaitNet(tw, [&] { return data.has_value(); }));
    ASSERT_TRUE(data->Ok());
    EXPECT_EQ(data->Value().at("Level").value, "9");
    // A client that speaks plain HTTP to it gets nothing, and a stalled handshake is cut.
    RemoteBackend plain(At(host->Port()));
    EXPECT_FALSE(plain.LoginWithCustomID("VEXMORA", "plain", true).Ok());
    int fd = Dial(host->Port(), "127.0.0.4");
    ASSERT_GE(fd, 0);
    // A TLS record header is five bytes long, so these three leave the server waiting for the rest
    // of it. The length is passed explicitly because the bytes are not text.
    SendAll(fd, std::string("\x16\x03\x01", 3));
    auto start = Clock::now();
    // An empty read can also be Dial's own ten-second timeout. Staying under nine seconds shows
    // that the server closed the connection.
    EXPECT_EQ(ReadSome(fd), "");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(9));
    ::close(fd);
}

// ---- one machine against the rooms

TEST(NetHostile, ThreeHundredIdleRoomsConnectionsFromOneAddressDoNotLockOutAnother) {
    vtest::TempDir dir;
    SharedLog log;
    auto host = Host(dir.Path(), &log, [](auto& s) { s.roomsHelloTimeoutMs = 1500; });
    ASSERT_TRUE(host);
    ENetAddress from{};
    enet_address_set_host(&from, "127.0.0.2");
    ENetHost* hostile = enet_host_create(&from, 300, 2, 0, 0);
    ASSERT_NE(hostile, nullptr);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = uint16_t(host->Port());
    // This only queues the connection attempts; ENet sends and receives while the host is
    // serviced, which is what pump is for.
    for (int i = 0; i < 300; ++i) enet_host_connect(hostile, &to, 2, 0);
    // Services the connections for about ms milliseconds. A received packet belongs to the
    // receiver, so it is destroyed here, its content being of no interest.
    auto pump = [&](int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        ENetEvent ev;
        while (Clock::now() < until)
            if (enet_host_service(hostile, &ev, 2) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    };
    pump(500);

    // A game on another address connects, signs in and reaches the lobby.
    vtest::TestWorld tw("player");
    auto& backend = tw->Service<BackendClient>();
    backend.ConnectToServer(At(host->Port()));
    bool signedIn = false;
    backend.LoginWithCustomID("player-device", true, [&](const Result<SignInResult>& r) { signedIn = r.Ok(); });
    ASSERT_TRUE(AwaitNet(tw, [&] { return signedIn; }));
    platform::net::RoomsLinkSettings link;
    link.port = host->Port();
    link.sessionTicket = [&tw] { return tw->Service<BackendClient>().SessionTicket(); };
    auto& rooms = platform::rooms::RoomsClient::Of(tw.W());
    rooms.UseServer(link);
    {
        engine::World::Scope scope(tw.W());
        ASSERT_TRUE(rooms.Connect("1"));
    }
    // Nothing else drives the hostile ENet host, so the wait pumps it on each check; otherwise its
    // connections would fall silent while the game tries to get in.
    ASSERT_TRUE(AwaitNet(tw, [&] {
        pump(1);
        return rooms.InLobby();
    }));
    EXPECT_TRUE(log.Has("connections from that address already"));
    // The hostile ones never said hello: they are let go.
    ASSERT_TRUE(AwaitNet(tw, [&] {
        pump(1);
        return host->RoomsServer()->DroppedConnections() >= 8;
    }));
    EXPECT_TRUE(log.Has("no hello in time"));
    // Clearing out the silent connections must not take the signed-in player's with them.
    EXPECT_TRUE(rooms.InLobby());
    enet_host_destroy(hostile);
}

TEST(NetHostile, AFullRoomsServerSaysSoAndLogsIt) {
    vtest::TempDir dir;
    SharedLog log;
    auto host = Host(dir.Path(), &log, [](auto& s) { s.maxRoomsConnections = 2; });
    ASSERT_TRUE(host);
    ENetHost* client = enet_host_create(nullptr, 3, 2, 0, 0);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = uint16_t(host->Port());
    // One more connection than the cap of two, so one of them has to be turned away.
    for (int i = 0; i < 3; ++i) enet_host_connect(client, &to, 2, 0);
    bool toldFull = false;
    auto until = Clock::now() + std::chrono::seconds(5);
    ENetEvent ev;
    while (!toldFull && Clock::now() < until) {
        if (enet_host_service(client, &ev, 5) <= 0 || ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
        std::string challenge;
        // A packet is tried as a sign-in challenge first, since connections within the cap receive
        // those; what is not a challenge is decoded as events and searched for the notice.
        if (!platform::net::DecodeChallenge(ev.packet->data, ev.packet->dataLength, challenge)) {
            auto events = platform::net::DecodeEvents(ev.packet->data, ev.packet->dataLength);
            for (auto& e : events)
                if (auto* n = std::get_if<platform::rooms::detail::EvNotice>(&e))
                    toldFull = n->text.find("the server is full") != std::string::npos;
        }
        // Comes after the decoding, which reads straight from the packet's memory.
        enet_packet_destroy(ev.packet);
    }
    EXPECT_TRUE(toldFull);
    EXPECT_TRUE(log.Has("the cap of 2 connections is reached"));
    enet_host_destroy(client);
    // A cap past what one rooms host can number stops the start, saying so.
    platform::net::RoomsServerSettings big;
    big.maxPeers = 5000;
    // Started directly, without a ServerHost, so the error checked is the rooms server's own: 5000
    // is over the 4063 it names as its most.
    auto refused = platform::net::RoomsUdpServer::Start(std::make_shared<platform::rooms::RoomsService>(), big);
    ASSERT_FALSE(refused.Ok());
    EXPECT_NE(refused.Err().message.find("at most 4063 rooms connections"), std::string::npos) << refused.Err().message;
}

}  // namespace
}  // namespace nettest
