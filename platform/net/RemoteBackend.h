#pragma once
// The game-backend service on a server, spoken to over HTTP (see BackendWire.h). Its calls have
// the shapes of BackendService's session calls and block until the server answers, so
// BackendClient runs them on this object's worker thread, one at a time in the order sent, and
// answers through its world's queue as it does for the embedded service.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/BackendTypes.h"

namespace platform::net {

struct RemoteBackendSettings {
    std::string host = "127.0.0.1";
    int port = 0;
    bool tls = false;
    std::string caFile;  // TLS: the certificate authority to trust (empty: the system's)
    std::string titleId = "VEXMORA";
    double connectTimeoutSeconds = 5;
    double readTimeoutSeconds = 30;
};

class RemoteBackend {
public:
    explicit RemoteBackend(RemoteBackendSettings settings);
    ~RemoteBackend();  // drops the jobs not yet started and waits for the one running
    RemoteBackend(const RemoteBackend&) = delete;
    RemoteBackend& operator=(const RemoteBackend&) = delete;

    const RemoteBackendSettings& Settings() const { return settings; }
    void Submit(std::function<void()> job);
    // Runs `fn` unless this connection is closing; a worker delivers its answers this way, so
    // none reaches a world that is shutting its client down.
    template <class F>
    void WhileRunning(F&& fn) {
        std::lock_guard lock(mutex);
        if (!stopping) fn();
    }

    using Ticket = std::string;
    backend::Result<backend::SignInResult> LoginWithCustomID(const std::string& titleId, const std::string& customId,
                                                             bool createAccount);
    backend::Result<backend::SignInResult> LoginWithFacebook(const std::string& titleId,
                                                             const std::string& accessToken, bool createAccount);
    backend::Result<backend::SignInResult> LoginWithGoogle(const std::string& titleId,
                                                           const std::string& serverAuthCode, bool createAccount);
    backend::Result<backend::Empty> LinkFacebookAccount(const Ticket& t, const std::string& accessToken, bool forceLink);
    backend::Result<backend::Empty> LinkGoogleAccount(const Ticket& t, const std::string& serverAuthCode,
                                                      bool forceLink);
    backend::Result<backend::Empty> LinkCustomID(const Ticket& t, const std::string& customId, bool forceLink);
    backend::Result<backend::PlayerProfile> GetPlayerProfile(const Ticket& t, const std::string& playFabId);
    backend::Result<backend::AccountInfo> GetUserAccountInfo(const Ticket& t);
    backend::Result<std::string> UpdateUserTitleDisplayName(const Ticket& t, const std::string& displayName);
    backend::Result<std::vector<backend::PlayerProfile>> GetPlayersInSegment(const Ticket& t,
                                                                             const std::string& segmentId);
    backend::Result<backend::TextMap> GetTitleData(const Ticket& t, const std::vector<std::string>& keys);
    backend::Result<backend::Empty> SetTitleData(const Ticket& t, const std::string& key, const std::string& value);
    backend::Result<backend::DataMap> GetUserData(const Ticket& t, const std::string& playFabId,
                                                  const std::vector<std::string>& keys);
    backend::Result<backend::Empty> UpdateUserData(const Ticket& t, const backend::TextMap& data,
                                                   const std::vector<std::string>& keysToRemove);
    backend::Result<backend::CurrencyResult> AddUserVirtualCurrency(const Ticket& t, const std::string& code,
                                                                    int amount);
    backend::Result<backend::CurrencyResult> SubtractUserVirtualCurrency(const Ticket& t, const std::string& code,
                                                                         int amount);
    backend::Result<std::vector<backend::CurrencyResult>> UpdateUserDataAndCurrency(
        const Ticket& t, const backend::TextMap& data, const std::vector<backend::CurrencyChange>& changes,
        const std::string& requestId = "");
    backend::Result<backend::Inventory> GetUserInventory(const Ticket& t);
    backend::Result<std::vector<backend::CatalogItem>> GetCatalogItems(const Ticket& t,
                                                                       const std::string& catalogVersion);
    backend::Result<backend::PurchaseResult> PurchaseItem(const Ticket& t, const std::string& catalogVersion,
                                                          const std::string& itemId, int price,
                                                          const std::string& currency);
    backend::Result<backend::ReceiptRedemption> RedeemStoreReceipt(const Ticket& t, const std::string& catalogVersion,
                                                                   const std::string& receipt);
    backend::Result<backend::Empty> UpdatePlayerStatistics(const Ticket& t,
                                                           const std::vector<backend::StatisticUpdate>& updates);
    backend::Result<std::vector<backend::StatisticValue>> GetPlayerStatistics(const Ticket& t);
    backend::Result<std::vector<backend::LeaderboardEntry>> GetLeaderboard(const Ticket& t,
                                                                           const std::string& statisticName,
                                                                           int startPosition, int maxResults);
    backend::Result<std::vector<backend::LeaderboardEntry>> GetLeaderboardAroundPlayer(
        const Ticket& t, const std::string& statisticName, int maxResults);
    backend::Result<backend::Empty> UpdateUserPublisherData(const Ticket& t, const backend::TextMap& data);
    backend::Result<backend::TextMap> GetUserPublisherData(const Ticket& t, const std::string& playFabId);
    backend::Result<backend::TimePoint> GetTime(const Ticket& t);

    // One call by name with a JSON object text as its body: the server's reply text, or an error.
    // For tools and tests.
    backend::Result<std::string> Raw(const std::string& operation, const std::string& ticket, const std::string& body);

    struct Http;

private:
    template <class T>
    backend::Result<T> Call(const char* operation, const Ticket& ticket, const std::string& body);
    void Run();

    RemoteBackendSettings settings;
    std::unique_ptr<Http> http;  // used on the worker thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;
};

}  // namespace platform::net
