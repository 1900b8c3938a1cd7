#include "game/backend/PlayerDataWriteQueue.h"

#include <algorithm>

namespace game {

namespace bk = platform::backend;

namespace {

void RunAll(const std::vector<PlayerDataWriteQueue::Action>& list) {
    for (const auto& a : list)
        if (a) a();
}

void RunAll(const std::vector<OnFail>& list, const std::string& reason) {
    for (const auto& f : list) Fail(f, reason);
}

// 128 bits from the system's random source: two runs of the game never share a request id.
std::string NewRequestId() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = source();
        for (int k = 0; k < 8; ++k, v >>= 4) id += kHex[v & 15];
    }
    return id;
}

}  // namespace

PlayerDataWriteQueue::PlayerDataWriteQueue(Hooks h) : hooks(std::move(h)) {}

void PlayerDataWriteQueue::Set(bk::TextMap data, Action onComplete, OnFail onFail) {
    Write w;
    w.data = std::move(data);
    w.onComplete.push_back(std::move(onComplete));
    w.onFail.push_back(std::move(onFail));
    Queue(std::move(w));
}

void PlayerDataWriteQueue::SetWithCurrency(bk::TextMap data, std::vector<bk::CurrencyChange> changes,
                                           std::function<void(const CurrencyResults&)> onComplete, OnFail onFail) {
    if (changes.empty()) {
        Set(std::move(data), [onComplete] { if (onComplete) onComplete({}); }, std::move(onFail));
        return;
    }
    Write w;
    w.data = std::move(data);
    w.currency = std::move(changes);
    w.requestId = NewRequestId();
    w.onCurrency = std::move(onComplete);
    w.onFail.push_back(std::move(onFail));
    Queue(std::move(w));
}

void PlayerDataWriteQueue::Remove(const std::string& key, Action onComplete, OnFail onFail) {
    Write w;
    w.removals.push_back(key);
    w.onComplete.push_back(std::move(onComplete));
    w.onFail.push_back(std::move(onFail));
    w.logged = false;
    Queue(std::move(w));
}

std::vector<OnFail> PlayerDataWriteQueue::DropUnsent() {
    std::vector<OnFail> dropped;
    writes.erase(std::remove_if(writes.begin(), writes.end(),
                                [&](Write& w) {
                                    if (w.inFlight) return false;
                                    for (auto& f : w.onFail) dropped.push_back(std::move(f));
                                    return true;
                                }),
                 writes.end());
    return dropped;
}

bool PlayerDataWriteQueue::SharesKey(const Write& a, const Write& b) {
    auto touches = [](const Write& w, const std::string& key) {
        return w.data.count(key) || std::find(w.removals.begin(), w.removals.end(), key) != w.removals.end();
    };
    for (const auto& [k, v] : a.data)
        if (touches(b, k)) return true;
    for (const auto& k : a.removals)
        if (touches(b, k)) return true;
    return false;
}

void PlayerDataWriteQueue::Queue(Write w) {
    bool singleKey = w.data.size() == 1 && w.removals.empty() && w.currency.empty();
    // A record is written whole, so of several waiting writes of one key only the latest state
    // needs to go: a single-key write merges into the last waiting write of exactly that key.
    if (singleKey) {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
            if (!SharesKey(*it, w)) continue;
            if (!it->inFlight && it->removals.empty() && it->currency.empty() && it->data.size() == 1) {
                it->data = std::move(w.data);
                it->retrying = false;
                it->failures = 0;
                for (auto& a : w.onComplete) it->onComplete.push_back(std::move(a));
                for (auto& a : w.onFail) it->onFail.push_back(std::move(a));
                Pump();
                return;
            }
            break;
        }
    }
    // A failed write waiting to be sent again is overtaken by a newer write of all its keys.
    writes.erase(std::remove_if(writes.begin(), writes.end(),
                                [&](const Write& old) {
                                    // A charge is never overtaken: its balance change is not in the newer write.
                                    if (!old.retrying || !old.removals.empty() || !old.currency.empty()) return false;
                                    return std::all_of(old.data.begin(), old.data.end(),
                                                       [&](const auto& kv) { return w.data.count(kv.first) > 0; });
                                }),
                 writes.end());
    w.id = nextId++;
    writes.push_back(std::move(w));
    Pump();
}

void PlayerDataWriteQueue::Pump() {
    for (size_t i = 0; i < writes.size(); ++i) {
        Write& w = writes[i];
        if (w.inFlight || w.retrying) continue;
        bool blocked = false;
        for (size_t j = 0; j < i && !blocked; ++j) blocked = SharesKey(writes[j], w);
        if (blocked) continue;
        w.inFlight = true;
        uint64_t id = w.id;
        uint64_t send = ++w.sends;
        if (!w.currency.empty()) {
            hooks.sendWithCurrency(w.data, w.currency, w.requestId, [this, id, send](const bk::Result<CurrencyResults>& r) {
                if (!r) {
                    Answered(id, send, r.Err());
                    return;
                }
                auto at = std::find_if(writes.begin(), writes.end(), [&](const Write& x) { return x.id == id; });
                if (at != writes.end() && at->sends == send) at->results = r.Value();
                Answered(id, send, bk::Empty{});
            });
        } else {
            hooks.send(w.data, w.removals, [this, id, send](const bk::Result<bk::Empty>& r) { Answered(id, send, r); });
        }
        // A request that never answers must not hold back the later writes of its keys.
        hooks.after(hooks.timing().timeout, [this, id, send] {
            Answered(id, send, bk::MakeError(bk::ErrorCode::ServiceUnavailable, "no answer from the service"));
        });
    }
}

void PlayerDataWriteQueue::Answered(uint64_t id, uint64_t send, const bk::Result<bk::Empty>& r) {
    auto it = std::find_if(writes.begin(), writes.end(), [&](const Write& w) { return w.id == id; });
    if (it == writes.end() || !it->inFlight || it->sends != send) return;
    auto& log = hooks.log();
    auto onComplete = std::move(it->onComplete);
    auto onFail = std::move(it->onFail);
    auto onCurrency = std::move(it->onCurrency);
    const CurrencyResults results = std::move(it->results);
    const bool charges = !it->currency.empty();
    it->onComplete.clear();
    it->onFail.clear();
    bool logged = it->logged;
    if (r) {
        writes.erase(it);
        if (onCurrency) onCurrency(results);
        RunAll(onComplete);
        if (logged) log.Info("PlayFab: Successfully updated Player Data");
        Pump();
        return;
    }
    // Send the record again later, unless a newer write of the same keys already waits (it
    // carries a newer state), the session is gone or the service refused the request itself.
    bool overtaken = false;
    for (const auto& other : writes)
        if (other.id != id && SharesKey(other, *it)) overtaken = true;
    const Timing timing = hooks.timing();
    auto code = r.Err().code;
    const bool refused = code == bk::ErrorCode::NotSignedIn || code == bk::ErrorCode::InvalidRequest ||
                         code == bk::ErrorCode::ValueTooLarge || code == bk::ErrorCode::AccessDenied ||
                         code == bk::ErrorCode::NotFound;
    bool retry = false;
    bool resend = false;
    if (charges) {
        // A charge that surely never left waits the service out. One whose answer was lost may
        // have landed: only its resend under the same request id tells, a few times at most.
        resend = !refused && !r.Err().notSent && it->unanswered + 1 < kCombinedSends &&
                 (code == bk::ErrorCode::ServiceUnavailable || code == bk::ErrorCode::DatabaseError);
        retry = resend || (!refused && r.Err().notSent);
        if (resend) it->unanswered += 1;
    } else {
        // An unreachable service is waited out however long it takes: the write is the player's
        // progress.
        const bool unreachable = code == bk::ErrorCode::ServiceUnavailable;
        retry = !refused && !overtaken && (unreachable || it->failures + 1 < timing.retryLimit);
    }
    if (retry && charges) {
        // The charge is still to come: its callers hear of it when it lands, not now, or the
        // balance they undo would differ from the one it leaves.
        it->onComplete = std::move(onComplete);
        it->onFail = std::move(onFail);
        it->onCurrency = std::move(onCurrency);
        onFail.clear();
    }
    if (retry) {
        it->failures += 1;
        it->inFlight = false;
        it->retrying = true;
        float delay = timing.retryDelay;
        for (int k = 1; k < it->failures; ++k) delay = std::min(delay * 2, timing.retryMaxDelay);
        std::string account = hooks.account();
        hooks.after(delay, [this, id, account] {
            auto at = std::find_if(writes.begin(), writes.end(), [&](const Write& x) { return x.id == id; });
            if (at == writes.end() || !at->retrying) return;
            if (account != hooks.account() || !hooks.signedIn()) {
                auto waiting = std::move(at->onFail);
                writes.erase(at);
                RunAll(waiting, "signed out before the write could be sent again");
                return;
            }
            hooks.log().Warning("PlayFab: Sending Player Data again");
            at->retrying = false;
            Pump();
        });
    } else {
        writes.erase(it);
    }
    if (resend) {
        log.Warning("PlayFab: no answer to a write with currency; sending it again: " + r.Err().Report());
        return;
    }
    RunAll(onFail, r.Err().Report());
    if (logged) log.Error("PlayFab: Got error setting Player Data");
    log.Error(r.Err().Report());
    Pump();
}

}  // namespace game
