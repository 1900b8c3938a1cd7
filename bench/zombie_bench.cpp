// A zombie level played headless with 100, 400 and 800 zombies chasing the one fighter: the
// cost of a simulated second should grow with the count, not with its square (goal: 400 under
// 40 ms a simulated second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "BotMatch.h"

namespace {

// CPU time of the calling thread alone, in seconds. Time spent waiting or on other threads isn't
// in it, which is why it's reported next to the wall time.
double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr float kSimulatedSeconds = 3;

// Each iteration opens its own match. Loading, spawning and the first two steps stay outside the
// timed part.
void BM_ZombieLevel(benchmark::State& state) {
    const int zombies = int(state.range(0));
    double simulated = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        botmatch::BotMatch match;
        std::string error;
        if (!match.OpenZombieLevel("Zombie_Level_Forest", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        {
            engine::World::Scope scope(match.W());
            auto* director = game::zombie::ZombieMatchController::Instance();
            auto kinds = game::zombie::ZombieMatchDataController::Instance()->GetZombieIDAtLevel(
                "Zombie_Level_Forest", game::zombie::ZombieMatchDataController::DifficultMode::Easy);
            // The checks also guard the code below, which divides by kinds.size() and draws an
            // index from the spawn points.
            if (!director || kinds.empty() || director->listSpawnPoint.empty()) {
                state.SkipWithError("the level has no director, zombie kind or spawn point");
                return;
            }
            auto& random = match.W().GetRandom();
            for (int i = 0; i < zombies; ++i) {
                // The place is random but the kind goes in turn: with 3 kinds, zombies 0, 1, 2 and
                // 3 get kinds 0, 1, 2 and 0.
                const auto& at = director->listSpawnPoint[size_t(random.Range(0, int(director->listSpawnPoint.size())))];
                director->InitZombie(kinds[size_t(i) % kinds.size()], 1, at);
            }
        }
        match.Step(2);  // the new zombies wake and start
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        match.RunSeconds(kSimulatedSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ThreadSeconds() - cpuStart;
        // The benchmark uses manual time, so this value is the reported time and the setup above
        // doesn't count.
        state.SetIterationTime(seconds);
        wall += seconds;
        simulated += kSimulatedSeconds;
        // The count of zombies left shows whether the load lasted through the run.
        engine::World::Scope scope(match.W());
        if (auto* director = game::zombie::ZombieMatchController::Instance())
            state.counters["alive"] = director->ZombiesAlive();
    }
    // For example, 0.12 s of wall time for 3 simulated seconds gives 1000 * 0.12 / 3 = 40 ms.
    state.counters["ms_per_simulated_s"] = simulated > 0 ? 1000 * wall / simulated : 0;
    state.counters["cpu_ms_per_simulated_s"] = simulated > 0 ? 1000 * cpu / simulated : 0;
}
BENCHMARK(BM_ZombieLevel)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
