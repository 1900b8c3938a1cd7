/*
 * Wraps SQLite's C calls in objects that throw SqliteError when a checked call fails. SQL text
 * goes to Database::Prepare, which compiles it once and keeps the Statement in the cache; the
 * caller then binds values, steps and reads columns of the current row. The cache owns the
 * statements, so a reference from Prepare ends with Close or another Open. Transaction sends its
 * BEGIN, COMMIT and ROLLBACK through Exec on the same connection.
 */
#include "platform/backend/Sqlite.h"

#include <sqlite3.h>

namespace platform::backend {

namespace {

[[noreturn]] void Throw(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError{rc, msg};
}

}  // namespace

Statement::~Statement() { sqlite3_finalize(stmt); }

Statement& Statement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(stmt, index, value);
    if (rc != SQLITE_OK) Throw(db, rc);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's view may end
    // before Step.
    int rc = sqlite3_bind_text64(stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Throw(db, rc);
    return *this;
}

Statement& Statement::BindNull(int index) {
    int rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) Throw(db, rc);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The reset ends the failed run, so the cached statement does not stay active; its bindings
    // survive.
    sqlite3_reset(stmt);
    Throw(db, rc);
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt, column); }

std::string Statement::Text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt, column);
    // Asked for after the text, since fetching the text may convert the value and change its byte
    // count.
    int n = sqlite3_column_bytes(stmt, column);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(n)) : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

Database::~Database() { Close(); }

void Database::Open(const std::string& path) {
    Close();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        // A failed open can still hand back a handle. The message is copied first because closing
        // frees it.
        sqlite3_close(handle);
        throw SqliteError{rc, msg};
    }
    db = handle;
    // From here errors carry extended codes: a unique-key clash gives 2067, not the primary code
    // 19.
    sqlite3_extended_result_codes(db, 1);
}

void Database::Close() {
    // Statements must be finalized first: sqlite3_close refuses a connection that still has some.
    cache.clear();
    if (db) sqlite3_close(db);
    db = nullptr;
}

Statement& Database::Prepare(const std::string& sql) {
    auto it = cache.find(sql);
    if (it == cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Throw(db, rc);
        it = cache.emplace(sql, std::make_unique<Statement>(db, stmt)).first;
    }
    // Asking for the same text again rewinds the shared statement, so two loops must not step one
    // SQL text at once.
    it->second->Reset();
    return *it->second;
}

void Database::Exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw SqliteError{rc, msg};
    }
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db); }
int Database::Changes() const { return sqlite3_changes(db); }

Transaction::Transaction(Database& db) : db(db) { db.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done) {
        try {
            db.Exec("ROLLBACK");
        } catch (const SqliteError&) {
            // Nothing more can be done; SQLite already rolled back on most failures.
        }
    }
}

void Transaction::Commit() {
    db.Exec("COMMIT");
    // Reached only when COMMIT succeeded; after a throw the destructor still tries ROLLBACK.
    done = true;
}

}  // namespace platform::backend
