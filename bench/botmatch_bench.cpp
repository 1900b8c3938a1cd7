// The game's speed measure: ten bots play a free-for-all on Map_City, headless, at the game's
// fixed frame step. `speedup` is simulated seconds per wall-clock second (goal 500, stretch 800);
// `speedup_cpu` the same per CPU second of the match's thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

#include "BotMatch.h"

namespace {

constexpr float kSimulatedSeconds = 180;

// CPU seconds of this thread: on a shared machine the wall clock also counts the waits for a core.
double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_BotMatch(benchmark::State& state) {
    double simulated = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        // Only the play is timed: the sign-in, the loads and the set-up are not.
        botmatch::BotMatch match;
        std::string error;
        if (!match.Open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        match.RunSeconds(kSimulatedSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ThreadSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        wall += seconds;
        std::fprintf(stderr, "BM_BotMatch results: %s\n", match.Results().c_str());
        simulated += kSimulatedSeconds;
    }
    state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
    state.counters["speedup_cpu"] = cpu > 0 ? simulated / cpu : 0;
}
BENCHMARK(BM_BotMatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

namespace {

// Resident memory of the process now, in MB.
double ResidentMB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// An hour of the same match: what it holds after the first minute and after the hour (and the
// process's peak) must stay within a few MB, since every per-frame record is bounded.
void BM_BotMatchMemoryHour(benchmark::State& state) {
    for (auto _ : state) {
        botmatch::BotMatch match;
        std::string error;
        if (!match.Open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        match.RunSeconds(60);
        const double minute = ResidentMB();
        match.RunSeconds(3600 - 60);
        const double hour = ResidentMB();
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        state.counters["rss_60s_MB"] = minute;
        state.counters["rss_3600s_MB"] = hour;
        state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
        std::fprintf(stderr, "BM_BotMatchMemoryHour results: %s\n", match.Results().c_str());
    }
}
BENCHMARK(BM_BotMatchMemoryHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
