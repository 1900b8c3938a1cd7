#pragma once
// The one way a data controller loads its title table and its player record, and guards its
// saves. A table is required (a missing one fails the load) or optional (a missing one reads as
// an empty table, with a warning); a player record is read, or on "NoData" reset to the
// defaults. Every failure calls back once, with what failed and why; nothing calls back once the
// controller is destroyed.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"

namespace game {

enum class TableNeed {
    Required,  // a missing table fails the load
    Optional,  // until the operators publish it the game runs with an empty one
};

// Reads the text stored under a key: onText with it, or onError with the backend's error.
using TextRead = std::function<void(const std::string& key, std::function<void(const std::string&)> onText,
                                    std::function<void(const std::string&)> onError)>;

// How a title table loads. `owner` is the controller's name as its log lines show it.
struct TableLoad {
    TableLoad(std::string owner, std::string key, TableNeed need = TableNeed::Optional, bool logMissing = true)
        : owner(std::move(owner)), key(std::move(key)), need(need), logMissing(logMissing) {}

    std::string owner;
    std::string key;
    TableNeed need = TableNeed::Optional;
    // A required table: whether a missing one adds "<owner>: no <key>" to the gateway's own line.
    bool logMissing = true;
    // Lines that quote the key: "<owner>: title data "<key>" is malformed: ..." and
    // "... cannot be read: <error>" (a missing required table then always logs).
    bool quotedLines = false;
    // Where the text comes from; unset: the gateway's login-time cache.
    TextRead read;
};

// How a player record loads.
struct RecordLoad {
    RecordLoad(std::string owner, std::string key) : owner(std::move(owner)), key(std::move(key)) {}

    std::string owner;
    std::string key;
    // Where the text comes from; unset: the gateway's login-time cache.
    TextRead read;
    // A value that does not read keeps its default (a list entry is dropped) with a warning, so
    // one damaged value does not cost the rest of the record (ReadReadableRecord).
    bool keepReadable = false;
};

// What follows a player record that was read or reset: it must end in onComplete or onFail.
template <class C>
using RecordThen = std::function<void(C&, std::function<void()> onComplete, OnFail onFail)>;

namespace records {

// The untyped loads the templates below wrap. `store` reads the text into the owner and throws
// when it is malformed; `clear` / `reset` put the owner's defaults in place.
void LoadTable(engine::Component& owner, const TableLoad& how, std::function<void(const std::string&)> store,
               std::function<void()> clear, std::function<void()> onComplete, OnFail onFail);
void LoadRecord(engine::Component& owner, const RecordLoad& how, std::function<void(const std::string&)> store,
                std::function<void()> reset,
                std::function<void()> afterRead, std::function<void()> afterReset, OnFail onFail);

template <class C>
void MarkRead(C& c) {
    // Controllers that guard their saves keep whether the stored record was read.
    if constexpr (requires { c.dataRead = true; }) c.dataRead = true;
}

}  // namespace records

// Reads the title table `how.key` into `table`; `parse` (by default the record's JSON form) may
// check more and throw on what it refuses.
template <class C, class Table>
void LoadTitleTable(C& c, Table C::*table, const TableLoad& how, std::function<void()> onComplete, OnFail onFail,
                    std::type_identity_t<std::function<Table(const std::string&)>> parse = nullptr) {
    C* me = &c;
    records::LoadTable(
        c, how,
        [me, table, parse](const std::string& text) { me->*table = parse ? parse(text) : ReadRecord<Table>(text); },
        [me, table] { me->*table = Table{}; }, std::move(onComplete), std::move(onFail));
}

// Reads the player record `how.key` into `record` and marks it read (so saves may replace it).
// `afterRead` runs on a stored record, `afterReset` on a new player's defaults; either may save.
template <class C, class Record>
void LoadPlayerRecord(C& c, Record C::*record, const RecordLoad& how, std::function<void()> onComplete, OnFail onFail,
                      std::type_identity_t<RecordThen<C>> afterRead, std::type_identity_t<RecordThen<C>> afterReset,
                      std::type_identity_t<std::function<Record(const std::string&)>> parse = nullptr) {
    C* me = &c;
    auto then = [me, onComplete, onFail](const RecordThen<C>& next) -> std::function<void()> {
        if (!next) return onComplete;
        return [me, next, onComplete, onFail] { next(*me, onComplete, onFail); };
    };
    records::LoadRecord(
        c, how,
        [me, record, parse, keep = how.keepReadable](const std::string& text) {
            me->*record = parse ? parse(text) : keep ? ReadReadableRecord<Record>(text) : ReadRecord<Record>(text);
            records::MarkRead(*me);
        },
        [me, record] {
            me->*record = Record{};
            records::MarkRead(*me);
        },
        then(afterRead), then(afterReset), onFail);
}

// A controller's whole load: its title table, then its player record, then `then` (building the
// runtime data) before onComplete.
template <class C>
void LoadTableThenRecord(C& c, void (C::*table)(std::function<void()>, OnFail),
                         void (C::*record)(std::function<void()>, OnFail), std::function<void()> onComplete,
                         OnFail onFail, std::type_identity_t<std::function<void(C&)>> then = nullptr) {
    engine::Ref<C> self(&c);
    (c.*table)(
        [self, record, then, onComplete, onFail] {
            auto* me = self.Get();
            if (!me) return;
            (me->*record)(
                [self, then, onComplete] {
                    if (auto* m = self.Get(); m && then) then(*m);
                    if (onComplete) onComplete();
                },
                onFail);
        },
        onFail);
}

// The guard of every player-record save: written before the stored record was read, it would
// replace what the player holds.
bool RecordReadForSave(bool dataRead, const std::string& owner, const std::string& key, const OnFail& onFail);

// The failure callback of a player-record write: the reason names the key, then the backend's.
OnFail SaveFailed(const std::string& key, OnFail onFail);

}  // namespace game
