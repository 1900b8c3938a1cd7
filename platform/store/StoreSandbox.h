#pragma once
// The store purchasing package of one world (`world.Service<platform::store::StoreSandbox>()`) as
// a sandbox: the store's catalogue (products with prices), initialisation, purchases answered
// through the listener with a receipt the sandbox signs, pending purchases and their
// confirmation, and restore. Script() operation names: "Initialize" (Fail with a reason name),
// "Purchase" (Cancel = the player backs out; Fail with a reason name such as "PaymentDeclined"),
// "Restore". Answers come on the world's thread in a later frame.
//
// Catalogue settings (JSON, e.g. content/sandbox/store.json):
//   {"receiptKey": "...", "products": [{"id": "gem_pack_1", "price": 0.99, "priceText": "$0.99",
//     "currency": "USD", "title": "100 Gems"}]}
// Products the game registers that the catalogue lacks are unavailable, as in a real store.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sandbox/Sandbox.h"

namespace engine {
class World;
}

namespace platform::store {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::NonConsumable;
    std::string storeSpecificId;  // empty: the id
};

struct ProductMetadata {
    double localizedPrice = 0;
    std::string localizedPriceString;
    std::string isoCurrencyCode;
    std::string localizedTitle;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    bool hasReceipt = false;
    std::string receipt;
    std::string transactionID;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };

std::string ToString(InitializationFailureReason reason);
std::string ToString(PurchaseFailureReason reason);

struct PurchaseEvent {
    Product purchasedProduct;
};

// The game's side; each member may be empty.
struct StoreListener {
    std::function<void()> onInitialized;
    std::function<void(InitializationFailureReason)> onInitializeFailed;
    std::function<PurchaseProcessingResult(const PurchaseEvent&)> processPurchase;
    std::function<void(const Product&, PurchaseFailureReason)> onPurchaseFailed;
};

struct CatalogueEntry {
    std::string id;
    double price = 0;
    std::string priceText;
    std::string currency = "USD";
    std::string title;
};

// What checking a receipt found.
struct ReceiptCheck {
    bool valid = false;
    std::string productId;
    std::string transactionId;
    std::string error;
};

// Checks a receipt's signature with the store's key; safe to call from any thread.
ReceiptCheck VerifyReceipt(const std::string& receipt, const std::string& key);

class StoreSandbox {
public:
    static constexpr const char* kDefaultReceiptKey = "vexmora-sandbox-store-key";

    explicit StoreSandbox(engine::World& world);

    // The store's catalogue.
    void AddCatalogueProduct(CatalogueEntry entry);
    void SetReceiptKey(std::string key) { receiptKey = std::move(key); }
    const std::string& ReceiptKey() const { return receiptKey; }
    ReceiptCheck VerifyReceipt(const std::string& receipt) const { return store::VerifyReceipt(receipt, receiptKey); }

    // The package's operations.
    void Initialize(StoreListener listener, const std::vector<ProductDefinition>& products);
    bool IsInitialized() const { return initialized; }
    const Product* WithID(const std::string& id) const;
    const std::vector<Product>& All() const { return products; }
    void InitiatePurchase(const std::string& productId);
    // Finishes a purchase that ProcessPurchase left Pending.
    void ConfirmPendingPurchase(const std::string& productId);
    // Apple-style restore: owned non-consumables come again through ProcessPurchase, then
    // `callback` hears whether the restore worked.
    void RestoreTransactions(std::function<void(bool)> callback);

    // Sandbox controls and views.
    sandbox::OutcomeScript& Script() { return script; }
    double latencySeconds = 0;
    std::vector<std::string> PendingTransactions() const;
    bool Owns(const std::string& productId) const { return owned.count(productId) > 0; }
    int CompletedCount() const { return completed; }

private:
    struct Transaction {
        std::string id;
        std::string productId;
        std::string receipt;
    };
    Product* Find(const std::string& id);
    void Deliver(const Transaction& t);
    std::string SignReceipt(const std::string& productId, const std::string& transactionId) const;

    engine::World& world;
    sandbox::OutcomeScript script;
    std::string receiptKey = kDefaultReceiptKey;
    std::map<std::string, CatalogueEntry> catalogue;
    StoreListener listener;
    std::vector<Product> products;
    bool initialized = false;
    bool initializing = false;
    std::optional<std::string> purchasing;  // product id of the purchase in progress
    std::vector<Transaction> pending;        // processed as Pending, not yet confirmed
    std::map<std::string, Transaction> owned;  // non-consumables and subscriptions
    int completed = 0;
    int nextTransaction = 1;
};

}  // namespace platform::store
