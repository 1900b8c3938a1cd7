/*
 * Writes server times as stamps, reads them back as the midnight of their day, and compares by
 * calendar day, so the hour of a claim never matters.
 */
#include "game/liveops/ServerDay.h"

#include "engine/World.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"

namespace game::liveops {

using namespace std::chrono;

std::optional<ServerDateTime> ServerDay::Now() {
    if (auto t = ServerClock::Now()) return t;
    return PlayFabManager::Instance()->lastLoginTime;
}

std::string ServerDay::Stamp(ServerDateTime now) { return FormatServerTime(now); }

std::optional<ServerDateTime> ServerDay::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::optional<ServerDateTime> t;
    if (text.size() == 10) {
        // The date alone: read it as that day's midnight.
        t = ParseServerTime(std::string(text) + " 00:00:00");
    } else {
        t = ParseServerTime(text);
    }
    if (!t) return std::nullopt;
    return ServerDateTime(floor<days>(*t));
}

// Both ends are cut to midnight first: 23:59 to 00:01 the next day counts 1. Negative when `to` is
// earlier.
int ServerDay::DaysBetween(ServerDateTime from, ServerDateTime to) {
    return int((floor<days>(to) - floor<days>(from)).count());
}

// An empty or unreadable stamp is never today.
bool ServerDay::IsToday(std::string_view stamp, ServerDateTime now) {
    auto day = Parse(stamp);
    return day && IsSameServerDay(*day, now);
}

}  // namespace game::liveops
