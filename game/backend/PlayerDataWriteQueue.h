#pragma once
// The player-data writes of one gateway, in the order asked. A write waits while an earlier one
// touching the same keys is unanswered, and writes of one key that are still waiting merge into
// the latest, since a record is written whole. Failed writes are sent again later while no newer
// write of their keys has been asked for. Knows nothing of the world: the owner hands it the send,
// the timer, the account and the log.
#include <cstddef>
#include <cstdint>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/foundation/OnFail.h"
#include "platform/backend/BackendTypes.h"

namespace game {

class PlayerDataWriteQueue {
public:
    using Action = std::function<void()>;
    using Reply = std::function<void(const platform::backend::Result<platform::backend::Empty>&)>;
    using CurrencyResults = std::vector<platform::backend::CurrencyResult>;
    using CurrencyReply = std::function<void(const platform::backend::Result<CurrencyResults>&)>;

    struct Timing {
        float retryDelay = 2;      // seconds before the first resend, doubling each time
        float retryMaxDelay = 60;  // cap of that delay
        int retryLimit = 6;        // sends of one write at most
        float timeout = 30;        // real seconds after which an unanswered write counts as failed
    };

    struct Hooks {
        // Sends one write; `reply` takes its answer (a reply after the timeout is ignored).
        std::function<void(const platform::backend::TextMap& data, const std::vector<std::string>& removals,
                           Reply reply)>
            send;
        // Sends records and balance changes as one request that lands whole or not at all; a
        // resend carries the same request id, so the backend applies it once.
        std::function<void(const platform::backend::TextMap& data,
                           const std::vector<platform::backend::CurrencyChange>& changes, const std::string& requestId,
                           CurrencyReply reply)>
            sendWithCurrency;
        // Runs `fn` after this many real seconds, or never once the owner is gone.
        std::function<void(float seconds, Action fn)> after;
        std::function<Timing()> timing;
        // The account writes go to, and whether it is signed in: a resend waits for the same one.
        std::function<std::string()> account;
        std::function<bool()> signedIn;
        std::function<engine::Log&()> log;
    };

    explicit PlayerDataWriteQueue(Hooks hooks);
    PlayerDataWriteQueue(const PlayerDataWriteQueue&) = delete;
    PlayerDataWriteQueue& operator=(const PlayerDataWriteQueue&) = delete;

    // Writes whole records; each callback runs once, when the write lands or is given up (with
    // the service's error report).
    void Set(platform::backend::TextMap data, Action onComplete, OnFail onFail);
    // Writes whole records and changes balances in one request: both land or neither. Ordered
    // with the other writes of its keys, it is never merged into another write. One that surely
    // never left is kept until the service is back; an answer that does not come (the charge may
    // have been made) sends it again under its request id, at most `kCombinedSends` times; its
    // callbacks run once, with the final outcome.
    void SetWithCurrency(platform::backend::TextMap data, std::vector<platform::backend::CurrencyChange> changes,
                         std::function<void(const CurrencyResults&)> onComplete, OnFail onFail);
    // Removes one record; logs only its errors.
    void Remove(const std::string& key, Action onComplete, OnFail onFail);

    static constexpr int kCombinedSends = 3;

    // Writes not yet confirmed (waiting, in flight or to be resent).
    size_t Size() const { return writes.size(); }
    // Drops every write not in flight and hands back their failure callbacks.
    std::vector<OnFail> DropUnsent();

private:
    struct Write {
        uint64_t id = 0;
        platform::backend::TextMap data;
        std::vector<std::string> removals;
        std::vector<platform::backend::CurrencyChange> currency;
        std::string requestId;  // of a combined write: random, the same for each of its sends
        std::function<void(const CurrencyResults&)> onCurrency;
        CurrencyResults results;
        std::vector<Action> onComplete;
        std::vector<OnFail> onFail;
        bool inFlight = false;
        bool retrying = false;
        int failures = 0;
        int unanswered = 0;  // sends of a combined write whose answer was lost
        uint64_t sends = 0;
        bool logged = true;  // the "Player Data" log lines (removals log only errors)
    };
    void Queue(Write w);
    void Pump();
    void Answered(uint64_t id, uint64_t send, const platform::backend::Result<platform::backend::Empty>& r);
    static bool SharesKey(const Write& a, const Write& b);

    Hooks hooks;
    std::vector<Write> writes;
    uint64_t nextId = 1;
};

}  // namespace game
