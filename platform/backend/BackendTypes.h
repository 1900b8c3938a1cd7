#pragma once
// Requests, replies and errors of the game-backend service, shared by the service and its client.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::backend {

using TimePoint = std::chrono::system_clock::time_point;

enum class ErrorCode {
    ServiceUnavailable,  // no network, no service, or the request was lost
    NotSignedIn,         // no session, or a session the service does not know
    InvalidRequest,      // malformed arguments
    InvalidTitleId,
    AccountNotFound,
    InvalidToken,  // a social token or auth code its issuer refused
    LinkedAccountAlreadyClaimed,
    AccountAlreadyLinked,
    NameNotAvailable,
    InvalidDisplayName,
    NotFound,  // an empty or unknown key, player, statistic, currency, catalogue or item
    ValueTooLarge,
    InsufficientFunds,
    WrongPrice,
    AccessDenied,
    DatabaseError,
    InvalidReceipt,      // a store receipt whose signature or form does not check out
    ReceiptAlreadyUsed,  // a store receipt the service has redeemed before
    NotConfigured,       // the service lacks a setting the request needs (a social verifier)
};

const char* ErrorCodeName(ErrorCode code);

struct Error {
    ErrorCode code = ErrorCode::ServiceUnavailable;
    std::string message;
    // The request surely never reached the service (no connection, no network): sending it again
    // cannot apply it twice.
    bool notSent = false;
    // The text description of a failed request, as callers log it.
    std::string Report() const { return std::string(ErrorCodeName(code)) + ": " + message; }
};

struct Empty {};

// A value or an error.
template <class T>
class Result {
public:
    Result(T value) : v(std::move(value)) {}
    Result(Error error) : v(std::move(error)) {}
    bool Ok() const { return v.index() == 0; }
    explicit operator bool() const { return Ok(); }
    const T& Value() const { return std::get<0>(v); }
    T& Value() { return std::get<0>(v); }
    const Error& Err() const { return std::get<1>(v); }

private:
    std::variant<T, Error> v;
};

inline Error MakeError(ErrorCode code, std::string message) { return Error{code, std::move(message)}; }

struct SignInResult {
    std::string playFabId;
    std::string sessionTicket;
    bool newlyCreated = false;
};

struct PlayerProfile {
    std::string playerId;
    std::optional<std::string> displayName;  // none until the player chooses one
};

struct AccountInfo {
    std::string playFabId;
    std::optional<std::string> displayName;
    TimePoint created;
    std::optional<std::string> customId;
    std::optional<std::string> facebookId;
    std::optional<std::string> googleId;
};

// One stored player-data record; the game reads only `value`.
struct DataRecord {
    std::string value;
    TimePoint lastUpdated;
};

using TextMap = std::map<std::string, std::string>;
using DataMap = std::map<std::string, DataRecord>;

struct CurrencyResult {
    std::string playFabId;
    std::string virtualCurrency;
    int balance = 0;
    int balanceChange = 0;
};

// One balance change of a combined write: a positive amount adds, a negative one subtracts.
struct CurrencyChange {
    std::string code;
    int amount = 0;
};

struct ItemInstance {
    std::string itemInstanceId;
    std::string itemId;
    std::string catalogVersion;
    std::string displayName;
    int unitPrice = 0;
    std::string unitCurrency;
    TimePoint purchaseDate;
};

struct Inventory {
    std::vector<ItemInstance> items;
    std::map<std::string, int> virtualCurrency;
};

struct CatalogItem {
    std::string itemId;
    std::string displayName;
    std::map<std::string, int> virtualCurrencyPrices;
    // Currency credited when the item is bought with real money (a redeemed store receipt).
    std::map<std::string, int> bundledVirtualCurrencies = {};
};

struct PurchaseResult {
    std::vector<ItemInstance> items;
};

// A store purchase the service has checked and recorded.
struct ReceiptRedemption {
    std::string productId;
    std::string transactionId;
    ItemInstance item;                    // the purchase, in the inventory
    std::map<std::string, int> credited;  // currency added by the item's bundle
    std::map<std::string, int> balances;  // every balance after the credit
};

struct StatisticUpdate {
    std::string statisticName;
    int value = 0;
};

struct StatisticValue {
    std::string statisticName;
    int value = 0;
};

struct LeaderboardEntry {
    std::string playFabId;
    std::optional<std::string> displayName;
    int position = 0;  // from 0
    int statValue = 0;
};

}  // namespace platform::backend
