#pragma once
// Day stamps of the daily rules (rank rewards, the gift center's check-in, share and invite
// gifts): written in the one stored date form of the backend's clock, read back as the calendar
// day they name, and compared as days, never as texts. The date-only form "MM/dd/yyyy" of older
// records reads too.
#include <optional>
#include <string>
#include <string_view>

#include "game/backend/ServerTime.h"

namespace game::liveops {

struct ServerDay {
    // The backend's clock as last read (the online-time counter refreshes it); none before the
    // first read of the run.
    static std::optional<ServerDateTime> Now();
    // The stamp of `now`'s day, as stored.
    static std::string Stamp(ServerDateTime now);
    // The day a stamp names (midnight); none for an empty or unreadable text.
    static std::optional<ServerDateTime> Parse(std::string_view text);
    // Whole calendar days from `from`'s day to `to`'s day (negative when `to` is earlier).
    static int DaysBetween(ServerDateTime from, ServerDateTime to);
    // The stamp names the same calendar day as `now`; false for an empty or unreadable stamp.
    static bool IsToday(std::string_view stamp, ServerDateTime now);
};

}  // namespace game::liveops
