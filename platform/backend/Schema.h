#pragma once
// The backend database schema as an ordered list of migrations. Migration i (from 1) brings a
// database from schema version i-1 to i; the version is kept in PRAGMA user_version. Never edit
// a released migration: append a new one.
#include <array>

namespace platform::backend {

inline constexpr std::array<const char*, 3> kMigrations = {
    // 1: accounts, title data, player and publisher data, currencies, catalogues, inventory,
    //    statistics. Times are milliseconds since the epoch (UTC).
    R"sql(
CREATE TABLE players(
  id INTEGER PRIMARY KEY,
  play_fab_id TEXT NOT NULL UNIQUE,
  display_name TEXT UNIQUE,
  created_at INTEGER NOT NULL,
  last_login_at INTEGER NOT NULL);
CREATE TABLE identities(
  kind TEXT NOT NULL,
  external_id TEXT NOT NULL,
  player INTEGER NOT NULL REFERENCES players(id),
  linked_at INTEGER NOT NULL,
  PRIMARY KEY(kind, external_id),
  UNIQUE(player, kind)) WITHOUT ROWID;
CREATE TABLE title_data(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE content_sources(
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY(kind, key));
CREATE TABLE player_data(
  player INTEGER NOT NULL REFERENCES players(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE(player, key));
CREATE TABLE publisher_data(
  player INTEGER NOT NULL REFERENCES players(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE(player, key));
CREATE TABLE currencies(
  player INTEGER NOT NULL REFERENCES players(id),
  code TEXT NOT NULL,
  balance INTEGER NOT NULL CHECK(balance >= 0),
  PRIMARY KEY(player, code)) WITHOUT ROWID;
CREATE TABLE catalog_items(
  catalog TEXT NOT NULL,
  item_id TEXT NOT NULL,
  display_name TEXT NOT NULL,
  prices TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY(catalog, item_id)) WITHOUT ROWID;
CREATE TABLE inventory(
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL REFERENCES players(id),
  catalog TEXT NOT NULL,
  item_id TEXT NOT NULL,
  display_name TEXT NOT NULL,
  unit_price INTEGER NOT NULL,
  unit_currency TEXT NOT NULL,
  purchased_at INTEGER NOT NULL);
CREATE INDEX inventory_by_player ON inventory(player);
CREATE TABLE statistics(
  player INTEGER NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  reached_seq INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY(player, name)) WITHOUT ROWID;
)sql",
    // 2: currency bundled with catalogue items bought for real money, and the store receipts
    //    redeemed, so none is credited twice (the transaction id is the store's, unique).
    R"sql(
ALTER TABLE catalog_items ADD COLUMN bundle TEXT NOT NULL DEFAULT '{}';
CREATE TABLE store_receipts(
  transaction_id TEXT PRIMARY KEY,
  player INTEGER NOT NULL REFERENCES players(id),
  product_id TEXT NOT NULL,
  inventory_item INTEGER NOT NULL REFERENCES inventory(id),
  redeemed_at INTEGER NOT NULL) WITHOUT ROWID;
)sql",
    // 3: sessions, by the SHA-256 of their ticket (hex), so a restarted server, or another
    //    server on the same store, knows every signed-in player. The ticket itself is never kept.
    R"sql(
CREATE TABLE sessions(
  ticket_hash TEXT PRIMARY KEY,
  rooms_key TEXT NOT NULL UNIQUE,
  player INTEGER NOT NULL REFERENCES players(id),
  created_at INTEGER NOT NULL,
  last_used_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX sessions_by_use ON sessions(last_used_at);
)sql",
};

}  // namespace platform::backend
