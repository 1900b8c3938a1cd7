#pragma once
// A thin RAII layer over SQLite: one connection, cached prepared statements, bound parameters
// only, and a transaction guard that rolls back unless committed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::backend {

// Thrown by this layer only; the service turns it into an error result at its boundary.
struct SqliteError {
    int code;
    std::string message;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db(db), stmt(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as SQLite counts them.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& BindNull(int index);
    // Steps once: true while a row is available.
    bool Step();
    // Runs to completion (for writes).
    void Run();
    void Reset();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db;
    sqlite3_stmt* stmt;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) the file; throws SqliteError.
    void Open(const std::string& path);
    bool IsOpen() const { return db != nullptr; }
    void Close();

    // A statement from the cache, reset and with its bindings cleared.
    Statement& Prepare(const std::string& sql);
    // Runs SQL without parameters (schema and pragmas only).
    void Exec(const char* sql);
    int64_t LastInsertId() const;
    int Changes() const;

private:
    sqlite3* db = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> cache;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db;
    bool done = false;
};

}  // namespace platform::backend
