#pragma once
// The one gateway to the game-backend service. Every other component reaches the service only
// through it. It signs the player in, keeps the login-time caches of all title data and all
// player data (the data controllers read their tables and records from them, at once), writes
// player records whole, and carries the currency, purchase, statistics, leaderboard,
// publisher-data and clock requests. Every reply arrives later, on the world's thread; a call
// made while no player is signed in sends nothing and answers nothing. A failure callback hears
// why: the backend's error report ("<code name>: <message>"), or what ended a sign-in early.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/backend/PlayerDataWriteQueue.h"
#include "game/backend/ServerTime.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Singleton.h"
#include "platform/backend/BackendClient.h"

namespace game {

class PlayFabManager : public Singleton<PlayFabManager> {
    VEX_COMPONENT(PlayFabManager, Singleton<PlayFabManager>)

public:
    using Action = std::function<void()>;
    using TextAction = std::function<void(const std::string&)>;
    template <class T>
    using ReplyAction = std::function<void(const T&)>;

    using TitleDataResult = platform::backend::TextMap;
    using PlayerDataResult = platform::backend::DataMap;
    using AccountInfo = platform::backend::AccountInfo;
    using StatisticUpdate = platform::backend::StatisticUpdate;
    using StatisticValue = platform::backend::StatisticValue;
    using LeaderboardEntry = platform::backend::LeaderboardEntry;

    enum class LoginType { Facebook = 0, Google = 1, CustomID = 2 };

    // The signed-in player's public profile as the game reads it.
    struct PlayerProfileModel {
        std::string PlayerId;
        std::optional<std::string> DisplayName;  // none until the player has chosen one
    };

    // A finished sign-in as the social components hand it on.
    struct SocialLogin {
        std::string accessToken;  // the social network's token, or the Google server auth code
    };

    // Failure codes handed to `onFail` where it takes a text.
    static constexpr const char* kNoData = "NoData";
    static constexpr const char* kTaken = "TAKEN";
    static constexpr const char* kCannotGetPlayerProfiles = "CANNOTGETPLAYERPROFILES";
    static constexpr const char* kCannotUpdateDisplayName = "CANNOTUPDATEDISPLAYNAME";

    static void RegisterOps(engine::OpRegistrar<PlayFabManager>&) {}
    void Awake() override;
    // Makes the app-wide object's title-data seam answer from this gateway's cache, unless a test set it.
    static void ServeTitleData();

    // ---- sign-in and account ----
    static void AddEventWhenLoginSuccess(Action ev);
    static void AddEventWhenLoginFail(OnFail ev);
    void Login(Action onComplete, OnFail onFail, LoginType loginType);
    void LoginWithCustomID(Action onComplete = nullptr, OnFail onFail = nullptr);
    void LoginWithFacebook(Action onComplete = nullptr, OnFail onFail = nullptr);
    void LoginWithGoogle(Action onComplete = nullptr, OnFail onFail = nullptr);
    void OnLoginSuccess(const platform::backend::SignInResult& result);
    void OnLoginFailure(const platform::backend::Error& error);
    void LinkAccountToFacebook(Action onComplete = nullptr, OnFail onFail = nullptr);
    void LinkAccountToGoogle(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetPlayerProfile(ReplyAction<PlayerProfileModel> onComplete = nullptr, OnFail onFail = nullptr);
    void GetUserAccountInfo(ReplyAction<AccountInfo> onComplete = nullptr, OnFail onFail = nullptr);
    void UpdateDisplayName(const std::string& name, Action onComplete = nullptr, TextAction onFail = nullptr);
    void GetAllPlayers(ReplyAction<std::vector<PlayerProfileModel>> onComplete = nullptr, TextAction onFail = nullptr);

    // ---- caches, title and player data ----
    void GetAllData(Action onComplete = nullptr, TextAction onFail = nullptr);
    void GetAllTitleData(ReplyAction<TitleDataResult> onComplete = nullptr, TextAction onFail = nullptr);
    void GetAllPlayerData(ReplyAction<PlayerDataResult> onComplete = nullptr, TextAction onFail = nullptr);
    // Answer during the call, from the caches.
    void GetTitleData(const std::string& key, TextAction onComplete = nullptr, TextAction onFail = nullptr);
    void GetPlayerData(const std::string& key, TextAction onComplete = nullptr, TextAction onFail = nullptr);
    void SetPlayerData(const std::string& key, const std::string& json, Action onComplete = nullptr,
                       OnFail onFail = nullptr);
    void SetPlayerData(const std::map<std::string, std::string>& dict, Action onComplete = nullptr,
                       OnFail onFail = nullptr);
    void RemovePlayerData(const std::string& key, Action onComplete = nullptr, OnFail onFail = nullptr);
    // The title-data write; the service grants it to operator accounts only.
    void SetData(const std::string& key, const std::string& json, Action onComplete = nullptr,
                 OnFail onFail = nullptr);

    // ---- currencies, purchases, statistics, leaderboards, publisher data, clock ----
    void AddCurrency(const std::string& currencyCode, int amount,
                     ReplyAction<platform::backend::CurrencyResult> onComplete = nullptr, OnFail onFail = nullptr,
                     bool isShowProgressingDialog = false, const std::string& progressingAlert = "");
    void SubtractCurrency(const std::string& currencyCode, int amount,
                          ReplyAction<platform::backend::CurrencyResult> onComplete = nullptr, OnFail onFail = nullptr,
                          bool isShowProgressingDialog = false, const std::string& progressingAlert = "");
    void PurchaseItem(const std::string& itemID, const std::string& catalog, int price, const std::string& currencyCode,
                      ReplyAction<platform::backend::PurchaseResult> onComplete = nullptr, OnFail onFail = nullptr);
    // A store receipt redeemed against `catalog`; the reply carries the backend's error code,
    // since the store purchase's fate depends on it (used before, invalid, not reached).
    void RedeemStoreReceipt(const std::string& catalog, const std::string& receipt,
                            ReplyAction<platform::backend::Result<platform::backend::ReceiptRedemption>> onReply);
    void GetCurrentInventory(ReplyAction<platform::backend::Inventory> onComplete = nullptr, OnFail onFail = nullptr);
    void GetCatalogItems(ReplyAction<std::vector<platform::backend::CatalogItem>> onComplete = nullptr,
                         OnFail onFail = nullptr, const std::string& catalogVersion = "");
    void UpdatePlayerStatistics(const std::vector<StatisticUpdate>& listStatistics, Action onComplete = nullptr,
                                OnFail onFail = nullptr);
    void GetPlayerStatistics(ReplyAction<std::vector<StatisticValue>> onComplete = nullptr, OnFail onFail = nullptr);
    void GetLeaderBoard(const std::string& statisticName, int startPosition, int maxRes,
                        ReplyAction<std::vector<LeaderboardEntry>> onComplete = nullptr, OnFail onFail = nullptr);
    // An around-player reply without the player's entry goes to `onFail`.
    void GetMyPositionInLeaderBoard(const std::string& statisticName, ReplyAction<LeaderboardEntry> onComplete = nullptr,
                                    OnFail onFail = nullptr);
    void SetUserPublisherData(const std::map<std::string, std::string>& dict, Action onComplete = nullptr,
                              OnFail onFail = nullptr);
    void GetUserPublisherData(const std::string& playerID,
                              ReplyAction<std::map<std::string, std::string>> onComplete = nullptr,
                              OnFail onFail = nullptr);
    void GetDateTime(ReplyAction<ServerDateTime> onComplete = nullptr, OnFail onFail = nullptr);
    void SetLastLoginTime();

    // Between BeginOneWrite and EndOneWrite the currency changes and player-data writes asked for
    // are held, then sent as one request that lands whole or not at all: a purchase's charge
    // with its item, a grant's currencies with its records, a claim's mark with its payout.
    // A pair inside another joins the outer one. `OneWrite` holds a pair for a scope.
    void BeginOneWrite();
    void EndOneWrite();
    // Runs once, after the held callbacks, when the pair's request does not land: what the pair
    // changed in memory is put back, so a later save cannot store it without the rest.
    void OnOneWriteRefused(Action undo);
    struct OneWrite {
        OneWrite() { PlayFabManager::Instance()->BeginOneWrite(); }
        ~OneWrite() {
            if (auto* g = PlayFabManager::Instance()) g->EndOneWrite();
        }
        void IfRefused(Action undo) { PlayFabManager::Instance()->OnOneWriteRefused(std::move(undo)); }
        OneWrite(const OneWrite&) = delete;
        OneWrite& operator=(const OneWrite&) = delete;
    };

    // Whether a player is signed in on this world's backend client.
    bool IsSignedIn() const;
    // Player-data writes not yet confirmed by the service (queued, in flight or to be resent).
    size_t PendingWrites() const { return writes.Size(); }

    // ---- state ----
    std::string playFabID;
    // Appended to the device identifier to form the custom sign-in identifier.
    std::string customeIDPlus;
    // The device identifier of the guest sign-in; empty: the engine's `Device::UniqueIdentifier()`
    // (random, kept in the data folder), to which an account made under the data folder's path by
    // an earlier version is moved once.
    std::string deviceUniqueIdentifier;
    // Seconds of real time a Facebook or Google sign-in waits for its SDK before it fails (the
    // backend's own requests time out in the backend client).
    float socialSignInTimeout = 30;
    // Segments of the title for the display-name check and the player listing.
    std::string nameTakenSegmentId = "3A5F0C9E21B7D468";
    std::string allPlayersSegmentId = "7C2E94B0D13A5F8";

    std::vector<Action> eventsWhenLogInSuccess;
    std::vector<OnFail> eventsWhenLogInFail;
    std::optional<TitleDataResult> titleDataResult;
    std::optional<PlayerDataResult> playerDataResult;
    std::optional<PlayerProfileModel> playerProfile;
    std::optional<AccountInfo> userAccountInfo;
    bool isConnectedFacebook = false;
    bool isConnectedGoogle = false;
    std::optional<ServerDateTime> lastLoginTime;

    // Failed player-data writes are sent again after this many seconds, doubling up to the cap,
    // while no newer write of the same keys has been asked for.
    float writeRetryDelay = 2;
    float writeRetryMaxDelay = 60;
    int writeRetryLimit = 6;
    // Seconds of real time after which an unanswered write counts as failed.
    float writeTimeout = 30;

private:
    platform::backend::BackendClient& Client() const;
    // Starts a sign-in attempt: drops what an earlier, unfinished attempt registered.
    int BeginAttempt(Action onComplete, OnFail onFail);
    void EndAttemptWithoutRequest(int attempt, const std::string& reason);
    // A social SDK's answer to a sign-in: awaited at most `socialSignInTimeout` seconds.
    void WaitForSocialSdk(int attempt, const char* network);
    bool SocialSdkAnswered(int attempt);
    void SignInReply(int attempt, const platform::backend::Result<platform::backend::SignInResult>& r);
    void SignedInAs(const std::string& id);
    void ChangeCurrency(bool add, const std::string& currencyCode, int amount,
                        ReplyAction<platform::backend::CurrencyResult> onComplete, OnFail onFail,
                        bool isShowProgressingDialog);

    PlayerDataWriteQueue::Hooks WriteHooks();

    // What a one-write pair holds so far.
    struct HeldWrite {
        int depth = 0;
        platform::backend::TextMap data;
        std::vector<Action> written;
        std::vector<OnFail> notWritten;
        std::vector<platform::backend::CurrencyChange> changes;
        std::vector<std::function<void(const platform::backend::Result<platform::backend::CurrencyResult>&)>> changed;
        std::vector<Action> refused;
    };
    HeldWrite held;

    PlayerDataWriteQueue writes{WriteHooks()};
    int loginAttempt = 0;
    int sdkWaitAttempt = 0;  // the attempt waiting on a social SDK, 0: none
    bool attemptPending = false;
};

}  // namespace game
