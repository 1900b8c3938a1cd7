#pragma once
// The parts of BackendService shared by the files that implement it, one file per group of
// operations: the in-memory state behind the database (sessions, leaderboards) and the helpers.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/BackendService.h"
#include "platform/backend/RankIndex.h"
#include "platform/backend/Sqlite.h"

namespace platform::backend {

namespace detail {

inline constexpr const char* kCustomId = "CustomId";
inline constexpr const char* kFacebook = "Facebook";
inline constexpr const char* kGoogle = "Google";
inline constexpr size_t kMaxIdentityBytes = 512;
inline constexpr int kMaxDisplayNameChars = 25;
inline constexpr int kMaxLeaderboardResults = 100;

inline int64_t ToMillis(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
inline TimePoint FromMillis(int64_t ms) { return TimePoint(std::chrono::milliseconds(ms)); }

// Leaderboard order: highest value first, then who reached it first.
struct RankKey {
    int value;
    int64_t seq;
    int64_t player;
};
struct RankLess {
    bool operator()(const RankKey& a, const RankKey& b) const {
        if (a.value != b.value) return a.value > b.value;
        if (a.seq != b.seq) return a.seq < b.seq;
        return a.player < b.player;
    }
};
using RankTree = RankIndex<RankKey, RankLess>;

struct Board {
    RankTree tree;
    std::unordered_map<int64_t, RankKey> byPlayer;
    void Set(const RankKey& k);
};

struct Session {
    int64_t player;
    std::string playFabId;
    int64_t createdMs = 0;
    int64_t lastUsedMs = 0;
    int64_t storedUseMs = 0;  // the last use as the store has it
};

// SHA-256 of a text, as raw bytes: how a session ticket is kept.
std::string Sha256(const std::string& text);
std::string RoomsKeyOfHash(const std::string& ticketHash);
std::string HexOf(const std::string& bytes);
std::string BytesOfHex(const std::string& hex);

inline Error DbError(const SqliteError& e) { return MakeError(ErrorCode::DatabaseError, e.message); }

// The inventory's identifier of an item instance: its row as 16 hex digits.
std::string InstanceId(int64_t row);

}  // namespace detail

using namespace detail;
namespace fs = std::filesystem;

// The most a client call may add to one currency or statistic, and in any hour; -1: no limit.
struct GrantLimit {
    int64_t perCall = -1;
    int64_t perHour = -1;
};
inline constexpr const char* kGrantPolicyKey = "GrantPolicy";

struct BackendService::Impl {
    Database db;
    std::function<void(const std::string&)> log;
    // From the title data "GrantPolicy"; what is not named there is not limited.
    std::map<std::string, GrantLimit> currencyLimits, statisticLimits;
    // What each player was granted lately, per minute: (player, "currency GO") -> (minute, sum).
    std::map<std::pair<int64_t, std::string>, std::vector<std::pair<int64_t, int64_t>>> granted;
    // The last combined writes that landed, per player (request id, answer), newest last: a
    // resend after a lost answer gets the first answer and changes nothing again.
    static constexpr size_t kCombinedAnswersKept = 16;
    std::unordered_map<int64_t, std::vector<std::pair<std::string, std::vector<CurrencyResult>>>> combinedAnswers;

    void LoadGrantPolicy();
    // Refuses (and logs) a grant past the policy; `record` books an admitted one.
    std::optional<Error> AdmitGrant(const Session& me, bool currency, const std::string& name, int64_t amount);
    void RecordGrant(const Session& me, bool currency, const std::string& name, int64_t amount);
    // Sessions by the SHA-256 of their ticket: the tickets themselves are never kept.
    std::unordered_map<std::string, Session> sessions;
    // The rooms' name of a session (RoomsSessionKey) -> its ticket hash.
    std::unordered_map<std::string, std::string> sessionByRoomsKey;
    int64_t sessionsMade = 0;
    std::map<std::string, Board> boards;
    int64_t nextSeq = 1;
    std::vector<std::string> warnings;
    std::function<TimePoint()> clock;
    std::set<std::string> currencies;
    std::set<std::string> statistics;

    int64_t Now() { return ToMillis(clock ? clock() : std::chrono::system_clock::now()); }
    // Writes one player record, inside the caller's transaction.
    void PutPlayerData(int64_t player, const std::string& key, const std::string& value, int64_t at) {
        db.Prepare(
              "INSERT INTO player_data(player, key, value, updated_at) VALUES(?, ?, ?, ?) "
              "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
            .Bind(1, player)
            .Bind(2, key)
            .Bind(3, value)
            .Bind(4, at)
            .Run();
    }

    std::string Hex(int digits) { return RandomHex(digits); }

    int64_t idleTimeoutMs = 0;
    int64_t maxAgeMs = 0;
    bool storeSessions = false;
    // A session's last use is written back at most this often: a read must not cost a write.
    static constexpr int64_t kStoreUseEveryMs = 60 * 1000;
    bool Expired(const Session& s, int64_t now) const {
        return (idleTimeoutMs > 0 && now - s.lastUsedMs > idleTimeoutMs) || (maxAgeMs > 0 && now - s.createdMs > maxAgeMs);
    }
    void EndSession(std::unordered_map<std::string, Session>::iterator it) {
        if (storeSessions) db.Prepare("DELETE FROM sessions WHERE ticket_hash = ?").Bind(1, HexOf(it->first)).Run();
        sessionByRoomsKey.erase(RoomsKeyOfHash(it->first));
        sessions.erase(it);
    }
    void SweepSessions(int64_t now) {
        for (auto it = sessions.begin(); it != sessions.end();) {
            auto next = std::next(it);
            if (Expired(it->second, now)) EndSession(it);
            it = next;
        }
        if (!storeSessions) return;
        // The stored last use may lag by the write-back interval.
        if (idleTimeoutMs > 0)
            db.Prepare("DELETE FROM sessions WHERE last_used_at < ?").Bind(1, now - idleTimeoutMs - kStoreUseEveryMs).Run();
        if (maxAgeMs > 0) db.Prepare("DELETE FROM sessions WHERE created_at < ?").Bind(1, now - maxAgeMs).Run();
    }
    // The session of a ticket hash: from memory, else from the store (opened before a restart or
    // by another server on the same store).
    std::unordered_map<std::string, Session>::iterator FindSession(const std::string& hash) {
        auto it = sessions.find(hash);
        if (it != sessions.end() || !storeSessions) return it;
        auto& st = db.Prepare(
            "SELECT s.player, p.play_fab_id, s.created_at, s.last_used_at FROM sessions s "
            "JOIN players p ON p.id = s.player WHERE s.ticket_hash = ?");
        st.Bind(1, HexOf(hash));
        if (!st.Step()) return sessions.end();
        Session s{st.Int(0), st.Text(1), st.Int(2), st.Int(3), st.Int(3)};
        st.Reset();
        sessionByRoomsKey[RoomsKeyOfHash(hash)] = hash;
        return sessions.emplace(hash, s).first;
    }
    std::unordered_map<std::string, Session>::iterator FindRoomsSession(const std::string& roomsKey) {
        auto key = sessionByRoomsKey.find(roomsKey);
        if (key != sessionByRoomsKey.end()) return FindSession(key->second);
        if (!storeSessions) return sessions.end();
        auto& st = db.Prepare("SELECT ticket_hash FROM sessions WHERE rooms_key = ?");
        st.Bind(1, roomsKey);
        std::string hex = st.Step() ? st.Text(0) : std::string();
        st.Reset();
        return hex.empty() ? sessions.end() : FindSession(BytesOfHex(hex));
    }
    void Touch(const std::string& hash, Session& s, int64_t now) {
        s.lastUsedMs = now;
        if (!storeSessions || now - s.storedUseMs < kStoreUseEveryMs) return;
        db.Prepare("UPDATE sessions SET last_used_at = ? WHERE ticket_hash = ?").Bind(1, now).Bind(2, HexOf(hash)).Run();
        s.storedUseMs = now;
    }

    Result<Session> SessionOf(const std::string& ticket) {
        auto it = ticket.empty() ? sessions.end() : FindSession(Sha256(ticket));
        if (it == sessions.end()) return MakeError(ErrorCode::NotSignedIn, "no valid session");
        int64_t now = Now();
        if (Expired(it->second, now)) {
            EndSession(it);
            return MakeError(ErrorCode::NotSignedIn, "the session has expired; sign in again");
        }
        Touch(it->first, it->second, now);
        return it->second;
    }

    std::optional<int64_t> PlayerRow(const std::string& playFabId) {
        auto& st = db.Prepare("SELECT id FROM players WHERE play_fab_id = ?");
        st.Bind(1, playFabId);
        if (!st.Step()) return std::nullopt;
        int64_t id = st.Int(0);
        st.Reset();
        return id;
    }

    // The target of a read naming a player: empty means the caller.
    Result<Session> Target(const Session& me, const std::string& playFabId) {
        if (playFabId.empty() || playFabId == me.playFabId) return me;
        auto row = PlayerRow(playFabId);
        if (!row) return MakeError(ErrorCode::NotFound, "player " + playFabId + " not found");
        return Session{*row, playFabId};
    }

    std::optional<Error> CheckKey(const std::string& key) const {
        if (key.empty()) return MakeError(ErrorCode::InvalidRequest, "empty key");
        if (key.size() > maxKeyBytes)
            return MakeError(ErrorCode::InvalidRequest, "key longer than " + std::to_string(maxKeyBytes) + " bytes");
        return std::nullopt;
    }
    std::optional<Error> CheckValue(const std::string& key, const std::string& value) const {
        if (value.size() > maxValueBytes)
            return MakeError(ErrorCode::ValueTooLarge, "value of " + key + " has " + std::to_string(value.size()) +
                                                           " bytes, more than " + std::to_string(maxValueBytes));
        return std::nullopt;
    }
    std::optional<Error> CheckMap(const TextMap& data) const {
        for (const auto& [k, v] : data) {
            if (auto e = CheckKey(k)) return e;
            if (auto e = CheckValue(k, v)) return e;
        }
        return std::nullopt;
    }
    size_t maxKeyBytes = 0;
    size_t maxValueBytes = 0;

    Session NewSession(int64_t player, const std::string& playFabId, std::string& ticket) {
        int64_t now = Now();
        if (++sessionsMade % 256 == 0) SweepSessions(now);
        std::string hash;
        do {
            ticket = Hex(64);
            hash = Sha256(ticket);
        } while (sessions.count(hash));
        Session s{player, playFabId, now, now, now};
        if (storeSessions)
            db.Prepare("INSERT INTO sessions(ticket_hash, rooms_key, player, created_at, last_used_at) VALUES(?, ?, ?, ?, ?)")
                .Bind(1, HexOf(hash))
                .Bind(2, RoomsKeyOfHash(hash))
                .Bind(3, player)
                .Bind(4, now)
                .Bind(5, now)
                .Run();
        sessions.emplace(hash, s);
        sessionByRoomsKey[RoomsKeyOfHash(hash)] = hash;
        return s;
    }

    std::string PlayFabIdOf(int64_t player) {
        auto& st = db.Prepare("SELECT play_fab_id FROM players WHERE id = ?");
        st.Bind(1, player);
        std::string id = st.Step() ? st.Text(0) : std::string();
        st.Reset();
        return id;
    }

    // Finds or creates the account behind an identity and opens a session on it.
    Result<SignInResult> SignIn(const char* kind, const std::string& externalId, bool createAccount);

    Result<Empty> Link(const Session& me, const char* kind, const std::string& externalId, bool forceLink);

    void PutTitleData(const std::string& key, const std::string& value);

    int Balance(int64_t player, const std::string& code) {
        auto& st = db.Prepare("SELECT balance FROM currencies WHERE player = ? AND code = ?");
        st.Bind(1, player).Bind(2, code);
        int b = st.Step() ? int(st.Int(0)) : 0;
        st.Reset();
        return b;
    }
    void SetBalance(int64_t player, const std::string& code, int balance) {
        db.Prepare(
              "INSERT INTO currencies(player, code, balance) VALUES(?, ?, ?) "
              "ON CONFLICT(player, code) DO UPDATE SET balance = excluded.balance")
            .Bind(1, player)
            .Bind(2, code)
            .Bind(3, int64_t(balance))
            .Run();
    }

    std::optional<Error> CheckCurrency(const std::string& code, int amount) const {
        if (!currencies.count(code)) return MakeError(ErrorCode::NotFound, "unknown virtual currency " + code);
        if (amount < 0) return MakeError(ErrorCode::InvalidRequest, "negative amount");
        return std::nullopt;
    }

    void PutCatalog(const std::string& version, const std::vector<CatalogItem>& items);

    std::optional<Error> CheckCatalog(const std::string& version, const std::vector<CatalogItem>& items) const;

    std::vector<CatalogItem> Catalog(const std::string& version);

    LeaderboardEntry Entry(int64_t player, int position, int value);

    void LoadBoards();

    // Publishes each file of a content folder whose text changed since it was last published.
    // An unchanged file leaves the stored value alone, so an operator's later write stands
    // until the file itself changes.
    void PublishFolder(const fs::path& dir, const char* kind);
};

template <class F>
auto BackendService::Guarded(F&& f) -> decltype(f()) {
    std::lock_guard lock(mutex);
    try {
        return f();
    } catch (const SqliteError& e) {
        return DbError(e);
    }
}

}  // namespace platform::backend
