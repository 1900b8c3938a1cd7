// Backend service speed: a whole 10 KB record write, leaderboard reads with 100,000 players, and
// sign-in, and a page of a million-player board. Goals: the write under 1 ms median, the
// leaderboard reads under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include "platform/backend/BackendService.h"

namespace {

using namespace platform::backend;
namespace fs = std::filesystem;

// A temporary database, removed at exit.
struct TempDb {
    // Outlives svc on purpose: Million drops the service but keeps the directory and the database
    // file in it.
    fs::path dir;
    std::shared_ptr<BackendService> svc;
    explicit TempDb(const std::string& name) {
        // The process id keeps two runs at the same time apart, and the name keeps apart the
        // databases of one run. A directory left by an earlier process with the same id is cleared
        // first, so the service starts on an empty database.
        dir = fs::temp_directory_path() / ("vexmora-bench-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        BackendSettings s;
        s.databasePath = (dir / "backend.sqlite").string();
        auto r = BackendService::Open(s);
        if (!r) throw std::runtime_error(r.Err().Report());
        svc = r.Value();
    }
    ~TempDb() {
        // The service is released before its directory is removed, so this reference no longer
        // holds the database open. The error_code overload is used because an exception leaving a
        // destructor would end the process.
        svc.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

constexpr int kPlayers = 100'000;

// 100,000 players with "TotalKills" values from 0 to 4,999 (so many ties), built once.
struct Crowd {
    // Declared before players and ready before the constructor body, which signs everyone in
    // through it.
    TempDb db{"crowd"};
    std::vector<SignInResult> players;
    Crowd() {
        // The fixed seed gives the same scores on every run. With 100,000 players over 5,000
        // values, about 20 players share each score.
        std::mt19937 rng(7);
        players.reserve(kPlayers);
        for (int i = 0; i < kPlayers; ++i) {
            auto in = db.svc->LoginWithCustomID("VEXMORA", "bench-device-" + std::to_string(i), true).Value();
            db.svc->UpdatePlayerStatistics(in.sessionTicket, {{"TotalKills", int(rng() % 5000)}});
            // Moved only after the ticket has been used for the statistics update. The benchmarks
            // later read these tickets by player index.
            players.push_back(std::move(in));
        }
    }
};

// The library calls a benchmark function several times, to settle the iteration count and for the
// repetitions. The static keeps the 100,000 sign-ins to one build, made before the timed loop
// starts, and its destructor removes the database at normal exit.
Crowd& TheCrowd() {
    static Crowd crowd;  // built on first use, shared by the leaderboard benchmarks
    return crowd;
}

void BM_WriteWholeRecord10KB(benchmark::State& state) {
    TempDb db("write");
    auto me = db.svc->LoginWithCustomID("VEXMORA", "writer", true).Value();
    std::string record(10 * 1024, 'a');
    size_t n = 0;
    for (auto _ : state) {
        record[n % record.size()] = char('a' + n % 26);  // a new record each time
        ++n;
        auto r = db.svc->UpdateUserData(me.sessionTicket, {{"Guns_2.0", record}}, {});
        if (!r) state.SkipWithError(r.Err().Report().c_str());
    }
    // Counts only the record's 10,240 bytes for each iteration, not the key or the ticket, and the
    // library turns the total into bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}
BENCHMARK(BM_WriteWholeRecord10KB)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeaderboardPage100k(benchmark::State& state) {
    auto& crowd = TheCrowd();
    const auto& ticket = crowd.players[0].sessionTicket;
    std::mt19937 rng(11);
    for (auto _ : state) {
        // Starts run from 0 to 99,949, so the last page ends at 99,998 and a full 50 entries
        // always exist. A shorter page therefore means an error, not the end of the board.
        int start = int(rng() % (kPlayers - 50));
        auto r = crowd.db.svc->GetLeaderboard(ticket, "TotalKills", start, 50);
        if (!r || r.Value().size() != 50) state.SkipWithError("short page");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LeaderboardPage100k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeaderboardAroundPlayer100k(benchmark::State& state) {
    auto& crowd = TheCrowd();
    std::mt19937 rng(13);
    for (auto _ : state) {
        // A different player each time, so the lookup moves over the whole board. Every player in
        // the crowd was given a score, so an empty answer counts as a failure. The range argument,
        // 1 or 50, is the number of entries asked for.
        const auto& p = crowd.players[rng() % kPlayers];
        auto r = crowd.db.svc->GetLeaderboardAroundPlayer(p.sessionTicket, "TotalKills", int(state.range(0)));
        if (!r || r.Value().empty()) state.SkipWithError("no entry");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LeaderboardAroundPlayer100k)
    ->Arg(1)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SignInExistingAccount(benchmark::State& state) {
    TempDb db("signin");
    // The accounts are made outside the timed loop. The loop then walks through them in turn, 0 to
    // 999 and round again, and passes false where the set-up passed true, so it signs in to
    // accounts that already exist.
    for (int i = 0; i < 1000; ++i) db.svc->LoginWithCustomID("VEXMORA", "device-" + std::to_string(i), true);
    size_t n = 0;
    for (auto _ : state) {
        auto r = db.svc->LoginWithCustomID("VEXMORA", "device-" + std::to_string(n++ % 1000), false);
        if (!r) state.SkipWithError(r.Err().Report().c_str());
    }
}
BENCHMARK(BM_SignInExistingAccount)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SignInNewAccount(benchmark::State& state) {
    // A new database for each call of this function, so counting from 0 again never meets a name
    // used before. The account table grows as the loop runs, so later sign-ins work on a larger
    // one.
    TempDb db("signup");
    size_t n = 0;
    for (auto _ : state) {
        auto r = db.svc->LoginWithCustomID("VEXMORA", "new-device-" + std::to_string(n++), true);
        if (!r) state.SkipWithError(r.Err().Report().c_str());
    }
}
BENCHMARK(BM_SignInNewAccount)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- a million players ----

// Resident memory of the process, in MB.
double ResidentMB() {
    // The first two fields are counts of pages, total and resident, so the second is multiplied by
    // the page size: 25,600 pages of 4,096 bytes are 100 MB. Without this file, or with fewer than
    // two numbers read, the result is 0.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

constexpr int kMillion = 1'000'000;

// A million ranked players written straight into the database (signing each in would take
// hours), then the service opened on it, as a restarted server loads its boards.
struct Million {
    TempDb db{"million"};
    std::string ticket;
    double boardMB = 0;  // what opening the service with the boards added to the process
    Million() {
        const std::string path = (db.dir / "backend.sqlite").string();
        // This one player goes through the service, so that there is an account to sign in to once
        // the service is reopened. The raw inserts below create no tables and rely on those the
        // first opening made.
        auto me = db.svc->LoginWithCustomID("VEXMORA", "bench-million-me", true).Value();
        db.svc->UpdatePlayerStatistics(me.sessionTicket, {{"TotalKills", 1}});
        // The service lets go of the database before the raw connection writes to it. The rows go
        // in behind its back, so only a new opening can load them into the boards.
        db.svc.reset();
        sqlite3* raw = nullptr;
        if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("cannot open the database");
        // One transaction around all two million inserts. Without it SQLite would commit each
        // insert by itself, which is far slower.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* player = nullptr;
        sqlite3_stmt* stat = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO players(play_fab_id, created_at, last_login_at) VALUES(?, 0, 0)", -1, &player, nullptr);
        sqlite3_prepare_v2(raw,
                           "INSERT INTO statistics(player, name, value, reached_seq, updated_at) "
                           "VALUES(?, 'TotalKills', ?, ?, 0)",
                           -1, &stat, nullptr);
        std::mt19937 rng(17);
        for (int i = 0; i < kMillion; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "M%015d", i);
            // SQLITE_TRANSIENT makes SQLite copy the text, since id is a local buffer written anew
            // on each pass. The M and 15 digits take 16 characters and fit the 32 bytes with their
            // terminator.
            sqlite3_bind_text(player, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_step(player);
            sqlite3_reset(player);
            // Read straight after the player insert, while the last row id is still that player's;
            // the statistics insert would replace it.
            sqlite3_bind_int64(stat, 1, sqlite3_last_insert_rowid(raw));
            sqlite3_bind_int(stat, 2, int(rng() % 50000));
            // Each row gets its own rising number, so players with equal scores still differ in
            // this column. A million rows over 50,000 values put about 20 players on each score.
            sqlite3_bind_int64(stat, 3, 1000 + i);
            sqlite3_step(stat);
            sqlite3_reset(stat);
        }
        // Both statements are finalized before the close, because sqlite3_close refuses a
        // connection that still has open statements.
        sqlite3_finalize(player);
        sqlite3_finalize(stat);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        // Measured after the raw connection is closed and before the service opens, so the
        // difference covers the opening and not the inserts.
        const double before = ResidentMB();
        BackendSettings s;
        s.databasePath = path;
        auto r = BackendService::Open(s);
        if (!r) throw std::runtime_error(r.Err().Report());
        db.svc = r.Value();
        boardMB = ResidentMB() - before;
        // Signs in again through the reopened service, so the ticket comes from the one that
        // answers the page reads. It is done after the measurement, to keep the sign-in out of
        // boardMB.
        ticket = db.svc->LoginWithCustomID("VEXMORA", "bench-million-me", false).Value().sessionTicket;
    }
};

// A page of 100 at a random place of a million-player board (goal under 2 ms), and what the
// board's in-memory state costs per player.
void BM_LeaderboardPage1M(benchmark::State& state) {
    // Static for the same reason as the crowd: the build is far too slow to repeat for each call
    // of this function.
    static Million million;
    std::mt19937 rng(19);
    for (auto _ : state) {
        int start = int(rng() % (kMillion - 100));
        auto r = million.db.svc->GetLeaderboard(million.ticket, "TotalKills", start, 100);
        if (!r || r.Value().size() != 100) state.SkipWithError("short page");
        benchmark::DoNotOptimize(r);
    }
    state.counters["board_MB"] = million.boardMB;
    // Turns MB back into bytes and shares them out: 100 MB would give about 105 bytes for each
    // player.
    state.counters["bytes_per_player"] = million.boardMB * 1024 * 1024 / kMillion;
}
BENCHMARK(BM_LeaderboardPage1M)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
