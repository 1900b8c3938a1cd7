// Backend service speed: a whole 10 KB record write, leaderboard reads with 100,000 players, and
// sign-in. Goals: the write under 1 ms median, the leaderboard reads under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/backend/BackendService.h"

namespace {

using namespace platform::backend;
namespace fs = std::filesystem;

// A temporary database, removed at exit.
struct TempDb {
    fs::path dir;
    std::shared_ptr<BackendService> svc;
    explicit TempDb(const std::string& name) {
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
        svc.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

constexpr int kPlayers = 100'000;

// 100,000 players with "TotalKills" values from 0 to 4,999 (so many ties), built once.
struct Crowd {
    TempDb db{"crowd"};
    std::vector<SignInResult> players;
    Crowd() {
        std::mt19937 rng(7);
        players.reserve(kPlayers);
        for (int i = 0; i < kPlayers; ++i) {
            auto in = db.svc->LoginWithCustomID("VEXMORA", "bench-device-" + std::to_string(i), true).Value();
            db.svc->UpdatePlayerStatistics(in.sessionTicket, {{"TotalKills", int(rng() % 5000)}});
            players.push_back(std::move(in));
        }
    }
};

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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}
BENCHMARK(BM_WriteWholeRecord10KB)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeaderboardPage100k(benchmark::State& state) {
    auto& crowd = TheCrowd();
    const auto& ticket = crowd.players[0].sessionTicket;
    std::mt19937 rng(11);
    for (auto _ : state) {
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
    for (int i = 0; i < 1000; ++i) db.svc->LoginWithCustomID("VEXMORA", "device-" + std::to_string(i), true);
    size_t n = 0;
    for (auto _ : state) {
        auto r = db.svc->LoginWithCustomID("VEXMORA", "device-" + std::to_string(n++ % 1000), false);
        if (!r) state.SkipWithError(r.Err().Report().c_str());
    }
}
BENCHMARK(BM_SignInExistingAccount)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SignInNewAccount(benchmark::State& state) {
    TempDb db("signup");
    size_t n = 0;
    for (auto _ : state) {
        auto r = db.svc->LoginWithCustomID("VEXMORA", "new-device-" + std::to_string(n++), true);
        if (!r) state.SkipWithError(r.Err().Report().c_str());
    }
}
BENCHMARK(BM_SignInNewAccount)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
