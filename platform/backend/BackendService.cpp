/*
 * Opens the embedded backend on one SQLite file and supplies the hashing, content publishing and
 * session checks around it. Open locks the file, checks it, migrates the schema, publishes content
 * files and only then fills the in-memory state, because each step relies on the ones before.
 * Database failures come back as an Error from Open and as an empty or zero answer from the small
 * lookups. Sessions are keyed by the hash of their ticket, and the rooms key and proof are both
 * derived from that hash, so neither check needs the ticket itself.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/backend/Schema.h"

namespace platform::backend {

// The schema version is the number of migrations, so adding one without raising the constant does
// not compile. It also keeps the index in Open's migration loop within range.
static_assert(BackendService::kSchemaVersion == int(kMigrations.size()));

// With no default label, compilers can warn when a new code has no case. A value outside the enum
// falls through to the last return.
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
        case ErrorCode::NotConfigured: return "NotConfigured";
    }
    return "Unknown";
}

// Each byte gives two digits, so an odd count is rounded up and cut afterwards: 5 digits take 3
// bytes, which give 6 digits, and the last is dropped. Throws when the random source fails.
std::string RandomHex(int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<unsigned char> bytes(size_t(digits + 1) / 2);
    // Tickets and ids must not be guessable: no seeded generator, ever.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) throw std::runtime_error("no random source");
    std::string s;
    for (unsigned char b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 0xF];
    }
    s.resize(size_t(digits));
    return s;
}

// Returns the 32 raw bytes, not hex. They may include zeros, so the length is passed along
// explicitly.
std::string detail::Sha256(const std::string& text) {
    unsigned char out[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// Derives a lookup key of 32 hex digits from the first 16 bytes of a second hash. The ticket hash
// is the secret behind RoomsProof, and it cannot be worked out from this key.
std::string detail::RoomsKeyOfHash(const std::string& ticketHash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string h = Sha256("rooms session " + ticketHash), out;
    for (size_t i = 0; i < 16; ++i) {
        // The cast matters where char is signed: a byte above 127 would otherwise be negative and
        // index before the table.
        out += kDigits[uint8_t(h[i]) >> 4];
        out += kDigits[uint8_t(h[i]) & 0xF];
    }
    return out;
}

std::string detail::HexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out += kDigits[uint8_t(c) >> 4];
        out += kDigits[uint8_t(c) & 0xF];
    }
    return out;
}

// Reverses HexOf and expects its lower-case digits: "4f" becomes 4 * 16 + 15 = 79. A single digit
// left over at the end is ignored.
std::string detail::BytesOfHex(const std::string& hex) {
    auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(digit(hex[i]) << 4 | digit(hex[i + 1]));
    return out;
}

std::string RoomsSessionKey(const std::string& ticket) { return RoomsKeyOfHash(Sha256(ticket)); }

// The holder of the ticket gets the same proof as a side that keeps only the ticket's hash.
std::string RoomsProof(const std::string& ticket, const std::string& challenge) {
    return RoomsProofFromHash(Sha256(ticket), challenge);
}

// HMAC-SHA256 with the ticket hash as key and the challenge as message; the result is 32 raw
// bytes. A new challenge gives a new proof, so one seen earlier does not fit.
std::string RoomsProofFromHash(const std::string& ticketHash, const std::string& challenge) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), ticketHash.data(), int(ticketHash.size()), reinterpret_cast<const unsigned char*>(challenge.data()),
         challenge.size(), out, &size);
    return std::string(reinterpret_cast<const char*>(out), size);
}

// Publishes the JSON files of one folder, with the file name without extension as key. A missing
// folder is no error, and a bad file only adds a warning, so the rest still go out. Database
// errors are thrown on to Open.
void BackendService::Impl::PublishFolder(const fs::path& dir, const char* kind) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting gives the same order of publishing and warnings on
    // each start.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        std::string key = file.stem().string();
        // Catches files that could not be opened. An empty file passes here and is turned down by
        // the parser.
        if (!in) {
            warnings.push_back("cannot read " + file.string());
            continue;
        }
        // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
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
        // The text is compared before Reset, since the row can be read only until then. An
        // unchanged file is not written again.
        bool same = src.Step() && src.Text(0) == text;
        src.Reset();
        if (same) continue;
        if (std::string_view(kind) == "titledata") {
            PutTitleData(key, text);
        } else {
            std::vector<CatalogItem> items;
            // When Items is missing or not an array, ok becomes false and the loop runs over an
            // empty array, so the file ends as a malformed catalogue.
            const auto& list = parsed.contains("Items") ? parsed["Items"] : nlohmann::ordered_json();
            bool ok = list.is_array();
            for (const auto& j : ok ? list : nlohmann::ordered_json::array()) {
                CatalogItem item;
                item.itemId = j.value("ItemId", "");
                item.displayName = j.value("DisplayName", "");
                if (j.contains("VirtualCurrencyPrices") && j["VirtualCurrencyPrices"].is_object())
                    for (auto& [c, p] : j["VirtualCurrencyPrices"].items()) {
                        // One price such as 9.5 turns down the whole catalogue, not just its item;
                        // a half-read catalogue is never stored.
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
        // Recorded only after the content was stored. A refused file keeps its old entry, so it is
        // tried, and warned about, again on the next start.
        db.Prepare(
              "INSERT INTO content_sources(kind, key, text) VALUES(?, ?, ?) "
              "ON CONFLICT(kind, key) DO UPDATE SET text = excluded.text")
            .Bind(1, std::string_view(kind))
            .Bind(2, key)
            .Bind(3, text)
            .Run();
    }
}

BackendService::BackendService(BackendSettings s) : settings(std::move(s)), impl(std::make_unique<Impl>()) {
    impl->clock = settings.clock;
    impl->log = settings.log;
    // Widened before multiplying: 2592000 seconds make 2592000000 ms, too much for a 32-bit int.
    impl->idleTimeoutMs = int64_t(settings.sessionIdleTimeoutSeconds) * 1000;
    impl->maxAgeMs = int64_t(settings.sessionMaxAgeSeconds) * 1000;
    impl->storeSessions = settings.storeSessions;
    impl->maxKeyBytes = settings.maxKeyBytes;
    impl->maxValueBytes = settings.maxValueBytes;
    impl->currencies.insert(settings.currencies.begin(), settings.currencies.end());
    impl->statistics.insert(settings.statistics.begin(), settings.statistics.end());
}

BackendService::~BackendService() = default;

Result<std::shared_ptr<BackendService>> BackendService::Open(BackendSettings settings) {
    // A copy, because settings is moved into the service below while fail still needs the path.
    const std::string path = settings.databasePath;
    auto fail = [&](const std::string& why) -> Error {
        return MakeError(ErrorCode::DatabaseError, "backend database " + path + ": " + why);
    };
    // Write-ahead logging needs a real file, so in-memory and URI names are refused.
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        return fail("needs the path of a file");
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // create_directories also returns false for a folder that already exists, so existence is
    // checked first.
    if (!parent.empty() && !fs::exists(parent, ec) && !fs::create_directories(parent, ec))
        return fail("cannot create its folder: " + ec.message());

    std::shared_ptr<BackendService> svc(new BackendService(std::move(settings)));
    Impl& m = *svc->impl;
    try {
        m.db.Open(path);
        // One process owns the file: the leaderboard index and sessions live in memory.
        m.db.Exec("PRAGMA locking_mode = EXCLUSIVE");
        // Another process holding the file is reported at once instead of being waited for.
        m.db.Exec("PRAGMA busy_timeout = 0");
        {
            // SQLite answers with the mode now in force and may keep the old one without raising
            // an error, so the answer has to be compared.
            auto& st = m.db.Prepare("PRAGMA journal_mode = WAL");
            std::string mode = st.Step() ? st.Text(0) : "";
            st.Reset();
            if (mode != "wal") return fail("cannot switch to write-ahead logging (" + mode + ")");
        }
        // Exclusive mode takes its lock only when the file is used. This empty transaction takes
        // it now, so a second process fails here and not in some later call.
        m.db.Exec("BEGIN EXCLUSIVE; COMMIT;");
        m.db.Exec("PRAGMA synchronous = NORMAL");
        // SQLite ignores this setting inside a transaction, so it comes before the migrations.
        m.db.Exec("PRAGMA foreign_keys = ON");
        {
            // A sound file gives the single row "ok"; otherwise the first row already names a
            // problem.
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
        // A file at version 3 with a schema of 5 runs entries 3 and 4 of kMigrations; a new file
        // reports 0 and runs them all. The version number is committed together with its step, so
        // a crash leaves the file at the last finished version.
        for (int v = version + 1; v <= kSchemaVersion; ++v) {
            Transaction tx(m.db);
            m.db.Exec(kMigrations[size_t(v - 1)]);
            m.db.Exec(("PRAGMA user_version = " + std::to_string(v)).c_str());
            tx.Commit();
        }
        if (!svc->settings.contentDir.empty()) {
            // Both folders share one transaction, so a database error in the second also keeps the
            // first from being committed.
            Transaction tx(m.db);
            m.PublishFolder(fs::path(svc->settings.contentDir) / "titledata", "titledata");
            m.PublishFolder(fs::path(svc->settings.contentDir) / "catalogs", "catalogs");
            tx.Commit();
        }
        m.LoadBoards();
        m.LoadGrantPolicy();
    } catch (const SqliteError& e) {
        // The low byte of an extended SQLite code is its primary code: 517 & 0xFF = 5, which is
        // SQLITE_BUSY.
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

Result<TimePoint> BackendService::GetTime(const std::string& ticket) {
    return Guarded([&]() -> Result<TimePoint> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        return FromMillis(impl->Now());
    });
}

// Finds the session by its rooms key and checks the proof against the stored ticket hash. Every
// refusal returns the same empty text, so the caller cannot tell an unknown session from an
// expired one or a wrong proof.
std::string BackendService::RoomsIdentity(const std::string& sessionKey, const std::string& challenge,
                                          const std::string& proof) {
    std::lock_guard lock(mutex);
    if (challenge.empty()) return {};
    try {
        auto it = impl->FindRoomsSession(sessionKey);
        int64_t now = impl->Now();
        if (it == impl->sessions.end() || impl->Expired(it->second, now)) return {};
        std::string expected = RoomsProofFromHash(it->first, challenge);
        // Sizes are compared first because the memory compare reads that many bytes from both.
        // CRYPTO_memcmp takes equally long wherever the bytes differ, so timing does not show how
        // much of a proof was right.
        if (proof.size() != expected.size() || CRYPTO_memcmp(proof.data(), expected.data(), proof.size()) != 0) return {};
        // Reached only with a matching proof, so a failed try does not touch the session.
        impl->Touch(it->first, it->second, now);
        return it->second.playFabId;
    } catch (const SqliteError&) {
        return {};
    }
}

// Looks up by ticket and, unlike RoomsIdentity, does not call Touch. An empty ticket is treated as
// an unknown session without being hashed.
std::string BackendService::PlayerOfSession(const std::string& ticket) {
    std::lock_guard lock(mutex);
    try {
        auto it = ticket.empty() ? impl->sessions.end() : impl->FindSession(Sha256(ticket));
        return it == impl->sessions.end() || impl->Expired(it->second, impl->Now()) ? std::string() : it->second.playFabId;
    } catch (const SqliteError&) {
        return {};
    }
}

// A database error also gives 0, so 0 does not prove that there are no players.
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
