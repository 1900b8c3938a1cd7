/*
 * Turns a text read into either a filled owner or one reported failure. The caller supplies
 * functions that store the text or put defaults in place, and the loads here choose between them
 * from the read's outcome. Text comes from the reader set in the load description, or else from
 * the gateway. A separate guard and a failure wrapper serve the saves of the same records.
 */
#include "game/backend/RecordLoading.h"

#include <exception>
#include <functional>

#include "game/backend/PlayFabManager.h"

namespace game {

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }
std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// What a failed read of `key` says: the gateway's "NoData" is a missing key.
std::string Unread(const std::string& key, const std::string& error) {
    // The gateway's code is turned into words here, since this text reaches the caller's failure
    // callback.
    if (error == PlayFabManager::kNoData) return Quoted(key) + " is missing";
    return Quoted(key) + " cannot be read: " + error;
}

// Reads `text` through `store`; a refusal logs `line` with the parser's message and fails the
// load. The member keeps what it held before.
bool Store(const std::function<void(const std::string&)>& store, const std::string& text, const std::string& key,
           const std::string& line, const OnFail& onFail) {
    try {
        // The text before the first colon is the owner, so a line "Shop: malformed Items: " gives
        // the prefix "Shop: Items: ". The object lives to the end of the try block and so covers
        // the whole store call.
        WarningPrefix named(line.substr(0, line.find(':')) + ": " + key + ": ");
        store(text);
        return true;
    } catch (const std::exception& e) {
        L().Error(line + e.what());
        Fail(onFail, "malformed " + Quoted(key) + ": " + e.what());
        return false;
    }
}

}  // namespace

namespace records {

void LoadTable(engine::Component& owner, const TableLoad& how, std::function<void(const std::string&)> store,
               std::function<void()> clear, std::function<void()> onComplete, OnFail onFail) {
    engine::Ref<engine::Component> self(&owner);
    // The load description is captured by value, as the answer may come after the caller's own
    // copy is gone.
    auto onText = [self, how, store, onComplete, onFail](const std::string& text) {
        // The store and clear functions made by the header's templates hold a plain pointer to the
        // owner, so this test has to come before either is called.
        if (!self) return;
        const std::string line = how.quotedLines ? how.owner + ": title data " + Quoted(how.key) + " is malformed: "
                                                 : how.owner + ": malformed " + how.key + ": ";
        // Store has already called onFail when it returns false, so just one of the two callbacks
        // runs. Completion runs outside its try block, so an exception thrown there is not
        // reported as malformed text.
        if (Store(store, text, how.key, line, onFail) && onComplete) onComplete();
    };
    auto onError = [self, how, clear, onComplete, onFail](const std::string& error) {
        if (!self) return;
        // An optional table turns a read error into a normal completion with defaults. Malformed
        // text does not come this way: it still fails the load, optional or not.
        if (how.need == TableNeed::Optional) {
            L().Warning(how.owner + ": no " + how.key + "; an empty table is used");
            clear();
            if (onComplete) onComplete();
            return;
        }
        if (how.quotedLines)
            L().Error(how.owner + ": title data " + Quoted(how.key) + " cannot be read: " + error);
        else if (how.logMissing)
            L().Error(how.owner + ": no " + how.key);
        Fail(onFail, Unread(how.key, error));
    };
    if (how.read)
        how.read(how.key, std::move(onText), std::move(onError));
    else
        PlayFabManager::Instance()->GetTitleData(how.key, std::move(onText), std::move(onError));
}

void LoadRecord(engine::Component& owner, const RecordLoad& how, std::function<void(const std::string&)> store,
                std::function<void()> reset, std::function<void()> afterRead, std::function<void()> afterReset,
                OnFail onFail) {
    engine::Ref<engine::Component> self(&owner);
    auto onText = [self, how, store, afterRead, onFail](const std::string& text) {
        if (!self) return;
        // A malformed record stays where it is; the caller reports the failure.
        if (Store(store, text, how.key, how.owner + ": malformed " + how.key + ": ", onFail) && afterRead) afterRead();
    };
    auto onError = [self, how, reset, afterReset, onFail](const std::string& error) {
        if (!self) return;
        // Only a missing key may lead to the defaults. The reset also marks the record as read, so
        // resetting after another error would let the next save replace a stored record that was
        // never seen.
        if (error != PlayFabManager::kNoData) {
            Fail(onFail, Unread(how.key, error));
            return;
        }
        reset();
        if (afterReset) afterReset();
    };
    if (how.read)
        how.read(how.key, std::move(onText), std::move(onError));
    else
        PlayFabManager::Instance()->GetPlayerData(how.key, std::move(onText), std::move(onError));
}

}  // namespace records

// On false both the log and onFail have been served, so the caller only has to return without
// writing.
bool RecordReadForSave(bool dataRead, const std::string& owner, const std::string& key, const OnFail& onFail) {
    if (dataRead) return true;
    L().Error(owner + ": the player record is not loaded yet; nothing saved");
    Fail(onFail, Quoted(key) + " is not loaded yet; nothing saved");
    return false;
}

OnFail SaveFailed(const std::string& key, OnFail onFail) {
    // For the key Gold and the reason "timeout" the text is "Gold" in quotes, then " could not be
    // saved: timeout"; an empty reason leaves out the colon.
    return [key, onFail](const std::string& reason) {
        std::string text = Quoted(key) + " could not be saved";
        if (!reason.empty()) text += ": " + reason;
        Fail(onFail, text);
    };
}

}  // namespace game
