/*
 * Keeps key-value records for each player in two tables: player data, which GetUserData hands only
 * to its owner, and publisher data, which can also be read for another player. Each method first
 * turns the session ticket into a player through SessionOf, then works on rows by player id. Both
 * updates pass CheckMap before anything else and write inside a Transaction, so a call that
 * returns an error before Commit has committed none of its keys.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>

namespace platform::backend {

// ---- player data ----

Result<DataMap> BackendService::GetUserData(const std::string& ticket, const std::string& playFabId,
                                            const std::vector<std::string>& keys) {
    return Guarded([&]() -> Result<DataMap> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        // An empty id means the caller. The caller's own id is accepted too, and any other is
        // refused before the table is read.
        if (!playFabId.empty() && playFabId != me.Value().playFabId)
            return MakeError(ErrorCode::AccessDenied, "the player data of another player is private");
        DataMap out;
        if (keys.empty()) {
            auto& st =
                impl->db.Prepare("SELECT key, value, updated_at FROM player_data WHERE player = ? ORDER BY key");
            // Bound parameters count from 1, result columns from 0.
            st.Bind(1, player);
            while (st.Step()) out.emplace(st.Text(0), DataRecord{st.Text(1), FromMillis(st.Int(2))});
            return out;
        }
        // Named keys are all or nothing: one empty or missing key fails the call and drops the
        // records already gathered. A repeated key only reads the same row again.
        for (const auto& key : keys) {
            if (key.empty()) return MakeError(ErrorCode::NotFound, "empty player data key");
            auto& st = impl->db.Prepare("SELECT value, updated_at FROM player_data WHERE player = ? AND key = ?");
            st.Bind(1, player).Bind(2, key);
            if (!st.Step()) return MakeError(ErrorCode::NotFound, "player data " + key + " not found");
            out[key] = DataRecord{st.Text(0), FromMillis(st.Int(1))};
            st.Reset();
        }
        return out;
    });
}

Result<Empty> BackendService::UpdateUserData(const std::string& ticket, const TextMap& data,
                                             const std::vector<std::string>& keysToRemove) {
    if (auto e = impl->CheckMap(data)) return *e;
    // Removals run after the writes, so a key in both lists would lose the value just written; it
    // is refused instead.
    for (const auto& k : keysToRemove) {
        if (k.empty()) return MakeError(ErrorCode::NotFound, "empty player data key");
        if (data.count(k)) return MakeError(ErrorCode::InvalidRequest, "key " + k + " both written and removed");
    }
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        // One time is taken for the whole call, so all keys written together carry the same
        // updated_at.
        const int64_t now = impl->Now();
        Transaction tx(impl->db);
        for (const auto& [k, v] : data) {
            impl->PutPlayerData(player, k, v, now);
        }
        for (const auto& k : keysToRemove) {
            impl->db.Prepare("DELETE FROM player_data WHERE player = ? AND key = ?").Bind(1, player).Bind(2, k).Run();
            // A key listed twice fails here as well: for {"a", "a"} the first DELETE changes 1 row
            // and the second 0, so the call returns before Commit.
            if (impl->db.Changes() == 0) return MakeError(ErrorCode::NotFound, "player data " + k + " not found");
        }
        tx.Commit();
        return Empty{};
    });
}

// ---- publisher data ----

Result<Empty> BackendService::UpdateUserPublisherData(const std::string& ticket, const TextMap& data) {
    if (auto e = impl->CheckMap(data)) return *e;
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        // Publisher data is what other players see of one: only the profile's own keys.
        const auto& allowed = settings.publisherDataKeys;
        // An empty allowed list lets any key through. The whole map is checked before the
        // transaction opens, so one unknown key stops the call with nothing written.
        for (const auto& [k, v] : data)
            if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), k) == allowed.end())
                return MakeError(ErrorCode::InvalidRequest, "publisher data has no key " + k);
        const int64_t now = impl->Now();
        Transaction tx(impl->db);
        for (const auto& [k, v] : data) {
            // The upsert relies on UNIQUE(player, key) in the schema: writing a key again replaces
            // its value and time. Keys not in data keep their rows.
            impl->db
                .Prepare(
                    "INSERT INTO publisher_data(player, key, value, updated_at) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
                .Bind(1, me.Value().player)
                .Bind(2, k)
                .Bind(3, v)
                .Bind(4, now)
                .Run();
        }
        tx.Commit();
        return Empty{};
    });
}

Result<TextMap> BackendService::GetUserPublisherData(const std::string& ticket, const std::string& playFabId) {
    return Guarded([&]() -> Result<TextMap> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        // From here on the rows belong to the player Target returns, not necessarily to the
        // session's own.
        auto target = impl->Target(me.Value(), playFabId);
        if (!target) return target.Err();
        TextMap out;
        // A player with no publisher data gives an empty map, not NotFound.
        auto& st = impl->db.Prepare("SELECT key, value FROM publisher_data WHERE player = ? ORDER BY key");
        st.Bind(1, target.Value().player);
        while (st.Step()) out.emplace(st.Text(0), st.Text(1));
        return out;
    });
}

}  // namespace platform::backend
