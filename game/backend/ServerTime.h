#pragma once
// Dates kept in player records: the backend's clock written as "MM/dd/yyyy HH:mm:ss" (UTC, the
// one fixed form every machine reads back the same way). The device clock never enters here.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace game {

using ServerDateTime = std::chrono::system_clock::time_point;

// "MM/dd/yyyy HH:mm:ss"; sub-second parts are dropped.
std::string FormatServerTime(ServerDateTime time);
// Exactly the form above (two-digit month, day, hour, minute, second, four-digit year, a real
// calendar date); anything else gives none.
std::optional<ServerDateTime> ParseServerTime(std::string_view text);
// Seconds from `now` (the backend time last read) until a stored free-open `moment`, within the
// int range. With no backend time read yet, `period` (at least 0): a timed free opening waits a
// whole period rather than opening on a guess.
int SecondsUntilFreeOpen(ServerDateTime moment, const std::optional<ServerDateTime>& now, int period);
// Same calendar date (year, month, day); the time of day does not count.
bool IsSameServerDay(ServerDateTime a, ServerDateTime b);

}  // namespace game
