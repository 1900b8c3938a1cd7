/*
 * Simulates an in-app store for one world, from catalogue file to signed receipts. Initialize
 * matches the game's product definitions against the catalogue, after which InitiatePurchase takes
 * a scripted outcome and hands a signed success to Deliver. The listener's reply there decides
 * whether the transaction is finished or waits in `pending` for ConfirmPendingPurchase; those
 * still waiting are delivered again after the next successful Initialize. Finished non-consumables
 * stay in `owned`, which blocks buying them again and feeds RestoreTransactions. VerifyReceipt
 * needs nothing but the receipt and the key, so it also works away from the store that signed.
 */
#include "platform/store/StoreSandbox.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "engine/Resources.h"

namespace platform::store {

using nlohmann::ordered_json;
using sandbox::Outcome;

std::string ToString(InitializationFailureReason r) {
    switch (r) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators listed above.
    return "Unknown";
}

std::string ToString(PurchaseFailureReason r) {
    switch (r) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

// Inverts ToString by trying the listed reasons, so a new reason has to be added both there and
// here. "PaymentDeclined" gives PaymentDeclined; an empty or unknown name gives Unknown.
static PurchaseFailureReason PurchaseReason(const std::string& name) {
    for (auto r : {PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
                   PurchaseFailureReason::ProductUnavailable, PurchaseFailureReason::SignatureInvalid,
                   PurchaseFailureReason::UserCancelled, PurchaseFailureReason::PaymentDeclined,
                   PurchaseFailureReason::DuplicateTransaction})
        if (ToString(r) == name) return r;
    return PurchaseFailureReason::Unknown;
}

// PurchasingUnavailable is not in the loop because it is the fallback, also for an empty name.
static InitializationFailureReason InitReason(const std::string& name) {
    for (auto r : {InitializationFailureReason::NoProductsAvailable, InitializationFailureReason::AppNotKnown})
        if (ToString(r) == name) return r;
    return InitializationFailureReason::PurchasingUnavailable;
}

static std::string HmacHex(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         md, &len);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High half first, in lower case: the byte 0xAF becomes "af". VerifyReceipt compares this
        // text directly, so an upper-case signature would not match.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

ReceiptCheck VerifyReceipt(const std::string& receipt, const std::string& key) {
    ReceiptCheck c;
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and so
    // fails the next test.
    auto r = nlohmann::json::parse(receipt, nullptr, false);
    if (!r.is_object()) {
        c.error = "Receipt is not valid JSON";
        return c;
    }
    for (const char* k : {"Store", "TransactionID", "Payload", "Signature"})
        if (!r.contains(k) || !r[k].is_string()) {
            c.error = "Receipt is malformed";
            return c;
        }
    std::string payload = r["Payload"];
    // The HMAC covers the payload string exactly as received. Parsing it and dumping it again
    // could change spacing or key order and break the match.
    std::string expected = HmacHex(key, payload);
    std::string given = r["Signature"];
    // CRYPTO_memcmp reads the same number of bytes from both strings, so the lengths must be equal
    // before it runs. Its running time does not depend on where the contents differ.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
        c.error = "Receipt signature does not match";
        return c;
    }
    auto p = nlohmann::json::parse(payload, nullptr, false);
    // The outer TransactionID is not covered by the signature, so it has to equal the signed one
    // inside the payload. The result is filled from the payload alone.
    if (!p.is_object() || !p.contains("productId") || !p["productId"].is_string() || !p.contains("transactionId") ||
        !p["transactionId"].is_string() || p["transactionId"] != r["TransactionID"]) {
        c.error = "Receipt is malformed";
        return c;
    }
    c.valid = true;
    c.productId = p["productId"];
    c.transactionId = p["transactionId"];
    return c;
}

StoreSandbox::StoreSandbox(engine::World& w) : world(w) {
    auto file = world.GetResources().ContentFile("sandbox/store.json");
    std::error_code ec;
    // A missing file is no error: the catalogue stays empty, and Initialize reports
    // NoProductsAvailable until products are added by code.
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return;
    std::ifstream in(*file);
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        world.GetLog().Error("Store sandbox: sandbox/store.json is not a JSON object; the catalogue is empty");
        return;
    }
    if (j.contains("receiptKey") && j["receiptKey"].is_string()) receiptKey = j["receiptKey"];
    if (j.contains("products") && j["products"].is_array())
        for (auto& p : j["products"]) {
            // An entry without a string id is skipped and the rest still load. If two entries
            // share an id, the later one replaces the earlier.
            if (!p.is_object() || !p.contains("id") || !p["id"].is_string()) continue;
            CatalogueEntry e;
            e.id = p["id"];
            if (p.contains("price") && p["price"].is_number()) e.price = p["price"];
            e.priceText = p.value("priceText", std::string());
            e.currency = p.value("currency", std::string("USD"));
            e.title = p.value("title", std::string());
            AddCatalogueProduct(e);
        }
}

// Products already built by Initialize keep their old price and availability until it runs again.
void StoreSandbox::AddCatalogueProduct(CatalogueEntry entry) {
    std::string id = entry.id;
    catalogue[id] = std::move(entry);
}

// The pointer leads into `products` and goes stale when Initialize replaces that list, so later
// callbacks look the product up again by id.
Product* StoreSandbox::Find(const std::string& id) {
    for (auto& p : products)
        if (p.definition.id == id) return &p;
    return nullptr;
}

const Product* StoreSandbox::WithID(const std::string& id) const {
    for (auto& p : products)
        if (p.definition.id == id) return &p;
    return nullptr;
}

std::vector<std::string> StoreSandbox::PendingTransactions() const {
    std::vector<std::string> out;
    for (auto& t : pending) out.push_back(t.id);
    return out;
}

void StoreSandbox::Initialize(StoreListener l, const std::vector<ProductDefinition>& defs) {
    Outcome o = script.Take("Initialize");
    if (o.kind == Outcome::Kind::Drop) return;
    initializing = true;
    sandbox::Answer(world, latencySeconds, [this, o, l = std::move(l), defs] {
        initializing = false;
        // Set before the outcome is examined, since the failure reports below go through it as
        // well.
        listener = l;
        if (o.kind != Outcome::Kind::Succeed) {
            if (listener.onInitializeFailed) listener.onInitializeFailed(InitReason(o.error));
            return;
        }
        // Built aside and moved into `products` only on success, so a failed repeat leaves the
        // earlier list usable.
        std::vector<Product> list;
        bool any = false;
        for (auto& d : defs) {
            Product p;
            p.definition = d;
            if (p.definition.storeSpecificId.empty()) p.definition.storeSpecificId = d.id;
            // One match is enough for success. With definitions a and b and only a in the
            // catalogue, both end up in the list, but only a is marked available here.
            if (auto it = catalogue.find(d.id); it != catalogue.end()) {
                p.availableToPurchase = true;
                p.metadata = {it->second.price, it->second.priceText, it->second.currency, it->second.title};
                any = true;
            }
            // Ownership from earlier in this store's life is carried onto the fresh product, which
            // would otherwise have lost its receipt.
            if (auto it = owned.find(d.id); it != owned.end()) {
                p.hasReceipt = true;
                p.receipt = it->second.receipt;
                p.transactionID = it->second.id;
            }
            list.push_back(p);
        }
        if (!any) {
            if (listener.onInitializeFailed) listener.onInitializeFailed(InitializationFailureReason::NoProductsAvailable);
            return;
        }
        products = std::move(list);
        initialized = true;
        if (listener.onInitialized) listener.onInitialized();
        // Purchases left unfinished come again, as a store does at start-up.
        auto again = pending;
        // Walks a copy because Deliver erases finished transactions from `pending`, which would
        // invalidate the loop's iterators.
        for (auto& t : again) Deliver(t);
    });
}

// The refusal is decided at the call but reported through Answer, like other results. The first
// matching reason wins, so an uninitialized store reports PurchasingUnavailable even for an
// unknown product. `purchasing` covers the whole store, so one open purchase blocks the others
// too, while a transaction in `pending` blocks just its own product.
void StoreSandbox::InitiatePurchase(const std::string& productId) {
    std::optional<PurchaseFailureReason> refusal;
    const Product* p = WithID(productId);
    if (!initialized) refusal = PurchaseFailureReason::PurchasingUnavailable;
    else if (!p || !p->availableToPurchase) refusal = PurchaseFailureReason::ProductUnavailable;
    else if (purchasing) refusal = PurchaseFailureReason::ExistingPurchasePending;
    else if (std::any_of(pending.begin(), pending.end(), [&](const Transaction& t) { return t.productId == productId; }))
        refusal = PurchaseFailureReason::ExistingPurchasePending;
    else if (p->definition.type != ProductType::Consumable && owned.count(productId))
        refusal = PurchaseFailureReason::DuplicateTransaction;
    if (refusal) {
        // Copied, because `p` may be stale by the time the answer runs. An unknown id gets a
        // made-up consumable definition so the listener still sees which id was refused.
        Product shown;
        if (p) shown = *p;
        else shown.definition = ProductDefinition{productId, ProductType::Consumable, productId};
        sandbox::Answer(world, latencySeconds, [this, shown, r = *refusal] {
            if (listener.onPurchaseFailed) listener.onPurchaseFailed(shown, r);
        });
        return;
    }
    // Taken only after the refusal checks, so a refused purchase does not use up a scripted
    // outcome.
    Outcome o = script.Take("Purchase");
    purchasing = productId;
    if (o.kind == Outcome::Kind::Drop) return;  // the store never answers; the purchase stays in progress
    sandbox::Answer(world, latencySeconds, [this, o, productId] {
        // Cleared before the listener is called, so it can start the next purchase from inside its
        // callback.
        purchasing.reset();
        Product* prod = Find(productId);
        if (!prod) return;
        if (o.kind == Outcome::Kind::Cancel) {
            if (listener.onPurchaseFailed) listener.onPurchaseFailed(*prod, PurchaseFailureReason::UserCancelled);
            return;
        }
        if (o.kind == Outcome::Kind::Fail) {
            if (listener.onPurchaseFailed) listener.onPurchaseFailed(*prod, PurchaseReason(o.error));
            return;
        }
        Transaction t;
        // The counter keeps ids distinct within this store even if the random part repeats.
        t.id = "SANDBOX." + sandbox::RandomHex(8) + "." + std::to_string(nextTransaction++);
        t.productId = productId;
        t.receipt = SignReceipt(productId, t.id);
        Deliver(t);
    });
}

std::string StoreSandbox::SignReceipt(const std::string& productId, const std::string& transactionId) const {
    // Dumped once, and the same string is both signed and embedded. It sits in the receipt as a
    // JSON string, so parsing the receipt gives VerifyReceipt back the very bytes that were
    // signed.
    std::string payload = ordered_json{{"productId", productId}, {"transactionId", transactionId}}.dump();
    return ordered_json{{"Store", "SandboxStore"},
                        {"TransactionID", transactionId},
                        {"Payload", payload},
                        {"Signature", HmacHex(receiptKey, payload)}}
        .dump();
}

// Serves new purchases and repeats from `pending` alike. If the product is not in the current
// list, nothing happens and a waiting transaction stays for a later Initialize.
void StoreSandbox::Deliver(const Transaction& t) {
    Product* prod = Find(t.productId);
    if (!prod) return;
    // Filled in before the listener runs, since the event is built from this product and has to
    // carry the receipt.
    prod->hasReceipt = true;
    prod->receipt = t.receipt;
    prod->transactionID = t.id;
    // With no handler set, the purchase counts as complete.
    PurchaseProcessingResult res =
        listener.processPurchase ? listener.processPurchase(PurchaseEvent{*prod}) : PurchaseProcessingResult::Complete;
    // Searched only after the listener has returned, because it may have changed `pending`. The
    // search is by transaction id, so a repeat that is left pending again is not stored twice.
    auto it = std::find_if(pending.begin(), pending.end(), [&](const Transaction& x) { return x.id == t.id; });
    if (res == PurchaseProcessingResult::Pending) {
        if (it == pending.end()) pending.push_back(t);
        return;
    }
    if (it != pending.end()) pending.erase(it);
    if (prod->definition.type != ProductType::Consumable) {
        // A non-consumable already owned is not counted a second time. Consumables count on each
        // completion and stay out of `owned`, so they can be bought again.
        if (!owned.count(t.productId)) ++completed;
        owned[t.productId] = t;
    } else {
        ++completed;
    }
}

void StoreSandbox::ConfirmPendingPurchase(const std::string& productId) {
    auto it = std::find_if(pending.begin(), pending.end(), [&](const Transaction& t) { return t.productId == productId; });
    if (it == pending.end()) {
        world.GetLog().Warning("Store: no pending purchase of " + productId + " to confirm");
        return;
    }
    // Copied before the erase, which invalidates the iterator.
    Transaction t = *it;
    pending.erase(it);
    Product* prod = Find(t.productId);
    if (prod && prod->definition.type != ProductType::Consumable) owned[t.productId] = t;
    ++completed;
}

// The callback gets false if the store is not initialized when the answer runs, or if the outcome
// is not a success; no purchases are replayed then.
void StoreSandbox::RestoreTransactions(std::function<void(bool)> callback) {
    Outcome o = script.Take("Restore");
    if (o.kind == Outcome::Kind::Drop) return;
    sandbox::Answer(world, latencySeconds, [this, o, callback] {
        bool ok = initialized && o.kind == Outcome::Kind::Succeed;
        if (ok) {
            std::vector<Transaction> list;
            // The copy keeps the loop valid if the listener changes `owned`, for example by
            // confirming a purchase.
            for (auto& [id, t] : owned) list.push_back(t);
            for (auto& t : list) {
                Product* prod = Find(t.productId);
                if (!prod) continue;
                prod->hasReceipt = true;
                prod->receipt = t.receipt;
                prod->transactionID = t.id;
                // The reply is ignored: a restored purchase is already finished, so it neither
                // enters `pending` nor raises `completed`.
                if (listener.processPurchase) listener.processPurchase(PurchaseEvent{*prod});
            }
        }
        if (callback) callback(ok);
    });
}

}  // namespace platform::store
