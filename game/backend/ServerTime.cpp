/*
 * Converts backend times to and from their fixed text form and compares them by day and by
 * seconds. Both directions work on whole seconds, so a formatted time parses back to the same
 * second.
 */
#include "game/backend/ServerTime.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace game {

namespace {

using namespace std::chrono;

// Does no bounds check: the caller must have made sure that the range lies within the text.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string FormatServerTime(ServerDateTime time) {
    // Floor rounds towards the past, so the remainder of the day is not negative even for times
    // before 1970.
    auto secs = floor<seconds>(time);
    auto day = floor<days>(secs);
    year_month_day ymd{day};
    hh_mm_ss hms{secs - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(ymd.month()), unsigned(ymd.day()),
                  int(ymd.year()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buf;
}

std::optional<ServerDateTime> ParseServerTime(std::string_view text) {
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int mo, d, y, h, mi, s;
    if (!ReadDigits(text, 0, 2, mo) || !ReadDigits(text, 3, 2, d) || !ReadDigits(text, 6, 4, y) ||
        !ReadDigits(text, 11, 2, h) || !ReadDigits(text, 14, 2, mi) || !ReadDigits(text, 17, 2, s))
        return std::nullopt;
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // The calendar test refuses dates such as 02/30, which have the right digits but do not exist.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

bool IsSameServerDay(ServerDateTime a, ServerDateTime b) {
    // 23:59:59 and 00:00:00 one second later are different days.
    return floor<days>(a) == floor<days>(b);
}

int SecondsUntilFreeOpen(ServerDateTime moment, const std::optional<ServerDateTime>& now, int period) {
    if (!now) return std::max(period, 0);
    // A moment 90 seconds in the past gives -90, so callers must expect negative values. The clamp
    // comes before the cast because a distant date can exceed the int range.
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(moment - *now).count();
    return static_cast<int>(
        std::clamp<long long>(seconds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace game
