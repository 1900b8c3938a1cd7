#pragma once
// The loading every data controller does the same way: its title table (a missing one leaves an
// empty table, a malformed one fails) and its player record (read, or on "NoData" reset to the
// defaults). `owner` is the controller's name as its log lines show it.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "game/backend/PlayFabManager.h"
#include "game/economy/EconomyGateway.h"

namespace game {

// What follows a player record that was read or reset: it must end in onComplete or onFail.
template <class C>
using RecordThen = std::function<void(C&, std::function<void()> onComplete, std::function<void()> onFail)>;

template <class C, class Table>
void LoadTitleTable(C& c, Table C::*table, const char* owner, const char* key, std::function<void()> onComplete,
                    std::function<void()> onFail) {
    engine::Ref<C> self(&c);
    std::string name = owner, k = key;
    PlayFabManager::Instance()->GetTitleData(
        key,
        [self, table, name, k, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->*table = economy::ReadRecord<Table>(text);
            } catch (const std::exception& e) {
                engine::CurrentWorld().GetLog().Error(name + ": malformed " + k + ": " + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, table, name, k, onComplete](const std::string&) {
            // Until the operators publish this table the game runs with an empty one rather
            // than stopping the login.
            auto* me = self.Get();
            if (!me) return;
            engine::CurrentWorld().GetLog().Warning(name + ": no " + k + "; an empty table is used");
            me->*table = Table{};
            if (onComplete) onComplete();
        });
}

// Reads the player record into `record` and marks it read (so saves may replace it). `afterRead`
// runs on a stored record, `afterReset` on a new player's defaults; either may save.
template <class C, class Record>
void LoadPlayerRecord(C& c, Record C::*record, const char* owner, const char* key, std::function<void()> onComplete,
                      std::function<void()> onFail, std::type_identity_t<RecordThen<C>> afterRead,
                      std::type_identity_t<RecordThen<C>> afterReset) {
    engine::Ref<C> self(&c);
    std::string name = owner, k = key;
    PlayFabManager::Instance()->GetPlayerData(
        key,
        [self, record, name, k, onComplete, onFail, afterRead](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->*record = economy::ReadRecord<Record>(text);
                me->dataRead = true;
            } catch (const std::exception& e) {
                engine::CurrentWorld().GetLog().Error(name + ": malformed " + k + ": " + e.what());
                if (onFail) onFail();
                return;
            }
            if (afterRead) {
                afterRead(*me, onComplete, onFail);
            } else if (onComplete) {
                onComplete();
            }
        },
        [self, record, onComplete, onFail, afterReset](const std::string& error) {
            auto* me = self.Get();
            if (!me) return;
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            me->*record = Record{};
            me->dataRead = true;
            if (afterReset) {
                afterReset(*me, onComplete, onFail);
            } else if (onComplete) {
                onComplete();
            }
        });
}

// The guard of every player-record save: written before the stored record was read, it would
// replace what the player holds.
inline bool RecordReadForSave(bool dataRead, const std::string& owner, const std::function<void()>& onFail) {
    if (dataRead) return true;
    engine::CurrentWorld().GetLog().Error(owner + ": the player record is not loaded yet; nothing saved");
    if (onFail) onFail();
    return false;
}

}  // namespace game
