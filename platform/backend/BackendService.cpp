#include "platform/backend/BackendService.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/backend/Schema.h"
#include "platform/backend/Sqlite.h"

namespace fs = std::filesystem;

namespace platform::backend {

static_assert(BackendService::kSchemaVersion == int(kMigrations.size()));

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::ServiceUnavailable: return "ServiceUnavailable";
        case ErrorCode::NotSignedIn: return "NotSignedIn";
        case ErrorCode::InvalidRequest: return "InvalidRequest";
        case ErrorCode::InvalidTitleId: return "InvalidTitleId";
        case ErrorCode::AccountNotFound: return "AccountNotFound";
        case ErrorCode::InvalidToken: return "InvalidToken";
        case ErrorCode::LinkedAccountAlreadyClaimed: return "LinkedAccountAlreadyClaimed";
        case ErrorCode::AccountAlreadyLinked: return "AccountAlreadyLinked";
        case ErrorCode::NameNotAvailable: return "NameNotAvailable";
        case ErrorCode::InvalidDisplayName: return "InvalidDisplayName";
        case ErrorCode::NotFound: return "NotFound";
        case ErrorCode::ValueTooLarge: return "ValueTooLarge";
        case ErrorCode::InsufficientFunds: return "InsufficientFunds";
        case ErrorCode::WrongPrice: return "WrongPrice";
        case ErrorCode::AccessDenied: return "AccessDenied";
        case ErrorCode::DatabaseError: return "DatabaseError";
        case ErrorCode::InvalidReceipt: return "InvalidReceipt";
        case ErrorCode::ReceiptAlreadyUsed: return "ReceiptAlreadyUsed";
    }
    return "Unknown";
}

namespace {

constexpr const char* kCustomId = "CustomId";
constexpr const char* kFacebook = "Facebook";
constexpr const char* kGoogle = "Google";
constexpr size_t kMaxIdentityBytes = 512;
constexpr int kMaxDisplayNameChars = 25;
constexpr int kMaxLeaderboardResults = 100;

int64_t ToMillis(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
TimePoint FromMillis(int64_t ms) { return TimePoint(std::chrono::milliseconds(ms)); }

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
using RankTree = __gnu_pbds::tree<RankKey, __gnu_pbds::null_type, RankLess, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

struct Board {
    RankTree tree;
    std::unordered_map<int64_t, RankKey> byPlayer;
    void Set(const RankKey& k) {
        auto it = byPlayer.find(k.player);
        if (it != byPlayer.end()) tree.erase(it->second);
        tree.insert(k);
        byPlayer[k.player] = k;
    }
};

struct Session {
    int64_t player;
    std::string playFabId;
};

// Counts code points; false for text that is not valid UTF-8 or holds control characters.
bool CountDisplayChars(const std::string& s, int& count) {
    count = 0;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp < 0x20 || cp == 0x7F) return false;
        ++count;
        i += len;
    }
    return true;
}

Error DbError(const SqliteError& e) { return MakeError(ErrorCode::DatabaseError, e.message); }

}  // namespace

struct BackendService::Impl {
    Database db;
    std::mt19937_64 rng{std::random_device{}()};
    std::unordered_map<std::string, Session> sessions;
    std::map<std::string, Board> boards;
    int64_t nextSeq = 1;
    std::vector<std::string> warnings;
    std::function<TimePoint()> clock;
    std::set<std::string> currencies;
    std::set<std::string> statistics;

    int64_t Now() { return ToMillis(clock ? clock() : std::chrono::system_clock::now()); }

    std::string Hex(int digits) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string s;
        while (int(s.size()) < digits) {
            uint64_t r = rng();
            for (int k = 0; k < 16 && int(s.size()) < digits; ++k, r >>= 4) s += kDigits[r & 0xF];
        }
        return s;
    }

    Result<Session> SessionOf(const std::string& ticket) {
        auto it = ticket.empty() ? sessions.end() : sessions.find(ticket);
        if (it == sessions.end()) return MakeError(ErrorCode::NotSignedIn, "no valid session");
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
        do ticket = Hex(32);
        while (sessions.count(ticket));
        Session s{player, playFabId};
        sessions.emplace(ticket, s);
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
    Result<SignInResult> SignIn(const char* kind, const std::string& externalId, bool createAccount) {
        int64_t now = Now();
        auto& find = db.Prepare("SELECT player FROM identities WHERE kind = ? AND external_id = ?");
        find.Bind(1, std::string_view(kind)).Bind(2, externalId);
        std::optional<int64_t> player;
        if (find.Step()) player = find.Int(0);
        find.Reset();
        SignInResult out;
        Transaction tx(db);
        if (player) {
            db.Prepare("UPDATE players SET last_login_at = ? WHERE id = ?").Bind(1, now).Bind(2, *player).Run();
            out.playFabId = PlayFabIdOf(*player);
        } else {
            if (!createAccount) return MakeError(ErrorCode::AccountNotFound, std::string("no account for this ") + kind);
            do out.playFabId = Hex(16);
            while (PlayerRow(out.playFabId));
            db.Prepare("INSERT INTO players(play_fab_id, created_at, last_login_at) VALUES(?, ?, ?)")
                .Bind(1, out.playFabId)
                .Bind(2, now)
                .Bind(3, now)
                .Run();
            player = db.LastInsertId();
            db.Prepare("INSERT INTO identities(kind, external_id, player, linked_at) VALUES(?, ?, ?, ?)")
                .Bind(1, std::string_view(kind))
                .Bind(2, externalId)
                .Bind(3, *player)
                .Bind(4, now)
                .Run();
            out.newlyCreated = true;
        }
        tx.Commit();
        NewSession(*player, out.playFabId, out.sessionTicket);
        return out;
    }

    Result<Empty> Link(const Session& me, const char* kind, const std::string& externalId, bool forceLink) {
        auto& find = db.Prepare("SELECT player FROM identities WHERE kind = ? AND external_id = ?");
        find.Bind(1, std::string_view(kind)).Bind(2, externalId);
        std::optional<int64_t> owner;
        if (find.Step()) owner = find.Int(0);
        find.Reset();
        if (owner && *owner == me.player) return Empty{};
        auto& mine = db.Prepare("SELECT external_id FROM identities WHERE player = ? AND kind = ?");
        mine.Bind(1, me.player).Bind(2, std::string_view(kind));
        bool haveOther = mine.Step();
        mine.Reset();
        if (!forceLink) {
            if (owner)
                return MakeError(ErrorCode::LinkedAccountAlreadyClaimed,
                                 std::string("this ") + kind + " identity is linked to another account");
            if (haveOther)
                return MakeError(ErrorCode::AccountAlreadyLinked,
                                 std::string("this account is linked to another ") + kind + " identity");
        }
        Transaction tx(db);
        db.Prepare("DELETE FROM identities WHERE kind = ? AND (external_id = ? OR player = ?)")
            .Bind(1, std::string_view(kind))
            .Bind(2, externalId)
            .Bind(3, me.player)
            .Run();
        db.Prepare("INSERT INTO identities(kind, external_id, player, linked_at) VALUES(?, ?, ?, ?)")
            .Bind(1, std::string_view(kind))
            .Bind(2, externalId)
            .Bind(3, me.player)
            .Bind(4, Now())
            .Run();
        tx.Commit();
        return Empty{};
    }

    void PutTitleData(const std::string& key, const std::string& value) {
        db.Prepare(
              "INSERT INTO title_data(key, value, updated_at) VALUES(?, ?, ?) "
              "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
            .Bind(1, key)
            .Bind(2, value)
            .Bind(3, Now())
            .Run();
    }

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

    void PutCatalog(const std::string& version, const std::vector<CatalogItem>& items) {
        db.Prepare("DELETE FROM catalog_items WHERE catalog = ?").Bind(1, version).Run();
        int64_t pos = 0;
        for (const auto& item : items) {
            nlohmann::ordered_json prices = nlohmann::ordered_json::object();
            for (const auto& [c, p] : item.virtualCurrencyPrices) prices[c] = p;
            nlohmann::ordered_json bundle = nlohmann::ordered_json::object();
            for (const auto& [c, a] : item.bundledVirtualCurrencies) bundle[c] = a;
            db.Prepare(
                  "INSERT INTO catalog_items(catalog, item_id, display_name, prices, position, bundle) "
                  "VALUES(?, ?, ?, ?, ?, ?)")
                .Bind(1, version)
                .Bind(2, item.itemId)
                .Bind(3, item.displayName)
                .Bind(4, prices.dump())
                .Bind(5, pos++)
                .Bind(6, bundle.dump())
                .Run();
        }
    }

    std::optional<Error> CheckCatalog(const std::string& version, const std::vector<CatalogItem>& items) const {
        if (version.empty()) return MakeError(ErrorCode::InvalidRequest, "empty catalogue version");
        std::set<std::string> seen;
        for (const auto& item : items) {
            if (item.itemId.empty()) return MakeError(ErrorCode::InvalidRequest, "catalogue item without an id");
            if (!seen.insert(item.itemId).second)
                return MakeError(ErrorCode::InvalidRequest, "catalogue item " + item.itemId + " listed twice");
            for (const auto& [c, p] : item.virtualCurrencyPrices) {
                if (!currencies.count(c))
                    return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " priced in unknown " + c);
                if (p < 0) return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " has a negative price");
            }
            for (const auto& [c, a] : item.bundledVirtualCurrencies) {
                if (!currencies.count(c))
                    return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " bundles unknown " + c);
                if (a < 0) return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " bundles a negative amount");
            }
        }
        return std::nullopt;
    }

    std::vector<CatalogItem> Catalog(const std::string& version) {
        std::vector<CatalogItem> out;
        auto& st = db.Prepare(
            "SELECT item_id, display_name, prices, bundle FROM catalog_items WHERE catalog = ? ORDER BY position");
        st.Bind(1, version);
        while (st.Step()) {
            CatalogItem item;
            item.itemId = st.Text(0);
            item.displayName = st.Text(1);
            auto prices = nlohmann::json::parse(st.Text(2), nullptr, false);
            if (prices.is_object())
                for (auto& [c, p] : prices.items())
                    if (p.is_number_integer()) item.virtualCurrencyPrices[c] = p.get<int>();
            auto bundle = nlohmann::json::parse(st.Text(3), nullptr, false);
            if (bundle.is_object())
                for (auto& [c, a] : bundle.items())
                    if (a.is_number_integer()) item.bundledVirtualCurrencies[c] = a.get<int>();
            out.push_back(std::move(item));
        }
        return out;
    }

    LeaderboardEntry Entry(int64_t player, int position, int value) {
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

    void LoadBoards() {
        for (const auto& name : statistics) boards[name];
        auto& st = db.Prepare("SELECT player, name, value, reached_seq FROM statistics");
        while (st.Step()) {
            auto it = boards.find(st.Text(1));
            int64_t seq = st.Int(3);
            nextSeq = std::max(nextSeq, seq + 1);
            if (it != boards.end()) it->second.Set(RankKey{int(st.Int(2)), seq, st.Int(0)});
        }
    }

    // Publishes each file of a content folder whose text changed since it was last published.
    // An unchanged file leaves the stored value alone, so an operator's later write stands
    // until the file itself changes.
    void PublishFolder(const fs::path& dir, const char* kind) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string text = ss.str();
            std::string key = file.stem().string();
            if (!in) {
                warnings.push_back("cannot read " + file.string());
                continue;
            }
            auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
            if (parsed.is_discarded()) {
                warnings.push_back(file.string() + " is not valid JSON; not published");
                continue;
            }
            if (auto e = CheckKey(key)) {
                warnings.push_back(file.string() + ": " + e->message);
                continue;
            }
            if (auto e = CheckValue(key, text)) {
                warnings.push_back(file.string() + ": " + e->message);
                continue;
            }
            auto& src = db.Prepare("SELECT text FROM content_sources WHERE kind = ? AND key = ?");
            src.Bind(1, std::string_view(kind)).Bind(2, key);
            bool same = src.Step() && src.Text(0) == text;
            src.Reset();
            if (same) continue;
            if (std::string_view(kind) == "titledata") {
                PutTitleData(key, text);
            } else {
                std::vector<CatalogItem> items;
                const auto& list = parsed.contains("Items") ? parsed["Items"] : nlohmann::ordered_json();
                bool ok = list.is_array();
                for (const auto& j : ok ? list : nlohmann::ordered_json::array()) {
                    CatalogItem item;
                    item.itemId = j.value("ItemId", "");
                    item.displayName = j.value("DisplayName", "");
                    if (j.contains("VirtualCurrencyPrices") && j["VirtualCurrencyPrices"].is_object())
                        for (auto& [c, p] : j["VirtualCurrencyPrices"].items()) {
                            if (!p.is_number_integer()) ok = false;
                            else item.virtualCurrencyPrices[c] = p.get<int>();
                        }
                    if (j.contains("BundledVirtualCurrencies") && j["BundledVirtualCurrencies"].is_object())
                        for (auto& [c, a] : j["BundledVirtualCurrencies"].items()) {
                            if (!a.is_number_integer()) ok = false;
                            else item.bundledVirtualCurrencies[c] = a.get<int>();
                        }
                    items.push_back(std::move(item));
                }
                auto e = ok ? CheckCatalog(key, items) : MakeError(ErrorCode::InvalidRequest, "malformed catalogue");
                if (e) {
                    warnings.push_back(file.string() + ": " + e->message + "; not published");
                    continue;
                }
                PutCatalog(key, items);
            }
            db.Prepare(
                  "INSERT INTO content_sources(kind, key, text) VALUES(?, ?, ?) "
                  "ON CONFLICT(kind, key) DO UPDATE SET text = excluded.text")
                .Bind(1, std::string_view(kind))
                .Bind(2, key)
                .Bind(3, text)
                .Run();
        }
    }
};

BackendService::BackendService(BackendSettings s) : settings(std::move(s)), impl(std::make_unique<Impl>()) {
    impl->clock = settings.clock;
    impl->maxKeyBytes = settings.maxKeyBytes;
    impl->maxValueBytes = settings.maxValueBytes;
    impl->currencies.insert(settings.currencies.begin(), settings.currencies.end());
    impl->statistics.insert(settings.statistics.begin(), settings.statistics.end());
}

BackendService::~BackendService() = default;

Result<std::shared_ptr<BackendService>> BackendService::Open(BackendSettings settings) {
    const std::string path = settings.databasePath;
    auto fail = [&](const std::string& why) -> Error {
        return MakeError(ErrorCode::DatabaseError, "backend database " + path + ": " + why);
    };
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        return fail("needs the path of a file");
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec) && !fs::create_directories(parent, ec))
        return fail("cannot create its folder: " + ec.message());

    std::shared_ptr<BackendService> svc(new BackendService(std::move(settings)));
    Impl& m = *svc->impl;
    try {
        m.db.Open(path);
        // One process owns the file: the leaderboard index and sessions live in memory.
        m.db.Exec("PRAGMA locking_mode = EXCLUSIVE");
        m.db.Exec("PRAGMA busy_timeout = 0");
        {
            auto& st = m.db.Prepare("PRAGMA journal_mode = WAL");
            std::string mode = st.Step() ? st.Text(0) : "";
            st.Reset();
            if (mode != "wal") return fail("cannot switch to write-ahead logging (" + mode + ")");
        }
        m.db.Exec("BEGIN EXCLUSIVE; COMMIT;");
        m.db.Exec("PRAGMA synchronous = NORMAL");
        m.db.Exec("PRAGMA foreign_keys = ON");
        {
            auto& st = m.db.Prepare("PRAGMA quick_check");
            std::string check = st.Step() ? st.Text(0) : "";
            st.Reset();
            if (check != "ok") return fail("is corrupt (" + check + ")");
        }
        int version = 0;
        {
            auto& st = m.db.Prepare("PRAGMA user_version");
            if (st.Step()) version = int(st.Int(0));
            st.Reset();
        }
        if (version > kSchemaVersion)
            return fail("has schema version " + std::to_string(version) + ", newer than this build's " +
                        std::to_string(kSchemaVersion));
        for (int v = version + 1; v <= kSchemaVersion; ++v) {
            Transaction tx(m.db);
            m.db.Exec(kMigrations[size_t(v - 1)]);
            m.db.Exec(("PRAGMA user_version = " + std::to_string(v)).c_str());
            tx.Commit();
        }
        if (!svc->settings.contentDir.empty()) {
            Transaction tx(m.db);
            m.PublishFolder(fs::path(svc->settings.contentDir) / "titledata", "titledata");
            m.PublishFolder(fs::path(svc->settings.contentDir) / "catalogs", "catalogs");
            tx.Commit();
        }
        m.LoadBoards();
    } catch (const SqliteError& e) {
        int primary = e.code & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return fail("is locked by another process");
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return fail("is corrupt or not a database (" + e.message + ")");
        if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM)
            return fail("cannot be opened for writing (" + e.message + ")");
        return fail(e.message);
    }
    return svc;
}

std::vector<std::string> BackendService::StartupWarnings() const {
    std::lock_guard lock(mutex);
    return impl->warnings;
}

template <class F>
auto BackendService::Guarded(F&& f) -> decltype(f()) {
    std::lock_guard lock(mutex);
    try {
        return f();
    } catch (const SqliteError& e) {
        return DbError(e);
    }
}

// ---- sign-in and account ----

Result<SignInResult> BackendService::LoginWithCustomID(const std::string& titleId, const std::string& customId,
                                                       bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (customId.empty() || customId.size() > kMaxIdentityBytes)
        return MakeError(ErrorCode::InvalidRequest, "custom id must have 1 to 512 bytes");
    return Guarded([&]() -> Result<SignInResult> { return impl->SignIn(kCustomId, customId, createAccount); });
}

namespace {

Result<VerifiedIdentity> Verified(const char* kind, const Verification& v) {
    if (auto* refusal = std::get_if<VerificationRefusal>(&v))
        return MakeError(ErrorCode::InvalidToken, std::string(kind) + " refused the token: " + refusal->reason);
    const auto& id = std::get<VerifiedIdentity>(v);
    if (id.userId.empty() || id.userId.size() > kMaxIdentityBytes)
        return MakeError(ErrorCode::InvalidToken, std::string(kind) + " gave no usable user id");
    return id;
}

}  // namespace

Result<SignInResult> BackendService::LoginWithVerified(const std::string&, const char* kind, const Verification& v,
                                                       bool createAccount) {
    auto id = Verified(kind, v);
    if (!id) return id.Err();
    return Guarded([&]() -> Result<SignInResult> { return impl->SignIn(kind, id.Value().userId, createAccount); });
}

Result<SignInResult> BackendService::LoginWithFacebook(const std::string& titleId, const std::string& accessToken,
                                                       bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (accessToken.empty()) return MakeError(ErrorCode::InvalidRequest, "empty access token");
    if (!settings.verifier) return MakeError(ErrorCode::ServiceUnavailable, "no Facebook verifier configured");
    return LoginWithVerified(titleId, kFacebook, settings.verifier->VerifyFacebookToken(accessToken), createAccount);
}

Result<SignInResult> BackendService::LoginWithGoogle(const std::string& titleId, const std::string& serverAuthCode,
                                                     bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (serverAuthCode.empty()) return MakeError(ErrorCode::InvalidRequest, "empty server auth code");
    if (!settings.verifier) return MakeError(ErrorCode::ServiceUnavailable, "no Google verifier configured");
    return LoginWithVerified(titleId, kGoogle, settings.verifier->VerifyGoogleAuthCode(serverAuthCode), createAccount);
}

Result<Empty> BackendService::LinkVerified(const std::string& ticket, const char* kind, const Verification& v,
                                           bool forceLink) {
    auto id = Verified(kind, v);
    if (!id) return id.Err();
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        return impl->Link(me.Value(), kind, id.Value().userId, forceLink);
    });
}

Result<Empty> BackendService::LinkFacebookAccount(const std::string& ticket, const std::string& accessToken,
                                                  bool forceLink) {
    {
        std::lock_guard lock(mutex);
        if (auto s = impl->SessionOf(ticket); !s) return s.Err();
    }
    if (accessToken.empty()) return MakeError(ErrorCode::InvalidRequest, "empty access token");
    if (!settings.verifier) return MakeError(ErrorCode::ServiceUnavailable, "no Facebook verifier configured");
    return LinkVerified(ticket, kFacebook, settings.verifier->VerifyFacebookToken(accessToken), forceLink);
}

Result<Empty> BackendService::LinkGoogleAccount(const std::string& ticket, const std::string& serverAuthCode,
                                                bool forceLink) {
    {
        std::lock_guard lock(mutex);
        if (auto s = impl->SessionOf(ticket); !s) return s.Err();
    }
    if (serverAuthCode.empty()) return MakeError(ErrorCode::InvalidRequest, "empty server auth code");
    if (!settings.verifier) return MakeError(ErrorCode::ServiceUnavailable, "no Google verifier configured");
    return LinkVerified(ticket, kGoogle, settings.verifier->VerifyGoogleAuthCode(serverAuthCode), forceLink);
}

Result<PlayerProfile> BackendService::GetPlayerProfile(const std::string& ticket, const std::string& playFabId) {
    return Guarded([&]() -> Result<PlayerProfile> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        auto target = impl->Target(me.Value(), playFabId);
        if (!target) return target.Err();
        auto& st = impl->db.Prepare("SELECT display_name FROM players WHERE id = ?");
        st.Bind(1, target.Value().player);
        PlayerProfile p;
        p.playerId = target.Value().playFabId;
        if (st.Step() && !st.IsNull(0)) p.displayName = st.Text(0);
        st.Reset();
        return p;
    });
}

Result<AccountInfo> BackendService::GetUserAccountInfo(const std::string& ticket) {
    return Guarded([&]() -> Result<AccountInfo> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        AccountInfo info;
        info.playFabId = me.Value().playFabId;
        auto& st = impl->db.Prepare("SELECT display_name, created_at FROM players WHERE id = ?");
        st.Bind(1, me.Value().player);
        if (st.Step()) {
            if (!st.IsNull(0)) info.displayName = st.Text(0);
            info.created = FromMillis(st.Int(1));
        }
        st.Reset();
        auto& ids = impl->db.Prepare("SELECT kind, external_id FROM identities WHERE player = ?");
        ids.Bind(1, me.Value().player);
        while (ids.Step()) {
            std::string kind = ids.Text(0);
            if (kind == kCustomId) info.customId = ids.Text(1);
            else if (kind == kFacebook) info.facebookId = ids.Text(1);
            else if (kind == kGoogle) info.googleId = ids.Text(1);
        }
        return info;
    });
}

Result<std::string> BackendService::UpdateUserTitleDisplayName(const std::string& ticket,
                                                               const std::string& displayName) {
    int chars = 0;
    bool valid = CountDisplayChars(displayName, chars) && chars >= 1 && chars <= kMaxDisplayNameChars;
    return Guarded([&]() -> Result<std::string> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        if (!valid)
            return MakeError(ErrorCode::InvalidDisplayName, "a display name has 1 to 25 printable characters");
        auto& st = impl->db.Prepare("SELECT id FROM players WHERE display_name = ?");
        st.Bind(1, displayName);
        std::optional<int64_t> holder;
        if (st.Step()) holder = st.Int(0);
        st.Reset();
        if (holder && *holder != me.Value().player)
            return MakeError(ErrorCode::NameNotAvailable, "the display name is taken");
        Transaction tx(impl->db);
        impl->db.Prepare("UPDATE players SET display_name = ? WHERE id = ?")
            .Bind(1, displayName)
            .Bind(2, me.Value().player)
            .Run();
        tx.Commit();
        return displayName;
    });
}

Result<std::vector<PlayerProfile>> BackendService::GetPlayersInSegment(const std::string& ticket,
                                                                       const std::string& segmentId) {
    return Guarded([&]() -> Result<std::vector<PlayerProfile>> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        const char* sql = nullptr;
        if (segmentId == settings.nameTakenSegmentId)
            sql = "SELECT play_fab_id, display_name FROM players WHERE display_name IS NOT NULL ORDER BY id";
        else if (segmentId == settings.allPlayersSegmentId)
            sql = "SELECT play_fab_id, display_name FROM players ORDER BY id";
        else
            return MakeError(ErrorCode::NotFound, "segment " + segmentId + " not found");
        std::vector<PlayerProfile> out;
        auto& st = impl->db.Prepare(sql);
        while (st.Step()) {
            PlayerProfile p;
            p.playerId = st.Text(0);
            if (!st.IsNull(1)) p.displayName = st.Text(1);
            out.push_back(std::move(p));
        }
        return out;
    });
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
        std::lock_guard lock(mutex);
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const auto& ops = settings.operatorPlayerIds;
        if (std::find(ops.begin(), ops.end(), me.Value().playFabId) == ops.end())
            return MakeError(ErrorCode::AccessDenied, "title data can be written by operators only");
    }
    return PublishTitleData(key, value);
}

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

// ---- player data ----

Result<DataMap> BackendService::GetUserData(const std::string& ticket, const std::string& playFabId,
                                            const std::vector<std::string>& keys) {
    return Guarded([&]() -> Result<DataMap> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        if (!playFabId.empty() && playFabId != me.Value().playFabId)
            return MakeError(ErrorCode::AccessDenied, "the player data of another player is private");
        DataMap out;
        if (keys.empty()) {
            auto& st =
                impl->db.Prepare("SELECT key, value, updated_at FROM player_data WHERE player = ? ORDER BY key");
            st.Bind(1, player);
            while (st.Step()) out.emplace(st.Text(0), DataRecord{st.Text(1), FromMillis(st.Int(2))});
            return out;
        }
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
    for (const auto& k : keysToRemove) {
        if (k.empty()) return MakeError(ErrorCode::NotFound, "empty player data key");
        if (data.count(k)) return MakeError(ErrorCode::InvalidRequest, "key " + k + " both written and removed");
    }
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        const int64_t now = impl->Now();
        Transaction tx(impl->db);
        for (const auto& [k, v] : data) {
            impl->db
                .Prepare(
                    "INSERT INTO player_data(player, key, value, updated_at) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
                .Bind(1, player)
                .Bind(2, k)
                .Bind(3, v)
                .Bind(4, now)
                .Run();
        }
        for (const auto& k : keysToRemove) {
            impl->db.Prepare("DELETE FROM player_data WHERE player = ? AND key = ?").Bind(1, player).Bind(2, k).Run();
            if (impl->db.Changes() == 0) return MakeError(ErrorCode::NotFound, "player data " + k + " not found");
        }
        tx.Commit();
        return Empty{};
    });
}

// ---- currencies, inventory, catalogue ----

Result<CurrencyResult> BackendService::AddUserVirtualCurrency(const std::string& ticket, const std::string& code,
                                                              int amount) {
    if (auto e = impl->CheckCurrency(code, amount)) return *e;
    return Guarded([&]() -> Result<CurrencyResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        Transaction tx(impl->db);
        int balance = impl->Balance(me.Value().player, code);
        if (int64_t(balance) + amount > INT_MAX) return MakeError(ErrorCode::InvalidRequest, "the balance would overflow");
        impl->SetBalance(me.Value().player, code, balance + amount);
        tx.Commit();
        return CurrencyResult{me.Value().playFabId, code, balance + amount, amount};
    });
}

Result<CurrencyResult> BackendService::SubtractUserVirtualCurrency(const std::string& ticket, const std::string& code,
                                                                   int amount) {
    if (auto e = impl->CheckCurrency(code, amount)) return *e;
    return Guarded([&]() -> Result<CurrencyResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        Transaction tx(impl->db);
        int balance = impl->Balance(me.Value().player, code);
        if (balance < amount)
            return MakeError(ErrorCode::InsufficientFunds,
                             code + " balance " + std::to_string(balance) + " is below " + std::to_string(amount));
        impl->SetBalance(me.Value().player, code, balance - amount);
        tx.Commit();
        return CurrencyResult{me.Value().playFabId, code, balance - amount, -amount};
    });
}

namespace {
std::string InstanceId(int64_t row) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(row));
    return buf;
}
}  // namespace

Result<Inventory> BackendService::GetUserInventory(const std::string& ticket) {
    return Guarded([&]() -> Result<Inventory> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        Inventory inv;
        for (const auto& c : settings.currencies) inv.virtualCurrency[c] = impl->Balance(me.Value().player, c);
        auto& st = impl->db.Prepare(
            "SELECT id, item_id, catalog, display_name, unit_price, unit_currency, purchased_at "
            "FROM inventory WHERE player = ? ORDER BY id");
        st.Bind(1, me.Value().player);
        while (st.Step()) {
            ItemInstance it;
            it.itemInstanceId = InstanceId(st.Int(0));
            it.itemId = st.Text(1);
            it.catalogVersion = st.Text(2);
            it.displayName = st.Text(3);
            it.unitPrice = int(st.Int(4));
            it.unitCurrency = st.Text(5);
            it.purchaseDate = FromMillis(st.Int(6));
            inv.items.push_back(std::move(it));
        }
        return inv;
    });
}

Result<std::vector<CatalogItem>> BackendService::GetCatalogItems(const std::string& ticket,
                                                                 const std::string& catalogVersion) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    return Guarded([&]() -> Result<std::vector<CatalogItem>> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        auto items = impl->Catalog(version);
        if (items.empty()) return MakeError(ErrorCode::NotFound, "catalogue " + version + " not found");
        return items;
    });
}

Result<PurchaseResult> BackendService::PurchaseItem(const std::string& ticket, const std::string& catalogVersion,
                                                    const std::string& itemId, int price,
                                                    const std::string& currency) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    if (auto e = impl->CheckCurrency(currency, price)) return *e;
    return Guarded([&]() -> Result<PurchaseResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        auto items = impl->Catalog(version);
        auto item = std::find_if(items.begin(), items.end(), [&](const CatalogItem& c) { return c.itemId == itemId; });
        if (item == items.end())
            return MakeError(ErrorCode::NotFound, "item " + itemId + " not found in catalogue " + version);
        auto p = item->virtualCurrencyPrices.find(currency);
        if (p == item->virtualCurrencyPrices.end() || p->second != price)
            return MakeError(ErrorCode::WrongPrice,
                             "item " + itemId + " does not cost " + std::to_string(price) + " " + currency);
        const int64_t now = impl->Now();
        Transaction tx(impl->db);
        int balance = impl->Balance(player, currency);
        if (balance < price)
            return MakeError(ErrorCode::InsufficientFunds,
                             currency + " balance " + std::to_string(balance) + " is below " + std::to_string(price));
        impl->SetBalance(player, currency, balance - price);
        impl->db
            .Prepare(
                "INSERT INTO inventory(player, catalog, item_id, display_name, unit_price, unit_currency, purchased_at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, player)
            .Bind(2, version)
            .Bind(3, itemId)
            .Bind(4, item->displayName)
            .Bind(5, int64_t(price))
            .Bind(6, currency)
            .Bind(7, now)
            .Run();
        const int64_t instance = impl->db.LastInsertId();
        tx.Commit();
        ItemInstance it;
        it.itemInstanceId = InstanceId(instance);
        it.itemId = itemId;
        it.catalogVersion = version;
        it.displayName = item->displayName;
        it.unitPrice = price;
        it.unitCurrency = currency;
        it.purchaseDate = FromMillis(now);
        return PurchaseResult{{it}};
    });
}

Result<ReceiptRedemption> BackendService::RedeemStoreReceipt(const std::string& ticket,
                                                             const std::string& catalogVersion,
                                                             const std::string& receipt) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    if (receipt.empty()) return MakeError(ErrorCode::InvalidReceipt, "empty receipt");
    {
        // A stranger learns nothing about receipts.
        std::lock_guard lock(mutex);
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
    }
    if (!settings.receiptVerifier) return MakeError(ErrorCode::InvalidReceipt, "no store to check receipts with");
    // The store is asked outside the lock, as the token issuers are.
    ReceiptVerification checked = settings.receiptVerifier->VerifyReceipt(receipt);
    if (auto* refused = std::get_if<ReceiptRefusal>(&checked))
        return MakeError(ErrorCode::InvalidReceipt, "receipt refused: " + refused->reason);
    const VerifiedReceipt v = std::get<VerifiedReceipt>(checked);
    if (v.transactionId.empty() || v.productId.empty())
        return MakeError(ErrorCode::InvalidReceipt, "receipt without a product or transaction");
    return Guarded([&]() -> Result<ReceiptRedemption> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        {
            auto& seen = impl->db.Prepare("SELECT 1 FROM store_receipts WHERE transaction_id = ?");
            seen.Bind(1, v.transactionId);
            bool used = seen.Step();
            seen.Reset();
            if (used) return MakeError(ErrorCode::ReceiptAlreadyUsed, "receipt " + v.transactionId + " was redeemed before");
        }
        auto items = impl->Catalog(version);
        auto item = std::find_if(items.begin(), items.end(), [&](const CatalogItem& c) { return c.itemId == v.productId; });
        if (item == items.end())
            return MakeError(ErrorCode::NotFound, "item " + v.productId + " not found in catalogue " + version);
        for (const auto& [c, a] : item->bundledVirtualCurrencies)
            if (!impl->currencies.count(c)) return MakeError(ErrorCode::NotFound, "unknown virtual currency " + c);
        const int64_t now = impl->Now();
        const std::string unitCurrency = settings.currencies.empty() ? std::string() : settings.currencies.front();
        Transaction tx(impl->db);
        ReceiptRedemption out;
        for (const auto& [c, a] : item->bundledVirtualCurrencies) {
            int balance = impl->Balance(player, c);
            if (int64_t(balance) + a > INT_MAX) return MakeError(ErrorCode::InvalidRequest, "the balance would overflow");
            impl->SetBalance(player, c, balance + a);
            out.credited[c] = a;
        }
        impl->db
            .Prepare(
                "INSERT INTO inventory(player, catalog, item_id, display_name, unit_price, unit_currency, purchased_at) "
                "VALUES(?, ?, ?, ?, 0, ?, ?)")
            .Bind(1, player)
            .Bind(2, version)
            .Bind(3, v.productId)
            .Bind(4, item->displayName)
            .Bind(5, unitCurrency)
            .Bind(6, now)
            .Run();
        const int64_t instance = impl->db.LastInsertId();
        impl->db
            .Prepare(
                "INSERT INTO store_receipts(transaction_id, player, product_id, inventory_item, redeemed_at) "
                "VALUES(?, ?, ?, ?, ?)")
            .Bind(1, v.transactionId)
            .Bind(2, player)
            .Bind(3, v.productId)
            .Bind(4, instance)
            .Bind(5, now)
            .Run();
        tx.Commit();
        for (const auto& c : settings.currencies) out.balances[c] = impl->Balance(player, c);
        out.productId = v.productId;
        out.transactionId = v.transactionId;
        out.item.itemInstanceId = InstanceId(instance);
        out.item.itemId = v.productId;
        out.item.catalogVersion = version;
        out.item.displayName = item->displayName;
        out.item.unitPrice = 0;
        out.item.unitCurrency = unitCurrency;
        out.item.purchaseDate = FromMillis(now);
        return out;
    });
}

Result<Empty> BackendService::SetCatalogItems(const std::string& catalogVersion, const std::vector<CatalogItem>& items) {
    if (auto e = impl->CheckCatalog(catalogVersion, items)) return *e;
    return Guarded([&]() -> Result<Empty> {
        Transaction tx(impl->db);
        impl->PutCatalog(catalogVersion, items);
        tx.Commit();
        return Empty{};
    });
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
        int64_t seq = impl->nextSeq;
        Transaction tx(impl->db);
        for (const auto& u : updates) {
            auto& st = impl->db.Prepare("SELECT value FROM statistics WHERE player = ? AND name = ?");
            st.Bind(1, player).Bind(2, u.statisticName);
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
            changed[u.statisticName] = key;
        }
        tx.Commit();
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
        const size_t pos = ranked ? tree.order_of_key(mine->second) : tree.size();
        const size_t n = std::min(size_t(maxResults), total);
        size_t start = pos > n / 2 ? pos - n / 2 : 0;
        start = std::min(start, total - n);
        std::vector<LeaderboardEntry> out;
        auto it = tree.find_by_order(start);
        for (size_t p = start; p < start + n; ++p) {
            if (p < tree.size()) {
                out.push_back(impl->Entry(it->player, int(p), it->value));
                ++it;
            } else {
                out.push_back(impl->Entry(me.Value().player, int(p), 0));
            }
        }
        return out;
    });
}

// ---- publisher data, time ----

Result<Empty> BackendService::UpdateUserPublisherData(const std::string& ticket, const TextMap& data) {
    if (auto e = impl->CheckMap(data)) return *e;
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t now = impl->Now();
        Transaction tx(impl->db);
        for (const auto& [k, v] : data) {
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
        auto target = impl->Target(me.Value(), playFabId);
        if (!target) return target.Err();
        TextMap out;
        auto& st = impl->db.Prepare("SELECT key, value FROM publisher_data WHERE player = ? ORDER BY key");
        st.Bind(1, target.Value().player);
        while (st.Step()) out.emplace(st.Text(0), st.Text(1));
        return out;
    });
}

Result<TimePoint> BackendService::GetTime(const std::string& ticket) {
    return Guarded([&]() -> Result<TimePoint> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        return FromMillis(impl->Now());
    });
}

size_t BackendService::PlayerCount() {
    std::lock_guard lock(mutex);
    try {
        auto& st = impl->db.Prepare("SELECT COUNT(*) FROM players");
        size_t n = st.Step() ? size_t(st.Int(0)) : 0;
        st.Reset();
        return n;
    } catch (const SqliteError&) {
        return 0;
    }
}

}  // namespace platform::backend
