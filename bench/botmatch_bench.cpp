// The game's speed measure: ten bots play a free-for-all on Map_City, headless, at the game's
// fixed frame step. `speedup` is simulated seconds per wall-clock second; the goal is 200.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BotMatch.h"

namespace {

constexpr float kSimulatedSeconds = 180;

void BM_BotMatch(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        // Only the play is timed: the sign-in, the loads and the set-up are not.
        botmatch::BotMatch match;
        std::string error;
        if (!match.Open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        match.RunSeconds(kSimulatedSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        simulated += kSimulatedSeconds;
    }
    state.counters["speedup"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_BotMatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
