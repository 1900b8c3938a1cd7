/*
 * Turns each backend operation into one blocking HTTP POST and hands the reply back as a Result. A
 * typed method packs its arguments into a JSON body and goes through Call, which has Raw do the
 * exchange and then decodes the text; a lost connection or an unreadable reply comes back as an
 * error with ServiceUnavailable. Separately, Submit queues jobs that Run takes off on the worker
 * thread, and those jobs are where the typed methods are meant to be called. The mutex guards the
 * queue and the stopping flag, which ends the worker and turns away later jobs.
 */
#include "platform/net/RemoteBackend.h"

#include <httplib.h>

#include "platform/net/BackendWire.h"

namespace platform::net {

using namespace backend;

// Keeps the HTTP library out of the header, which only declares this type. The constructor and
// destructor must stay in this file, since the unique_ptr holding it needs the complete type
// there.
struct RemoteBackend::Http {
    std::unique_ptr<httplib::Client> client;
};

RemoteBackend::RemoteBackend(RemoteBackendSettings s) : settings(std::move(s)), http(std::make_unique<Http>()) {
    std::string url = (settings.tls ? "https://" : "http://") + settings.host + ":" + std::to_string(settings.port);
    http->client = std::make_unique<httplib::Client>(url);
    // Fractions of a second survive the conversion: 0.25 becomes 250000 microseconds, where a cast
    // to whole seconds would give 0.
    auto seconds = [](double s) { return std::chrono::microseconds(int64_t(s * 1e6)); };
    http->client->set_connection_timeout(seconds(settings.connectTimeoutSeconds));
    http->client->set_read_timeout(seconds(settings.readTimeoutSeconds));
    http->client->set_write_timeout(seconds(settings.readTimeoutSeconds));
    // Jobs run one after another, so successive calls can reuse one open connection instead of
    // connecting, and with TLS shaking hands, each time.
    http->client->set_keep_alive(true);
    http->client->set_tcp_nodelay(true);
    if (settings.tls) {
        http->client->enable_server_certificate_verification(true);
        if (!settings.caFile.empty()) http->client->set_ca_cert_path(settings.caFile.c_str());
    }
    // Started last: Run may pick up a job at once, and that job needs a fully configured client.
    worker = std::thread([this] { Run(); });
}

// The order matters. The flag goes up first so that no further job starts, then the request in
// progress is broken off, then the thread is joined; joining without the stop could wait out the
// read timeout, 30 seconds by default.
RemoteBackend::~RemoteBackend() {
    {
        // Setting the flag under the lock keeps the worker from testing its wait condition just
        // before the change and then sleeping through the notification. It also waits for a
        // WhileRunning callback that is still being executed.
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    http->client->stop();  // ends a request in progress at once
    worker.join();
}

// A job arriving after shutdown has begun is dropped without being run or reported. The mutex is
// not recursive and WhileRunning holds it during its callback, so Submit must not be called from
// inside such a callback.
void RemoteBackend::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void RemoteBackend::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            // The condition is tested before sleeping and after each wake, so jobs queued while
            // another was running are found without a new notification, and a spurious wake does
            // nothing.
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Tested before the queue is touched: once stopping is set the queue may be empty, and
            // front() on an empty deque is undefined.
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Runs without the lock, so other threads can queue work during a slow request and the job
        // itself may use Submit or WhileRunning. An exception leaving the job would end the
        // process, as nothing on this thread catches it.
        job();
    }
}

// Any HTTP answer counts as success here, whatever its status code: the body is returned as it
// came and Call judges it by its JSON. An error arises only when no response was obtained.
Result<std::string> RemoteBackend::Raw(const std::string& operation, const std::string& ticket,
                                       const std::string& body) {
    httplib::Headers headers;
    // The sign-in calls pass an empty ticket, and their requests then carry no session header at
    // all rather than a blank one.
    if (!ticket.empty()) headers.emplace(kSessionHeader, ticket);
    auto res = http->client->Post((std::string(kApiPrefix) + operation).c_str(), headers, body, "application/json");
    if (!res) {
        // notSent tells the caller whether the server can have acted on the request. A refused
        // connection sets it to true; a read timeout sets it to false, because the operation may
        // have been carried out with only its answer lost.
        Error e = MakeError(ErrorCode::ServiceUnavailable,
                            operation + ": no answer from the server (" + httplib::to_string(res.error()) + ")");
        // No connection: the request never left this machine.
        e.notSent = res.error() == httplib::Error::Connection || res.error() == httplib::Error::ConnectionTimeout;
        return e;
    }
    return res->body;
}

template <class T>
Result<T> RemoteBackend::Call(const char* operation, const Ticket& ticket, const std::string& body) {
    auto raw = Raw(operation, ticket, body);
    if (!raw) return raw.Err();
    // With exceptions turned off, text that isn't JSON, such as a proxy's HTML page, yields a
    // discarded value, which the next test turns into an error.
    Json j = Json::parse(raw.Value(), nullptr, false);
    if (j.is_discarded())
        return MakeError(ErrorCode::ServiceUnavailable, std::string(operation) + ": malformed answer from the server");
    // An "error" member becomes the server's own error, an "ok" member the value. A reply of {} to
    // GetTime holds neither, and ends as "GetTime: malformed answer from the server: a reply holds
    // neither 'ok' nor 'error'".
    try {
        return ReplyFromJson<T>(j);
    } catch (const WireError& e) {
        return MakeError(ErrorCode::ServiceUnavailable,
                         std::string(operation) + ": malformed answer from the server: " + e.what());
    }
}

namespace {
// An empty list becomes [], so the field is still sent.
Json Keys(const std::vector<std::string>& keys) { return Json(keys); }
}  // namespace

// The doubled braces in these bodies matter: a list of pairs that each start with a string becomes
// a JSON object, whereas Json{"titleId", titleId} would become a two-element array.
Result<SignInResult> RemoteBackend::LoginWithCustomID(const std::string& titleId, const std::string& customId,
                                                      bool createAccount) {
    return Call<SignInResult>(
        "LoginWithCustomID", "",
        Json{{"titleId", titleId}, {"customId", customId}, {"createAccount", createAccount}}.dump());
}
Result<SignInResult> RemoteBackend::LoginWithFacebook(const std::string& titleId, const std::string& accessToken,
                                                      bool createAccount) {
    return Call<SignInResult>(
        "LoginWithFacebook", "",
        Json{{"titleId", titleId}, {"accessToken", accessToken}, {"createAccount", createAccount}}.dump());
}
Result<SignInResult> RemoteBackend::LoginWithGoogle(const std::string& titleId, const std::string& serverAuthCode,
                                                    bool createAccount) {
    return Call<SignInResult>(
        "LoginWithGoogle", "",
        Json{{"titleId", titleId}, {"serverAuthCode", serverAuthCode}, {"createAccount", createAccount}}.dump());
}
Result<Empty> RemoteBackend::LinkFacebookAccount(const Ticket& t, const std::string& accessToken, bool forceLink) {
    return Call<Empty>("LinkFacebookAccount", t, Json{{"accessToken", accessToken}, {"forceLink", forceLink}}.dump());
}
Result<Empty> RemoteBackend::LinkGoogleAccount(const Ticket& t, const std::string& serverAuthCode, bool forceLink) {
    return Call<Empty>("LinkGoogleAccount", t,
                       Json{{"serverAuthCode", serverAuthCode}, {"forceLink", forceLink}}.dump());
}
Result<Empty> RemoteBackend::LinkCustomID(const Ticket& t, const std::string& customId, bool forceLink) {
    return Call<Empty>("LinkCustomID", t, Json{{"customId", customId}, {"forceLink", forceLink}}.dump());
}
Result<PlayerProfile> RemoteBackend::GetPlayerProfile(const Ticket& t, const std::string& playFabId) {
    return Call<PlayerProfile>("GetPlayerProfile", t, Json{{"playFabId", playFabId}}.dump());
}
// The body is an empty object, not empty text, to keep to the request form; only the ticket tells
// the server whose account is meant.
Result<AccountInfo> RemoteBackend::GetUserAccountInfo(const Ticket& t) {
    return Call<AccountInfo>("GetUserAccountInfo", t, "{}");
}
// dump() throws on text that isn't valid UTF-8, so strings passed to this and the other calls must
// be valid UTF-8.
Result<std::string> RemoteBackend::UpdateUserTitleDisplayName(const Ticket& t, const std::string& displayName) {
    return Call<std::string>("UpdateUserTitleDisplayName", t, Json{{"displayName", displayName}}.dump());
}
Result<std::vector<PlayerProfile>> RemoteBackend::GetPlayersInSegment(const Ticket& t, const std::string& segmentId) {
    return Call<std::vector<PlayerProfile>>("GetPlayersInSegment", t, Json{{"segmentId", segmentId}}.dump());
}
Result<TextMap> RemoteBackend::GetTitleData(const Ticket& t, const std::vector<std::string>& keys) {
    return Call<TextMap>("GetTitleData", t, Json{{"keys", Keys(keys)}}.dump());
}
Result<Empty> RemoteBackend::SetTitleData(const Ticket& t, const std::string& key, const std::string& value) {
    return Call<Empty>("SetTitleData", t, Json{{"key", key}, {"value", value}}.dump());
}
Result<DataMap> RemoteBackend::GetUserData(const Ticket& t, const std::string& playFabId,
                                           const std::vector<std::string>& keys) {
    return Call<DataMap>("GetUserData", t, Json{{"playFabId", playFabId}, {"keys", Keys(keys)}}.dump());
}
Result<Empty> RemoteBackend::UpdateUserData(const Ticket& t, const TextMap& data,
                                            const std::vector<std::string>& keysToRemove) {
    return Call<Empty>("UpdateUserData", t, Json{{"data", ToJson(data)}, {"keysToRemove", Keys(keysToRemove)}}.dump());
}
Result<CurrencyResult> RemoteBackend::AddUserVirtualCurrency(const Ticket& t, const std::string& code, int amount) {
    return Call<CurrencyResult>("AddUserVirtualCurrency", t, Json{{"code", code}, {"amount", amount}}.dump());
}
// Sends the same body as AddUserVirtualCurrency; the operation name alone gives the direction, and
// the amount goes out unchecked, sign included.
Result<CurrencyResult> RemoteBackend::SubtractUserVirtualCurrency(const Ticket& t, const std::string& code,
                                                                  int amount) {
    return Call<CurrencyResult>("SubtractUserVirtualCurrency", t, Json{{"code", code}, {"amount", amount}}.dump());
}
// Data and currency changes travel in a single request, so there is one reply for both.
Result<std::vector<CurrencyResult>> RemoteBackend::UpdateUserDataAndCurrency(const Ticket& t, const TextMap& data,
                                                                            const std::vector<CurrencyChange>& changes,
                                                                            const std::string& requestId) {
    Json body{{"data", ToJson(data)}, {"changes", ToJson(changes)}};
    // With no id the field is left out, so the server sees an absent member and not an empty
    // string.
    if (!requestId.empty()) body["requestId"] = requestId;
    return Call<std::vector<CurrencyResult>>("UpdateUserDataAndCurrency", t, body.dump());
}
Result<Inventory> RemoteBackend::GetUserInventory(const Ticket& t) { return Call<Inventory>("GetUserInventory", t, "{}"); }
Result<std::vector<CatalogItem>> RemoteBackend::GetCatalogItems(const Ticket& t, const std::string& catalogVersion) {
    return Call<std::vector<CatalogItem>>("GetCatalogItems", t, Json{{"catalogVersion", catalogVersion}}.dump());
}
Result<PurchaseResult> RemoteBackend::PurchaseItem(const Ticket& t, const std::string& catalogVersion,
                                                   const std::string& itemId, int price, const std::string& currency) {
    return Call<PurchaseResult>("PurchaseItem", t,
                                Json{{"catalogVersion", catalogVersion}, {"itemId", itemId}, {"price", price},
                                     {"currency", currency}}
                                    .dump());
}
Result<ReceiptRedemption> RemoteBackend::RedeemStoreReceipt(const Ticket& t, const std::string& catalogVersion,
                                                            const std::string& receipt) {
    return Call<ReceiptRedemption>("RedeemStoreReceipt", t,
                                   Json{{"catalogVersion", catalogVersion}, {"receipt", receipt}}.dump());
}
Result<Empty> RemoteBackend::UpdatePlayerStatistics(const Ticket& t, const std::vector<StatisticUpdate>& updates) {
    return Call<Empty>("UpdatePlayerStatistics", t, Json{{"updates", ToJson(updates)}}.dump());
}
Result<std::vector<StatisticValue>> RemoteBackend::GetPlayerStatistics(const Ticket& t) {
    return Call<std::vector<StatisticValue>>("GetPlayerStatistics", t, "{}");
}
Result<std::vector<LeaderboardEntry>> RemoteBackend::GetLeaderboard(const Ticket& t, const std::string& statisticName,
                                                                    int startPosition, int maxResults) {
    return Call<std::vector<LeaderboardEntry>>(
        "GetLeaderboard", t,
        Json{{"statisticName", statisticName}, {"startPosition", startPosition}, {"maxResults", maxResults}}.dump());
}
// Unlike GetLeaderboard it sends no start position; the ticket is all that identifies the player.
Result<std::vector<LeaderboardEntry>> RemoteBackend::GetLeaderboardAroundPlayer(const Ticket& t,
                                                                                const std::string& statisticName,
                                                                                int maxResults) {
    return Call<std::vector<LeaderboardEntry>>(
        "GetLeaderboardAroundPlayer", t, Json{{"statisticName", statisticName}, {"maxResults", maxResults}}.dump());
}
Result<Empty> RemoteBackend::UpdateUserPublisherData(const Ticket& t, const TextMap& data) {
    return Call<Empty>("UpdateUserPublisherData", t, Json{{"data", ToJson(data)}}.dump());
}
Result<TextMap> RemoteBackend::GetUserPublisherData(const Ticket& t, const std::string& playFabId) {
    return Call<TextMap>("GetUserPublisherData", t, Json{{"playFabId", playFabId}}.dump());
}
Result<TimePoint> RemoteBackend::GetTime(const Ticket& t) { return Call<TimePoint>("GetTime", t, "{}"); }

}  // namespace platform::net
