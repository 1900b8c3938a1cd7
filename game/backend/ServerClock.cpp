/*
 * Advances the last backend time by the world's real seconds since it was noticed.
 */
#include "game/backend/ServerClock.h"

#include <chrono>

#include "engine/Engine.h"
#include "game/backend/StatsDataController.h"

namespace game {

std::optional<ServerDateTime> ServerClock::Now() {
    const std::optional<ServerDateTime>& read = StatsDataController::Instance()->serverTime;
    if (!read) return std::nullopt;
    Statics& s = S();
    const double real = engine::CurrentWorld().GetTime().realtimeSinceStartup;
    // Catches a serverTime set without a call to Read; the advance then starts from zero at this
    // moment.
    if (s.seen != read) {
        s.seen = read;
        s.seenAt = real;
    }
    const auto passed = std::chrono::duration_cast<ServerDateTime::duration>(std::chrono::duration<double>(real - s.seenAt));
    return *read + passed;
}

void ServerClock::Read(ServerDateTime time) {
    // Restarts the advance even for an unchanged time, which the comparison in Now cannot notice.
    S().seen = time;
    S().seenAt = engine::CurrentWorld().GetTime().realtimeSinceStartup;
}

}  // namespace game
