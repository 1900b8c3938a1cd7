#pragma once
// A world's client of the game-backend service (`World::Service<BackendClient>()`). It keeps the
// session of the player signed in on this world and answers every call later, through the world's
// main-thread queue, with a result or an error; never inside the call. Tests shape the "network"
// here: latency, no network, and failing, dropping or delaying chosen calls.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendService.h"

namespace engine {
class World;
}
namespace platform::net {
class RemoteBackend;
struct RemoteBackendSettings;
}  // namespace platform::net

namespace platform::backend {

template <class T>
using Reply = std::function<void(const Result<T>&)>;

// What happens to one call.
struct Fault {
    enum class Kind {
        Fail,       // the request never reaches the service; the reply is `error`
        Drop,       // the request is lost: no effect, no reply
        DropReply,  // the service runs it, the reply is lost
        Delay,      // the reply comes `delaySeconds` later than usual
    };
    Kind kind = Kind::Fail;
    Error error{ErrorCode::ServiceUnavailable, "the request failed"};
    double delaySeconds = 0;

    static Fault Failing(ErrorCode code, std::string message) { return Fault{Kind::Fail, {code, std::move(message)}, 0}; }
    static Fault Dropping() { return Fault{Kind::Drop, {}, 0}; }
    static Fault DroppingReply() { return Fault{Kind::DropReply, {}, 0}; }
    static Fault Delaying(double seconds) { return Fault{Kind::Delay, {}, seconds}; }
};

class BackendClient {
public:
    explicit BackendClient(engine::World& world);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // The service this world talks to; `titleId` empty: the service's own title.
    void Connect(std::shared_ptr<BackendService> service, std::string titleId = "");
    // The service on a server instead (`vexmora --server`): the same calls over the network.
    // `titleId` empty: the settings' title.
    void ConnectToServer(const net::RemoteBackendSettings& settings, std::string titleId = "");
    bool IsConnected() const { return service != nullptr || remote != nullptr; }
    bool UsesServer() const { return remote != nullptr; }
    const std::string& TitleId() const { return titleId; }

    // The session: set when a sign-in reply arrives.
    bool IsClientLoggedIn() const { return !sessionTicket.empty(); }
    const std::string& PlayFabId() const { return playFabId; }
    // The session's ticket: what binds this world's rooms connection to its account at a server.
    const std::string& SessionTicket() const { return sessionTicket; }
    void ForgetSession();

    // Network stand-ins.
    void SetOffline(bool offline) { this->offline = offline; }
    bool Offline() const { return offline; }
    void SetLatency(double seconds) { latency = seconds; }
    // Seconds after which a request with no reply yet (lost on the way or on the way back)
    // answers ServiceUnavailable; a reply arriving later is dropped. 0: wait for ever.
    void SetRequestTimeout(double seconds) { requestTimeout = seconds; }
    double RequestTimeout() const { return requestTimeout; }
    // The next `times` calls of `operation` (an operation name below; empty: any) meet `fault`.
    void AddFault(std::string operation, Fault fault, int times = 1);
    void ClearFaults() { faults.clear(); }
    // Every operation requested so far, in order (faulty and offline ones included).
    const std::vector<std::string>& Requests() const { return requests; }
    int CountRequests(const std::string& operation) const;

    void LoginWithCustomID(const std::string& customId, bool createAccount, Reply<SignInResult> reply);
    void LoginWithFacebook(const std::string& accessToken, bool createAccount, Reply<SignInResult> reply);
    void LoginWithGoogle(const std::string& serverAuthCode, bool createAccount, Reply<SignInResult> reply);
    void LinkFacebookAccount(const std::string& accessToken, bool forceLink, Reply<Empty> reply);
    void LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, Reply<Empty> reply);
    void LinkCustomID(const std::string& customId, bool forceLink, Reply<Empty> reply);
    void GetPlayerProfile(const std::string& playFabId, Reply<PlayerProfile> reply);
    void GetUserAccountInfo(Reply<AccountInfo> reply);
    void UpdateUserTitleDisplayName(const std::string& displayName, Reply<std::string> reply);
    void GetPlayersInSegment(const std::string& segmentId, Reply<std::vector<PlayerProfile>> reply);

    void GetTitleData(const std::vector<std::string>& keys, Reply<TextMap> reply);
    void SetTitleData(const std::string& key, const std::string& value, Reply<Empty> reply);
    void GetUserData(const std::string& playFabId, const std::vector<std::string>& keys, Reply<DataMap> reply);
    void UpdateUserData(const TextMap& data, const std::vector<std::string>& keysToRemove, Reply<Empty> reply);

    void AddUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply);
    void SubtractUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply);
    void UpdateUserDataAndCurrency(const TextMap& data, const std::vector<CurrencyChange>& changes,
                                   const std::string& requestId, Reply<std::vector<CurrencyResult>> reply);
    void GetUserInventory(Reply<Inventory> reply);
    void GetCatalogItems(const std::string& catalogVersion, Reply<std::vector<CatalogItem>> reply);
    void PurchaseItem(const std::string& catalogVersion, const std::string& itemId, int price,
                      const std::string& currency, Reply<PurchaseResult> reply);

    void RedeemStoreReceipt(const std::string& catalogVersion, const std::string& receipt,
                            Reply<ReceiptRedemption> reply);

    void UpdatePlayerStatistics(const std::vector<StatisticUpdate>& updates, Reply<Empty> reply);
    void GetPlayerStatistics(Reply<std::vector<StatisticValue>> reply);
    void GetLeaderboard(const std::string& statisticName, int startPosition, int maxResults,
                        Reply<std::vector<LeaderboardEntry>> reply);
    void GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResults,
                                    Reply<std::vector<LeaderboardEntry>> reply);

    void UpdateUserPublisherData(const TextMap& data, Reply<Empty> reply);
    void GetUserPublisherData(const std::string& playFabId, Reply<TextMap> reply);

    void GetTime(Reply<TimePoint> reply);

private:
    struct Rule {
        std::string operation;
        Fault fault;
        int remaining;
    };
    // Sends one request: `run` calls the service; `onReply` updates this client when the reply
    // arrives, before the caller hears of it.
    // `run` is called with the embedded service, or with the server's connection on its worker.
    template <class T, class Run>
    void Send(const char* operation, bool needsSession, Run run, Reply<T> reply,
              std::function<void(const Result<T>&)> onReply = {});
    // The part of Send that does not depend on the operation, compiled once: `fail` answers with
    // an error; `runHere` and `runThere` call the service (or the server, on its worker) and
    // return the delivery of the answer.
    struct Call {
        std::function<void(Error)> fail;
        std::function<std::function<void()>(BackendService&)> runHere;
        std::function<std::function<void()>(net::RemoteBackend&)> runThere;
    };
    void Dispatch(const char* operation, bool needsSession, Call call);
    void Deliver(double delay, std::function<void()> fn);
    std::optional<Fault> TakeFault(const std::string& operation);
    void SignedIn(const Result<SignInResult>& r);

    engine::World& world;
    std::shared_ptr<BackendService> service;
    std::unique_ptr<net::RemoteBackend> remote;
    std::string titleId;
    std::string sessionTicket;
    std::string playFabId;
    bool offline = false;
    double latency = 0;
    double requestTimeout = 60;
    std::deque<Rule> faults;
    std::vector<std::string> requests;
};

}  // namespace platform::backend
