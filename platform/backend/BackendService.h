#pragma once
// The game-backend service, embedded in the game process and shared by every world in it.
// One SQLite file holds accounts, title data, player and publisher data, currencies, inventory,
// catalogues and statistics. Every operation but sign-in runs under the caller's session ticket,
// so a player can only ever write their own records. Thread-safe: several worlds may call it at
// once from their own threads.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"
#include "platform/backend/ReceiptVerifier.h"
#include "platform/backend/TokenVerifier.h"

namespace platform::backend {

struct BackendSettings {
    std::string databasePath;  // required; ":memory:" is not supported (the file must persist)
    std::string titleId = "VEXMORA";
    // Title data and catalogues are published from <contentDir>/titledata/*.json and
    // <contentDir>/catalogs/*.json at start; empty: nothing is published.
    std::string contentDir;
    size_t maxValueBytes = 300 * 1024;  // per value of title, player or publisher data
    size_t maxKeyBytes = 128;
    std::vector<std::string> currencies = {"GE", "GO"};
    std::vector<std::string> statistics = {"TotalKills", "TotalDead", "TotalWins", "TotalLosses", "TotalScores"};
    std::string primaryCatalogVersion = "Currency";
    // Segments the player-segment query knows: players holding a display name (the name check)
    // and every player.
    std::string nameTakenSegmentId = "3A5F0C9E21B7D468";
    std::string allPlayersSegmentId = "7C2E94B0D13A5F8";
    // The keys a player may write into their publisher data (the profile others see); empty: any.
    std::vector<std::string> publisherDataKeys = {"DisplayName", "CountryCode", "Level",  "AchievementRank", "Kills",
                                                  "Dead",        "Wins",        "Losses", "Scores"};
    // Players allowed to write title data through their session (operators); none by default.
    std::vector<std::string> operatorPlayerIds;
    // A session ends after this long unused, or this long after its sign-in, whichever is first;
    // 0: never (the game's own embedded service). The network server sets both.
    int sessionIdleTimeoutSeconds = 0;
    int sessionMaxAgeSeconds = 0;
    // Sessions are kept in the store too, so they outlive the process (the network server);
    // false: in memory only (the game's own embedded service signs in at every start).
    bool storeSessions = false;
    std::function<TimePoint()> clock;  // empty: the system clock
    // One line per refused grant (an operator's log); empty: none.
    std::function<void(const std::string&)> log;
    std::shared_ptr<TokenVerifier> verifier;
    // Checks store receipts; none: every receipt is refused.
    std::shared_ptr<ReceiptVerifier> receiptVerifier;
};

// Bytes from the operating system's random source, as upper-case hex digits.
std::string RandomHex(int digits);

// How a rooms connection signs in without sending its ticket: it names the session by
// RoomsSessionKey (a hash of a hash of the ticket) and answers the server's challenge with
// RoomsProof, an HMAC-SHA-256 of the challenge keyed by the SHA-256 of the ticket.
std::string RoomsSessionKey(const std::string& ticket);
std::string RoomsProof(const std::string& ticket, const std::string& challenge);
std::string RoomsProofFromHash(const std::string& ticketHash, const std::string& challenge);

class BackendService {
public:
    // Opens or creates the database, migrates its schema and publishes the content folder.
    // A corrupt, locked or newer-than-known file gives an error, never a crash.
    static Result<std::shared_ptr<BackendService>> Open(BackendSettings settings);
    ~BackendService();
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    const BackendSettings& Settings() const { return settings; }
    // Problems found while publishing content (a malformed or oversized file); the rest started.
    std::vector<std::string> StartupWarnings() const;
    static constexpr int kSchemaVersion = 3;

    // Sign-in: creates the account on first use when `createAccount` is set.
    Result<SignInResult> LoginWithCustomID(const std::string& titleId, const std::string& customId, bool createAccount);
    Result<SignInResult> LoginWithFacebook(const std::string& titleId, const std::string& accessToken,
                                           bool createAccount);
    Result<SignInResult> LoginWithGoogle(const std::string& titleId, const std::string& serverAuthCode,
                                         bool createAccount);

    // Links an identity to the caller's account; `forceLink` moves it from any other account.
    Result<Empty> LinkFacebookAccount(const std::string& ticket, const std::string& accessToken, bool forceLink);
    Result<Empty> LinkGoogleAccount(const std::string& ticket, const std::string& serverAuthCode, bool forceLink);
    // Links a custom identifier (a device's) to the caller's account; an account keeps one, so
    // `forceLink` replaces the account's earlier one and moves this one from any other account.
    Result<Empty> LinkCustomID(const std::string& ticket, const std::string& customId, bool forceLink);

    // Empty `playFabId`: the caller.
    Result<PlayerProfile> GetPlayerProfile(const std::string& ticket, const std::string& playFabId);
    Result<AccountInfo> GetUserAccountInfo(const std::string& ticket);
    // Unique without regard to (ASCII) case; 1 to 25 characters.
    Result<std::string> UpdateUserTitleDisplayName(const std::string& ticket, const std::string& displayName);
    Result<std::vector<PlayerProfile>> GetPlayersInSegment(const std::string& ticket, const std::string& segmentId);

    // Empty `keys`: all.
    Result<TextMap> GetTitleData(const std::string& ticket, const std::vector<std::string>& keys);
    // Needs an operator's session.
    Result<Empty> SetTitleData(const std::string& ticket, const std::string& key, const std::string& value);

    // Player data of the caller only (`playFabId` empty or the caller's); empty `keys`: all.
    Result<DataMap> GetUserData(const std::string& ticket, const std::string& playFabId,
                                const std::vector<std::string>& keys);
    // Writes and removals together, all or nothing.
    Result<Empty> UpdateUserData(const std::string& ticket, const TextMap& data,
                                 const std::vector<std::string>& keysToRemove);

    // Held to the title data "GrantPolicy": {"Currencies"|"Statistics": {name: {"PerCall", "PerHour"}}};
    // past it AccessDenied. UpdatePlayerStatistics holds each statistic's rise to the same policy.
    Result<CurrencyResult> AddUserVirtualCurrency(const std::string& ticket, const std::string& code, int amount);
    // Refused with InsufficientFunds when the balance would go below zero.
    Result<CurrencyResult> SubtractUserVirtualCurrency(const std::string& ticket, const std::string& code,
                                                       int amount);
    // Player-data writes and balance changes in one transaction, so a purchase's charge and its
    // item, or a grant's currencies and records, land together or not at all. A subtraction
    // below zero refuses the whole call (InsufficientFunds). One result per change, in order.
    // A `requestId` (1..64 letters, digits, '-' or '_'; empty: none) seen in one of the player's
    // last 16 calls that landed gets that call's answer again and changes nothing.
    Result<std::vector<CurrencyResult>> UpdateUserDataAndCurrency(const std::string& ticket, const TextMap& data,
                                                                  const std::vector<CurrencyChange>& changes,
                                                                  const std::string& requestId = "");
    Result<Inventory> GetUserInventory(const std::string& ticket);
    // Empty `catalogVersion`: the primary catalogue.
    Result<std::vector<CatalogItem>> GetCatalogItems(const std::string& ticket, const std::string& catalogVersion);
    // Debit and grant in one transaction.
    Result<PurchaseResult> PurchaseItem(const std::string& ticket, const std::string& catalogVersion,
                                        const std::string& itemId, int price, const std::string& currency);

    // A real-money store purchase: checks the store's signed receipt, refuses one redeemed
    // before (by anyone), then in one transaction records the product as bought from
    // `catalogVersion` (empty: the primary catalogue) for nothing and credits the item's bundled
    // currency. The product must be an item of that catalogue.
    Result<ReceiptRedemption> RedeemStoreReceipt(const std::string& ticket, const std::string& catalogVersion,
                                                 const std::string& receipt);

    // Each statistic keeps the last value sent.
    Result<Empty> UpdatePlayerStatistics(const std::string& ticket, const std::vector<StatisticUpdate>& updates);
    Result<std::vector<StatisticValue>> GetPlayerStatistics(const std::string& ticket);
    // Highest value first; equal values in the order the players reached them.
    Result<std::vector<LeaderboardEntry>> GetLeaderboard(const std::string& ticket, const std::string& statisticName,
                                                         int startPosition, int maxResults);
    // A window of `maxResults` entries holding the caller; a caller without a value stands
    // after everyone with 0.
    Result<std::vector<LeaderboardEntry>> GetLeaderboardAroundPlayer(const std::string& ticket,
                                                                     const std::string& statisticName,
                                                                     int maxResults);

    // Publisher data: written only into the caller's own; read for any player (empty: caller).
    Result<Empty> UpdateUserPublisherData(const std::string& ticket, const TextMap& data);
    Result<TextMap> GetUserPublisherData(const std::string& ticket, const std::string& playFabId);

    Result<TimePoint> GetTime(const std::string& ticket);

    // The rooms' sign-in: the identity of the live session named by `sessionKey` when `proof`
    // answers `challenge` with its ticket; empty otherwise.
    std::string RoomsIdentity(const std::string& sessionKey, const std::string& challenge, const std::string& proof);
    // The player of a live session, or empty; touches nothing (the rate limit's key).
    std::string PlayerOfSession(const std::string& ticket);

    // Operator operations for tools and tests inside the process (no session).
    Result<Empty> PublishTitleData(const std::string& key, const std::string& value);
    Result<Empty> SetCatalogItems(const std::string& catalogVersion, const std::vector<CatalogItem>& items);
    size_t PlayerCount();

    struct Impl;

private:
    explicit BackendService(BackendSettings settings);
    Result<SignInResult> LoginWithVerified(const std::string& titleId, const char* kind, const Verification& v,
                                           bool createAccount);
    Result<Empty> LinkVerified(const std::string& ticket, const char* kind, const Verification& v, bool forceLink);

    // Runs `f` under the lock; database failures become error results.
    template <class F>
    auto Guarded(F&& f) -> decltype(f());

    BackendSettings settings;
    mutable std::mutex mutex;
    std::unique_ptr<Impl> impl;
};

}  // namespace platform::backend
