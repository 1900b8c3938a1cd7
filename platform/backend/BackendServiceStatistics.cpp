/*
 * Stores player statistics in the database and ranks them in memory, on one board per statistic.
 * LoadBoards fills the boards from the table and has to run before ranks are read; afterwards
 * UpdatePlayerStatistics writes the table first and moves the boards only once the transaction has
 * committed. The read methods take values and ranks from the boards, and the leaderboards go to
 * the database, through Entry, for names. Each stored value carries a number drawn from nextSeq,
 * so ties keep their order when the boards are loaded again.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>

namespace platform::backend {

// Replaces the player's key on the board. The tree finds entries by their whole key, so the old
// one has to be looked up in byPlayer and erased before that entry is overwritten; otherwise the
// player would be ranked twice, once at the old value.
void Board::Set(const RankKey& k) {
    auto it = byPlayer.find(k.player);
    if (it != byPlayer.end()) tree.erase(it->second);
    tree.insert(k);
    byPlayer[k.player] = k;
}

// Position and value come from the caller and are not checked here. Without a players row the id
// stays empty, and a NULL display name leaves displayName unset.
LeaderboardEntry BackendService::Impl::Entry(int64_t player, int position, int value) {
    LeaderboardEntry e;
    auto& st = db.Prepare("SELECT play_fab_id, display_name FROM players WHERE id = ?");
    st.Bind(1, player);
    if (st.Step()) {
        e.playFabId = st.Text(0);
        if (!st.IsNull(1)) e.displayName = st.Text(1);
    }
    st.Reset();
    e.position = position;
    e.statValue = value;
    return e;
}

void BackendService::Impl::LoadBoards() {
    // Indexing creates an empty board for each configured statistic, so a name missing from boards
    // means an unknown statistic, even before anyone has a value.
    for (const auto& name : statistics) boards[name];
    auto& st = db.Prepare("SELECT player, name, value, reached_seq FROM statistics");
    while (st.Step()) {
        auto it = boards.find(st.Text(1));
        int64_t seq = st.Int(3);
        // Done for every row, also those whose statistic has no board, so a stored number is not
        // handed out again: a highest reached_seq of 41 makes nextSeq at least 42.
        nextSeq = std::max(nextSeq, seq + 1);
        if (it != boards.end()) it->second.Set(RankKey{int(st.Int(2)), seq, st.Int(0)});
    }
}

// ---- statistics and leaderboards ----

Result<Empty> BackendService::UpdatePlayerStatistics(const std::string& ticket,
                                                     const std::vector<StatisticUpdate>& updates) {
    for (const auto& u : updates)
        if (!impl->statistics.count(u.statisticName))
            return MakeError(ErrorCode::NotFound, "statistic " + u.statisticName + " not found");
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        const int64_t now = impl->Now();
        std::map<std::string, RankKey> changed;
        // A local copy is advanced, so a call that fails leaves nextSeq as it was.
        int64_t seq = impl->nextSeq;
        Transaction tx(impl->db);
        // What each update adds is held to the grant policy, all of the call or none of it.
        std::map<std::string, int64_t> rises;
        for (const auto& u : updates) {
            auto& st = impl->db.Prepare("SELECT value FROM statistics WHERE player = ? AND name = ?");
            st.Bind(1, player).Bind(2, u.statisticName);
            int64_t before = st.Step() ? st.Int(0) : 0;
            st.Reset();
            // Widened to 64 bits because the difference of two ints may not fit an int. If a
            // statistic appears twice, the last update decides: from a stored 100, updates to 150
            // and then 120 give a rise of 20, which is the net change.
            rises[u.statisticName] = int64_t(u.value) - before;
        }
        // Every rise is admitted before any is recorded; a refusal of the second statistic must
        // not leave the first one counted against the hour.
        for (const auto& [name, rise] : rises)
            if (auto e = impl->AdmitGrant(me.Value(), false, name, rise)) return *e;
        for (const auto& [name, rise] : rises) impl->RecordGrant(me.Value(), false, name, rise);
        for (const auto& u : updates) {
            auto& st = impl->db.Prepare("SELECT value FROM statistics WHERE player = ? AND name = ?");
            st.Bind(1, player).Bind(2, u.statisticName);
            // With no row yet this is false even for a value of 0, so a first 0 is still stored
            // and puts the player on the board.
            bool same = st.Step() && st.Int(0) == u.value;
            st.Reset();
            if (same) continue;
            // Ties go to who reached the value first, so only a change takes a new turn.
            RankKey key{u.value, seq++, player};
            impl->db
                .Prepare(
                    "INSERT INTO statistics(player, name, value, reached_seq, updated_at) VALUES(?, ?, ?, ?, ?) "
                    "ON CONFLICT(player, name) DO UPDATE SET value = excluded.value, "
                    "reached_seq = excluded.reached_seq, updated_at = excluded.updated_at")
                .Bind(1, player)
                .Bind(2, u.statisticName)
                .Bind(3, int64_t(u.value))
                .Bind(4, key.seq)
                .Bind(5, now)
                .Run();
            // Only the last key per statistic is kept, matching the row left in the table.
            changed[u.statisticName] = key;
        }
        tx.Commit();
        // Memory follows the database: an error before this point leaves both the boards and
        // nextSeq untouched.
        impl->nextSeq = seq;
        for (const auto& [name, key] : changed) impl->boards[name].Set(key);
        return Empty{};
    });
}

Result<std::vector<StatisticValue>> BackendService::GetPlayerStatistics(const std::string& ticket) {
    return Guarded([&]() -> Result<std::vector<StatisticValue>> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        std::vector<StatisticValue> out;
        // The result follows the configured order and omits statistics the player has no value
        // for.
        for (const auto& name : settings.statistics) {
            auto& board = impl->boards[name];
            auto it = board.byPlayer.find(me.Value().player);
            if (it != board.byPlayer.end()) out.push_back(StatisticValue{name, it->second.value});
        }
        return out;
    });
}

Result<std::vector<LeaderboardEntry>> BackendService::GetLeaderboard(const std::string& ticket,
                                                                     const std::string& statisticName,
                                                                     int startPosition, int maxResults) {
    if (startPosition < 0) return MakeError(ErrorCode::InvalidRequest, "negative start position");
    if (maxResults < 1 || maxResults > kMaxLeaderboardResults)
        return MakeError(ErrorCode::InvalidRequest, "max results must be 1 to 100");
    return Guarded([&]() -> Result<std::vector<LeaderboardEntry>> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        auto b = impl->boards.find(statisticName);
        if (b == impl->boards.end()) return MakeError(ErrorCode::NotFound, "statistic " + statisticName + " not found");
        std::vector<LeaderboardEntry> out;
        auto& tree = b->second.tree;
        // A start past the last entry is an empty page, not an error. The check also bounds
        // startPosition by the board size before maxResults is added to it.
        if (size_t(startPosition) >= tree.size()) return out;
        auto it = tree.find_by_order(size_t(startPosition));
        for (int pos = startPosition; it != tree.end() && pos < startPosition + maxResults; ++it, ++pos)
            out.push_back(impl->Entry(it->player, pos, it->value));
        return out;
    });
}

Result<std::vector<LeaderboardEntry>> BackendService::GetLeaderboardAroundPlayer(const std::string& ticket,
                                                                                 const std::string& statisticName,
                                                                                 int maxResults) {
    if (maxResults < 1 || maxResults > kMaxLeaderboardResults)
        return MakeError(ErrorCode::InvalidRequest, "max results must be 1 to 100");
    return Guarded([&]() -> Result<std::vector<LeaderboardEntry>> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        auto b = impl->boards.find(statisticName);
        if (b == impl->boards.end()) return MakeError(ErrorCode::NotFound, "statistic " + statisticName + " not found");
        auto& board = b->second;
        auto& tree = board.tree;
        auto mine = board.byPlayer.find(me.Value().player);
        const bool ranked = mine != board.byPlayer.end();
        // A player without a value stands after everyone, with 0.
        const size_t total = tree.size() + (ranked ? 0 : 1);
        // The number of keys ordered before the player's own is the position counted from 0.
        const size_t pos = ranked ? tree.order_of_key(mine->second) : tree.size();
        const size_t n = std::min(size_t(maxResults), total);
        // Puts the player in the middle, then shifts the window to stay on the board. With total
        // 10 and n 5, position 9 gives 9 - 2 = 7, cut to 10 - 5 = 5, so 5 to 9 are shown; position
        // 1 starts at 0. As n is at most total, total - n cannot wrap.
        size_t start = pos > n / 2 ? pos - n / 2 : 0;
        start = std::min(start, total - n);
        std::vector<LeaderboardEntry> out;
        auto it = tree.find_by_order(start);
        for (size_t p = start; p < start + n; ++p) {
            if (p < tree.size()) {
                out.push_back(impl->Entry(it->player, int(p), it->value));
                ++it;
            } else {
                // Reached only by a caller without a value, whose position equals the tree size.
                // With 3 ranked players that is position 3, and the iterator, by then at the end,
                // is not read.
                out.push_back(impl->Entry(me.Value().player, int(p), 0));
            }
        }
        return out;
    });
}

}  // namespace platform::backend
