/*
 * Turns each backend operation into one request whose answer comes later through the world's
 * queue. The public methods wrap the service call in a lambda, Send ties it to the typed reply,
 * and Dispatch settles its fate: a planned fault, a local error, a run on the embedded service, or
 * a run on the server connection's worker. The embedded service and the server exclude each other,
 * and choosing either one forgets the session. Calls that need a session use the ticket held when
 * they are made, so a sign-in answer has to be delivered first.
 */
#include "platform/backend/BackendClient.h"

#include <algorithm>
#include <utility>

#include "engine/World.h"
#include "platform/net/RemoteBackend.h"

namespace platform::backend {

BackendClient::BackendClient(engine::World& world) : world(world) {}

// A null service is accepted: the client is then disconnected, and its title is empty unless one
// is passed.
void BackendClient::Connect(std::shared_ptr<BackendService> svc, std::string title) {
    remote.reset();
    service = std::move(svc);
    // Reads the member, not the parameter, because svc has been moved from by now.
    titleId = !title.empty() ? std::move(title) : service ? service->Settings().titleId : std::string();
    ForgetSession();
}

void BackendClient::ConnectToServer(const net::RemoteBackendSettings& settings, std::string title) {
    service.reset();
    remote = std::make_unique<net::RemoteBackend>(settings);
    titleId = !title.empty() ? std::move(title) : settings.titleId;
    ForgetSession();
}

// Defined here and not in the header because destroying the unique_ptr needs the full
// RemoteBackend type, which the header only declares.
BackendClient::~BackendClient() = default;

void BackendClient::ForgetSession() {
    sessionTicket.clear();
    playFabId.clear();
}

// A count of zero or less adds nothing, so a stored rule has at least one use left, which
// TakeFault relies on.
void BackendClient::AddFault(std::string operation, Fault fault, int times) {
    if (times > 0) faults.push_back(Rule{std::move(operation), std::move(fault), times});
}

int BackendClient::CountRequests(const std::string& operation) const {
    return int(std::count(requests.begin(), requests.end(), operation));
}

// The oldest matching rule wins, and an empty operation matches any call. With a rule for any call
// once, followed by one for GetTime twice, the first GetTime uses up the general rule and the next
// two use the specific one.
std::optional<Fault> BackendClient::TakeFault(const std::string& operation) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!it->operation.empty() && it->operation != operation) continue;
        // Copied before the erase below, which invalidates the iterator and destroys the rule.
        Fault f = it->fault;
        if (--it->remaining <= 0) faults.erase(it);
        return f;
    }
    return std::nullopt;
}

// Even without a delay the function is posted and not called, so a caller never gets its answer
// while still inside its own request.
void BackendClient::Deliver(double delay, std::function<void()> fn) {
    if (delay > 0) world.PostAfter(delay, std::move(fn));
    else world.Post(std::move(fn));
}

// Puts one request on its way. The name is recorded and a fault used up before anything else is
// decided, so offline calls also count and also consume rules.
void BackendClient::Dispatch(const char* operation, bool needsSession, Call call) {
    requests.emplace_back(operation);
    double delay = latency;
    auto fault = TakeFault(operation);
    if (fault && fault->kind == Fault::Kind::Delay) delay += fault->delaySeconds;
    // A lost call can only be answered by the timeout. With requestTimeout at 0 its caller hears
    // nothing.
    bool lost = fault && (fault->kind == Fault::Kind::Drop || fault->kind == Fault::Kind::DropReply);
    bool toServer = false;
    std::function<void()> give;  // the answer to deliver, when it is known now
    // A dropped request skips this block entirely: the service does not run and even an offline
    // error goes unreported.
    if (!(fault && fault->kind == Fault::Kind::Drop)) {
        std::optional<Error> error;
        // The first condition that holds decides. A planned failure is checked before the session,
        // so it is what a signed-out caller sees. The embedded service runs right here, inside the
        // call; with a latency of 2 its data changes now and only the answer arrives 2 seconds
        // later.
        if (offline) error = MakeError(ErrorCode::ServiceUnavailable, "no network");
        else if (!service && !remote) error = MakeError(ErrorCode::ServiceUnavailable, "not connected to a backend");
        else if (fault && fault->kind == Fault::Kind::Fail) error = fault->error;
        else if (needsSession && sessionTicket.empty()) error = MakeError(ErrorCode::NotSignedIn, "not signed in");
        else if (remote) toServer = true;
        else give = call.runHere(*service);
        // Without a network or a backend the request never left.
        if (error && (offline || (!service && !remote))) error->notSent = true;
        // call.fail is copied, not moved, because the timeout below may need it too.
        if (error) give = [fail = call.fail, e = std::move(*error)] { fail(e); };
    }
    // Whichever comes first, the reply or the timeout, is the one answer the caller gets.
    auto answered = std::make_shared<bool>(false);
    // Wraps a function so that it runs only if no other wrapper sharing the flag ran before. The
    // flag is touched only when a wrapper runs, which happens on the world's queue and not on the
    // worker, so a plain bool is enough.
    auto once = [answered](std::function<void()> fn) {
        return [answered, fn = std::move(fn)] {
            if (!std::exchange(*answered, true)) fn();
        };
    };
    // A server may never answer, so its calls always wait for the timeout too.
    if (requestTimeout > 0 && (lost || toServer || delay >= requestTimeout)) {
        // With a timeout of 60, an embedded call delayed by 5 needs no timer, while one delayed by
        // 70 fails at 60 and its late answer is ignored. For a server the delay starts only once
        // the worker has the reply, so it is added to the limit: a latency of 5 gives a timeout at
        // 65.
        Deliver(requestTimeout + (toServer ? delay : 0), once([fail = call.fail, op = std::string(operation)] {
                    fail(MakeError(ErrorCode::ServiceUnavailable, op + " timed out"));
                }));
    }
    if (toServer) {
        // The call blocks on the network: it runs on the connection's worker, and its answer comes
        // back through the world's queue like any other.
        auto* server = remote.get();
        // The job captures what it needs by value, plus the world by reference, and reads no
        // member of this client from the worker thread. That is why the choice between Post and
        // PostAfter is repeated here in place of a call to Deliver.
        server->Submit([server, runThere = std::move(call.runThere), once, lost, delay, &w = world] {
            auto fn = once(runThere(*server));
            // Only a dropped reply gets this far, since a dropped request never sets toServer. The
            // server has already carried out the call.
            if (lost) return;
            server->WhileRunning([&] {
                if (delay > 0) w.PostAfter(delay, std::move(fn));
                else w.Post(std::move(fn));
            });
        });
        return;
    }
    // Past this point give is set: either an error or the embedded service's result.
    if (lost) return;
    Deliver(delay, once(std::move(give)));
}

// Per operation only the typed ends: the answer to the caller and the two ways of running.
template <class T, class Run>
void BackendClient::Send(const char* operation, bool needsSession, Run run, Reply<T> reply,
                         std::function<void(const Result<T>&)> onReply) {
    // One shared callback serves the failure and both ways of running, so whichever path answers
    // also updates the client. A null reply is allowed, and a sign-in without one still stores its
    // session.
    auto answer = std::make_shared<std::function<void(const Result<T>&)>>(
        [reply = std::move(reply), onReply = std::move(onReply)](const Result<T>& r) {
            if (onReply) onReply(r);
            if (reply) reply(r);
        });
    Call call;
    call.fail = [answer](Error e) { (*answer)(Result<T>(std::move(e))); };
    // The service is called while the returned closure is being built, in the capture of r.
    // Running the closure later only hands over the stored result, so delivery does no backend
    // work.
    call.runHere = [answer, run](BackendService& s) -> std::function<void()> {
        return [answer, r = run(s)] { (*answer)(r); };
    };
    call.runThere = [answer, run](net::RemoteBackend& s) -> std::function<void()> {
        return [answer, r = run(s)] { (*answer)(r); };
    };
    Dispatch(operation, needsSession, std::move(call));
}

// A failed sign-in leaves an earlier session as it was.
void BackendClient::SignedIn(const Result<SignInResult>& r) {
    if (!r) return;
    sessionTicket = r.Value().sessionTicket;
    playFabId = r.Value().playFabId;
}

// The session and title are read when the request leaves, as a web client would.
// Arguments are copied: a call to a server runs after this function has returned.
#define VEX_SEND(T, op, needsSession, call) \
    Send<T>(op, needsSession, [=, ticket = sessionTicket](auto& s) -> Result<T> { return s.call; }, std::move(reply))

// Signing in needs no session and sends the title in place of a ticket. SignedIn runs through this
// when the answer is delivered, so the client must still exist then.
void BackendClient::LoginWithCustomID(const std::string& customId, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithCustomID", false,
        [=, title = titleId](auto& s) { return s.LoginWithCustomID(title, customId, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

void BackendClient::LoginWithFacebook(const std::string& accessToken, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithFacebook", false,
        [=, title = titleId](auto& s) { return s.LoginWithFacebook(title, accessToken, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

void BackendClient::LoginWithGoogle(const std::string& serverAuthCode, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithGoogle", false,
        [=, title = titleId](auto& s) { return s.LoginWithGoogle(title, serverAuthCode, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

// The operation text is what AddFault and CountRequests match, so it has to stay equal to the
// method name. The ticket is fixed at the call; a sign-in answered later does not change a request
// already sent.
void BackendClient::LinkFacebookAccount(const std::string& accessToken, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkFacebookAccount", true, LinkFacebookAccount(ticket, accessToken, forceLink));
}

void BackendClient::LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkGoogleAccount", true, LinkGoogleAccount(ticket, serverAuthCode, forceLink));
}

void BackendClient::LinkCustomID(const std::string& customId, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkCustomID", true, LinkCustomID(ticket, customId, forceLink));
}

void BackendClient::GetPlayerProfile(const std::string& id, Reply<PlayerProfile> reply) {
    VEX_SEND(PlayerProfile, "GetPlayerProfile", true, GetPlayerProfile(ticket, id));
}

void BackendClient::GetUserAccountInfo(Reply<AccountInfo> reply) {
    VEX_SEND(AccountInfo, "GetUserAccountInfo", true, GetUserAccountInfo(ticket));
}

// On success the reply carries a string from the service and not an empty result, so a caller
// should show that text.
void BackendClient::UpdateUserTitleDisplayName(const std::string& displayName, Reply<std::string> reply) {
    VEX_SEND(std::string, "UpdateUserTitleDisplayName", true, UpdateUserTitleDisplayName(ticket, displayName));
}

void BackendClient::GetPlayersInSegment(const std::string& segmentId, Reply<std::vector<PlayerProfile>> reply) {
    VEX_SEND(std::vector<PlayerProfile>, "GetPlayersInSegment", true, GetPlayersInSegment(ticket, segmentId));
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys, Reply<TextMap> reply) {
    VEX_SEND(TextMap, "GetTitleData", true, GetTitleData(ticket, keys));
}

void BackendClient::SetTitleData(const std::string& key, const std::string& value, Reply<Empty> reply) {
    VEX_SEND(Empty, "SetTitleData", true, SetTitleData(ticket, key, value));
}

void BackendClient::GetUserData(const std::string& id, const std::vector<std::string>& keys, Reply<DataMap> reply) {
    VEX_SEND(DataMap, "GetUserData", true, GetUserData(ticket, id, keys));
}

void BackendClient::UpdateUserData(const TextMap& data, const std::vector<std::string>& keysToRemove,
                                   Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdateUserData", true, UpdateUserData(ticket, data, keysToRemove));
}

void BackendClient::AddUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply) {
    VEX_SEND(CurrencyResult, "AddUserVirtualCurrency", true, AddUserVirtualCurrency(ticket, code, amount));
}

// Data and currency changes travel as one request, so a planned fault or a timeout hits both
// together. After a timeout the caller cannot tell whether the service ran it; requestId is passed
// on unchanged.
void BackendClient::UpdateUserDataAndCurrency(const TextMap& data, const std::vector<CurrencyChange>& changes,
                                              const std::string& requestId, Reply<std::vector<CurrencyResult>> reply) {
    VEX_SEND(std::vector<CurrencyResult>, "UpdateUserDataAndCurrency", true,
             UpdateUserDataAndCurrency(ticket, data, changes, requestId));
}

void BackendClient::SubtractUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply) {
    VEX_SEND(CurrencyResult, "SubtractUserVirtualCurrency", true,
             SubtractUserVirtualCurrency(ticket, code, amount));
}

void BackendClient::GetUserInventory(Reply<Inventory> reply) {
    VEX_SEND(Inventory, "GetUserInventory", true, GetUserInventory(ticket));
}

void BackendClient::GetCatalogItems(const std::string& catalogVersion, Reply<std::vector<CatalogItem>> reply) {
    VEX_SEND(std::vector<CatalogItem>, "GetCatalogItems", true, GetCatalogItems(ticket, catalogVersion));
}

void BackendClient::PurchaseItem(const std::string& catalogVersion, const std::string& itemId, int price,
                                 const std::string& currency, Reply<PurchaseResult> reply) {
    VEX_SEND(PurchaseResult, "PurchaseItem", true, PurchaseItem(ticket, catalogVersion, itemId, price, currency));
}

void BackendClient::RedeemStoreReceipt(const std::string& catalogVersion, const std::string& receipt,
                                       Reply<ReceiptRedemption> reply) {
    VEX_SEND(ReceiptRedemption, "RedeemStoreReceipt", true, RedeemStoreReceipt(ticket, catalogVersion, receipt));
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& updates, Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdatePlayerStatistics", true, UpdatePlayerStatistics(ticket, updates));
}

void BackendClient::GetPlayerStatistics(Reply<std::vector<StatisticValue>> reply) {
    VEX_SEND(std::vector<StatisticValue>, "GetPlayerStatistics", true, GetPlayerStatistics(ticket));
}

void BackendClient::GetLeaderboard(const std::string& statisticName, int startPosition, int maxResults,
                                   Reply<std::vector<LeaderboardEntry>> reply) {
    VEX_SEND(std::vector<LeaderboardEntry>, "GetLeaderboard", true,
             GetLeaderboard(ticket, statisticName, startPosition, maxResults));
}

void BackendClient::GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResults,
                                               Reply<std::vector<LeaderboardEntry>> reply) {
    VEX_SEND(std::vector<LeaderboardEntry>, "GetLeaderboardAroundPlayer", true,
             GetLeaderboardAroundPlayer(ticket, statisticName, maxResults));
}

void BackendClient::UpdateUserPublisherData(const TextMap& data, Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdateUserPublisherData", true, UpdateUserPublisherData(ticket, data));
}

void BackendClient::GetUserPublisherData(const std::string& id, Reply<TextMap> reply) {
    VEX_SEND(TextMap, "GetUserPublisherData", true, GetUserPublisherData(ticket, id));
}

// Even the time needs a session: with no ticket the client answers NotSignedIn itself, without
// asking the service.
void BackendClient::GetTime(Reply<TimePoint> reply) {
    VEX_SEND(TimePoint, "GetTime", true, GetTime(ticket));
}

#undef VEX_SEND

}  // namespace platform::backend
