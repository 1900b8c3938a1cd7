#include "platform/backend/BackendClient.h"

#include <algorithm>

#include "engine/World.h"

namespace platform::backend {

BackendClient::BackendClient(engine::World& world) : world(world) {}

void BackendClient::Connect(std::shared_ptr<BackendService> svc, std::string title) {
    service = std::move(svc);
    titleId = !title.empty() ? std::move(title) : service ? service->Settings().titleId : std::string();
    ForgetSession();
}

void BackendClient::ForgetSession() {
    sessionTicket.clear();
    playFabId.clear();
}

void BackendClient::AddFault(std::string operation, Fault fault, int times) {
    if (times > 0) faults.push_back(Rule{std::move(operation), std::move(fault), times});
}

int BackendClient::CountRequests(const std::string& operation) const {
    return int(std::count(requests.begin(), requests.end(), operation));
}

std::optional<Fault> BackendClient::TakeFault(const std::string& operation) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!it->operation.empty() && it->operation != operation) continue;
        Fault f = it->fault;
        if (--it->remaining <= 0) faults.erase(it);
        return f;
    }
    return std::nullopt;
}

void BackendClient::Deliver(double delay, std::function<void()> fn) {
    if (delay > 0) world.PostAfter(delay, std::move(fn));
    else world.Post(std::move(fn));
}

template <class T>
void BackendClient::Send(const char* operation, bool needsSession, std::function<Result<T>(BackendService&)> run,
                         Reply<T> reply, std::function<void(const Result<T>&)> onReply) {
    requests.emplace_back(operation);
    double delay = latency;
    std::optional<Result<T>> result;
    auto fault = TakeFault(operation);
    if (fault && fault->kind == Fault::Kind::Delay) delay += fault->delaySeconds;
    bool lost = fault && (fault->kind == Fault::Kind::Drop || fault->kind == Fault::Kind::DropReply);
    if (!(fault && fault->kind == Fault::Kind::Drop)) {
        if (offline) result.emplace(MakeError(ErrorCode::ServiceUnavailable, "no network"));
        else if (!service) result.emplace(MakeError(ErrorCode::ServiceUnavailable, "not connected to a backend"));
        else if (fault && fault->kind == Fault::Kind::Fail) result.emplace(fault->error);
        else if (needsSession && sessionTicket.empty()) result.emplace(MakeError(ErrorCode::NotSignedIn, "not signed in"));
        else result.emplace(run(*service));
    }
    // Whichever comes first, the reply or the timeout, is the one answer the caller gets.
    auto answered = std::make_shared<bool>(false);
    auto answer = std::make_shared<std::function<void(const Result<T>&)>>(
        [answered, reply = std::move(reply), onReply = std::move(onReply)](const Result<T>& r) {
            if (*answered) return;
            *answered = true;
            if (onReply) onReply(r);
            if (reply) reply(r);
        });
    if (requestTimeout > 0 && (lost || delay >= requestTimeout)) {
        Deliver(requestTimeout, [answer, op = std::string(operation)] {
            (*answer)(MakeError(ErrorCode::ServiceUnavailable, op + " timed out"));
        });
    }
    if (lost) return;
    Deliver(delay, [answer, r = std::move(*result)] { (*answer)(r); });
}

void BackendClient::SignedIn(const Result<SignInResult>& r) {
    if (!r) return;
    sessionTicket = r.Value().sessionTicket;
    playFabId = r.Value().playFabId;
}

// The session and title are read when the request leaves, as a web client would.
#define VEX_SEND(T, op, needsSession, call) \
    Send<T>(op, needsSession, [&](BackendService& s) -> Result<T> { return s.call; }, std::move(reply))

void BackendClient::LoginWithCustomID(const std::string& customId, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithCustomID", false,
        [&](BackendService& s) { return s.LoginWithCustomID(titleId, customId, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

void BackendClient::LoginWithFacebook(const std::string& accessToken, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithFacebook", false,
        [&](BackendService& s) { return s.LoginWithFacebook(titleId, accessToken, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

void BackendClient::LoginWithGoogle(const std::string& serverAuthCode, bool createAccount, Reply<SignInResult> reply) {
    Send<SignInResult>(
        "LoginWithGoogle", false,
        [&](BackendService& s) { return s.LoginWithGoogle(titleId, serverAuthCode, createAccount); }, std::move(reply),
        [this](const Result<SignInResult>& r) { SignedIn(r); });
}

void BackendClient::LinkFacebookAccount(const std::string& accessToken, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkFacebookAccount", true, LinkFacebookAccount(sessionTicket, accessToken, forceLink));
}

void BackendClient::LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkGoogleAccount", true, LinkGoogleAccount(sessionTicket, serverAuthCode, forceLink));
}

void BackendClient::LinkCustomID(const std::string& customId, bool forceLink, Reply<Empty> reply) {
    VEX_SEND(Empty, "LinkCustomID", true, LinkCustomID(sessionTicket, customId, forceLink));
}

void BackendClient::GetPlayerProfile(const std::string& id, Reply<PlayerProfile> reply) {
    VEX_SEND(PlayerProfile, "GetPlayerProfile", true, GetPlayerProfile(sessionTicket, id));
}

void BackendClient::GetUserAccountInfo(Reply<AccountInfo> reply) {
    VEX_SEND(AccountInfo, "GetUserAccountInfo", true, GetUserAccountInfo(sessionTicket));
}

void BackendClient::UpdateUserTitleDisplayName(const std::string& displayName, Reply<std::string> reply) {
    VEX_SEND(std::string, "UpdateUserTitleDisplayName", true, UpdateUserTitleDisplayName(sessionTicket, displayName));
}

void BackendClient::GetPlayersInSegment(const std::string& segmentId, Reply<std::vector<PlayerProfile>> reply) {
    VEX_SEND(std::vector<PlayerProfile>, "GetPlayersInSegment", true, GetPlayersInSegment(sessionTicket, segmentId));
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys, Reply<TextMap> reply) {
    VEX_SEND(TextMap, "GetTitleData", true, GetTitleData(sessionTicket, keys));
}

void BackendClient::SetTitleData(const std::string& key, const std::string& value, Reply<Empty> reply) {
    VEX_SEND(Empty, "SetTitleData", true, SetTitleData(sessionTicket, key, value));
}

void BackendClient::GetUserData(const std::string& id, const std::vector<std::string>& keys, Reply<DataMap> reply) {
    VEX_SEND(DataMap, "GetUserData", true, GetUserData(sessionTicket, id, keys));
}

void BackendClient::UpdateUserData(const TextMap& data, const std::vector<std::string>& keysToRemove,
                                   Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdateUserData", true, UpdateUserData(sessionTicket, data, keysToRemove));
}

void BackendClient::AddUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply) {
    VEX_SEND(CurrencyResult, "AddUserVirtualCurrency", true, AddUserVirtualCurrency(sessionTicket, code, amount));
}

void BackendClient::SubtractUserVirtualCurrency(const std::string& code, int amount, Reply<CurrencyResult> reply) {
    VEX_SEND(CurrencyResult, "SubtractUserVirtualCurrency", true,
             SubtractUserVirtualCurrency(sessionTicket, code, amount));
}

void BackendClient::GetUserInventory(Reply<Inventory> reply) {
    VEX_SEND(Inventory, "GetUserInventory", true, GetUserInventory(sessionTicket));
}

void BackendClient::GetCatalogItems(const std::string& catalogVersion, Reply<std::vector<CatalogItem>> reply) {
    VEX_SEND(std::vector<CatalogItem>, "GetCatalogItems", true, GetCatalogItems(sessionTicket, catalogVersion));
}

void BackendClient::PurchaseItem(const std::string& catalogVersion, const std::string& itemId, int price,
                                 const std::string& currency, Reply<PurchaseResult> reply) {
    VEX_SEND(PurchaseResult, "PurchaseItem", true, PurchaseItem(sessionTicket, catalogVersion, itemId, price, currency));
}

void BackendClient::RedeemStoreReceipt(const std::string& catalogVersion, const std::string& receipt,
                                       Reply<ReceiptRedemption> reply) {
    VEX_SEND(ReceiptRedemption, "RedeemStoreReceipt", true, RedeemStoreReceipt(sessionTicket, catalogVersion, receipt));
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& updates, Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdatePlayerStatistics", true, UpdatePlayerStatistics(sessionTicket, updates));
}

void BackendClient::GetPlayerStatistics(Reply<std::vector<StatisticValue>> reply) {
    VEX_SEND(std::vector<StatisticValue>, "GetPlayerStatistics", true, GetPlayerStatistics(sessionTicket));
}

void BackendClient::GetLeaderboard(const std::string& statisticName, int startPosition, int maxResults,
                                   Reply<std::vector<LeaderboardEntry>> reply) {
    VEX_SEND(std::vector<LeaderboardEntry>, "GetLeaderboard", true,
             GetLeaderboard(sessionTicket, statisticName, startPosition, maxResults));
}

void BackendClient::GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResults,
                                               Reply<std::vector<LeaderboardEntry>> reply) {
    VEX_SEND(std::vector<LeaderboardEntry>, "GetLeaderboardAroundPlayer", true,
             GetLeaderboardAroundPlayer(sessionTicket, statisticName, maxResults));
}

void BackendClient::UpdateUserPublisherData(const TextMap& data, Reply<Empty> reply) {
    VEX_SEND(Empty, "UpdateUserPublisherData", true, UpdateUserPublisherData(sessionTicket, data));
}

void BackendClient::GetUserPublisherData(const std::string& id, Reply<TextMap> reply) {
    VEX_SEND(TextMap, "GetUserPublisherData", true, GetUserPublisherData(sessionTicket, id));
}

void BackendClient::GetTime(Reply<TimePoint> reply) {
    VEX_SEND(TimePoint, "GetTime", true, GetTime(sessionTicket));
}

#undef VEX_SEND

}  // namespace platform::backend
