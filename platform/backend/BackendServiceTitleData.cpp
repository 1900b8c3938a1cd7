/*
 * Stores title-wide text values and applies the grant policy that one of them holds. Writes go
 * through PutTitleData, which reloads the limits whenever the policy key is written. The limits
 * cap how much of a currency or statistic a player may gain in one call and within an hour: a
 * caller asks AdmitGrant first and calls RecordGrant once the grant is admitted, since only
 * recorded amounts count towards the hour. Those amounts are held in memory, in buckets of one
 * minute.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>
#include <nlohmann/json.hpp>


namespace platform::backend {

void BackendService::Impl::PutTitleData(const std::string& key, const std::string& value) {
    db.Prepare(
          "INSERT INTO title_data(key, value, updated_at) VALUES(?, ?, ?) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
        .Bind(1, key)
        .Bind(2, value)
        .Bind(3, Now())
        .Run();
    // LoadGrantPolicy reads the value back from the table, so it has to come after the upsert.
    if (key == kGrantPolicyKey) LoadGrantPolicy();
}

void BackendService::Impl::LoadGrantPolicy() {
    // Cleared first, so limits dropped from the new policy do not linger. A missing or empty
    // policy therefore means no limits.
    currencyLimits.clear();
    statisticLimits.clear();
    auto& st = db.Prepare("SELECT value FROM title_data WHERE key = ?");
    st.Bind(1, std::string_view(kGrantPolicyKey));
    std::string text = st.Step() ? st.Text(0) : std::string();
    st.Reset();
    if (text.empty()) return;
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object test below and ends in a warning.
    auto j = nlohmann::json::parse(text, nullptr, false);
    auto read = [&](const char* section, std::map<std::string, GrantLimit>& into) {
        if (!j.is_object() || !j.contains(section) || !j[section].is_object()) return;
        for (const auto& [name, v] : j[section].items()) {
            // A field that is absent or not an integer keeps GrantLimit's default. For
            // {"Currencies": {"XY": {"PerCall": 50}}} only perCall of XY is set, and a PerCall of
            // 50.5 would be ignored.
            GrantLimit l;
            if (v.is_object() && v.contains("PerCall") && v["PerCall"].is_number_integer()) l.perCall = v["PerCall"];
            if (v.is_object() && v.contains("PerHour") && v["PerHour"].is_number_integer()) l.perHour = v["PerHour"];
            into[name] = l;
        }
    };
    if (!j.is_object()) {
        warnings.push_back(std::string(kGrantPolicyKey) + " is not a JSON object; no grant limits");
        return;
    }
    read("Currencies", currencyLimits);
    read("Statistics", statisticLimits);
}

namespace {
// Width of one bucket of recorded grants; the hourly window spans 60 of them.
constexpr int64_t kMinuteMs = 60 * 1000;
}

// Returns nothing when the grant may go ahead and does not count it. Names without a limit pass,
// as do amounts of zero or less, so a falling statistic is not held back. A negative limit
// switches that check off, while 0 refuses any gain.
std::optional<Error> BackendService::Impl::AdmitGrant(const Session& me, bool currency, const std::string& name,
                                                      int64_t amount) {
    const auto& limits = currency ? currencyLimits : statisticLimits;
    auto l = limits.find(name);
    if (l == limits.end() || amount <= 0) return std::nullopt;
    const char* what = currency ? "currency" : "statistic";
    auto refuse = [&](const std::string& why) -> Error {
        if (log)
            log("grant refused: player " + me.playFabId + " asked for " + std::to_string(amount) + " of " + what + " " +
                name + ", " + why);
        return MakeError(ErrorCode::AccessDenied, "a grant of " + std::to_string(amount) + " " + name + " is " + why);
    };
    if (l->second.perCall >= 0 && amount > l->second.perCall)
        return refuse("more than " + std::to_string(l->second.perCall) + " a call");
    if (l->second.perHour >= 0) {
        int64_t now = Now(), sum = 0;
        // RecordGrant must build the same key. The prefix keeps a currency and a statistic of the
        // same name apart.
        auto it = granted.find({me.player, std::string(what) + " " + name});
        if (it != granted.end())
            for (const auto& [minute, n] : it->second)
                if (minute > now - 60 * kMinuteMs) sum += n;
        // Reaching the limit exactly is allowed: with perHour 100 and 80 already granted, 20
        // passes and 21 is refused.
        if (sum + amount > l->second.perHour)
            return refuse("more than " + std::to_string(l->second.perHour) + " an hour (" + std::to_string(sum) +
                          " granted in the last hour)");
    }
    return std::nullopt;
}

// Counts an admitted grant towards the hour; names without an hourly limit are not tracked.
void BackendService::Impl::RecordGrant(const Session& me, bool currency, const std::string& name, int64_t amount) {
    const auto& limits = currency ? currencyLimits : statisticLimits;
    auto l = limits.find(name);
    if (l == limits.end() || l->second.perHour < 0 || amount <= 0) return;
    // Integer division rounds down to the start of the minute: 125000 becomes 120000.
    int64_t now = Now(), minute = now / kMinuteMs * kMinuteMs;
    auto& list = granted[{me.player, std::string(currency ? "currency " : "statistic ") + name}];
    // Drops exactly the buckets AdmitGrant no longer sums, which keeps the list to about an hour
    // of entries.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first <= now - 60 * kMinuteMs; }),
               list.end());
    // New buckets go at the end, so only the last one can belong to the current minute.
    if (!list.empty() && list.back().first == minute) list.back().second += amount;
    else list.emplace_back(minute, amount);
}

// ---- title data ----

Result<TextMap> BackendService::GetTitleData(const std::string& ticket, const std::vector<std::string>& keys) {
    return Guarded([&]() -> Result<TextMap> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        TextMap out;
        if (keys.empty()) {
            auto& st = impl->db.Prepare("SELECT key, value FROM title_data ORDER BY key");
            while (st.Step()) out.emplace(st.Text(0), st.Text(1));
            return out;
        }
        // As with player data, one empty or missing key fails the whole request.
        for (const auto& key : keys) {
            if (key.empty()) return MakeError(ErrorCode::NotFound, "empty title data key");
            auto& st = impl->db.Prepare("SELECT value FROM title_data WHERE key = ?");
            st.Bind(1, key);
            if (!st.Step()) return MakeError(ErrorCode::NotFound, "title data " + key + " not found");
            out[key] = st.Text(0);
            st.Reset();
        }
        return out;
    });
}

Result<Empty> BackendService::SetTitleData(const std::string& ticket, const std::string& key,
                                           const std::string& value) {
    {
        // The lock covers only the session and operator checks; the block ends it before
        // PublishTitleData is called.
        std::lock_guard lock(mutex);
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const auto& ops = settings.operatorPlayerIds;
        if (std::find(ops.begin(), ops.end(), me.Value().playFabId) == ops.end())
            return MakeError(ErrorCode::AccessDenied, "title data can be written by operators only");
    }
    return PublishTitleData(key, value);
}

// Takes no ticket and checks no operator, so a caller acting for a player has to do that first, as
// SetTitleData does. Key and value are checked before the transaction opens.
Result<Empty> BackendService::PublishTitleData(const std::string& key, const std::string& value) {
    if (auto e = impl->CheckKey(key)) return *e;
    if (auto e = impl->CheckValue(key, value)) return *e;
    return Guarded([&]() -> Result<Empty> {
        Transaction tx(impl->db);
        impl->PutTitleData(key, value);
        tx.Commit();
        return Empty{};
    });
}

}  // namespace platform::backend
