/*
 * Exercises the sandbox store from product set-up through purchase, receipt check, confirmation
 * and restore. The game side is a listener: the store queues its answers and calls it on later
 * steps, and the fixture logs those calls as short strings in one ordered list. The value returned
 * by processPurchase decides whether a purchase completes or stays pending until it is confirmed.
 * Receipts are signed with a key, and the tests check them both through the store and with a free
 * function that takes the key. Scripted outcomes force failures of a single call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/store/StoreSandbox.h"
#include "support/Harness.h"

using namespace platform::store;
using platform::sandbox::Outcome;

namespace {

// The listener's callbacks capture this object, so it must stay in place and alive while the store
// may still call them.
struct StoreWorld {
    vtest::TestWorld tw;
    std::vector<std::string> events;
    std::vector<PurchaseEvent> purchases;
    // Read each time a purchase is delivered, so a test can change it between purchases.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;

    StoreSandbox& S() { return tw->Service<StoreSandbox>(); }
    StoreListener Listener() {
        StoreListener l;
        l.onInitialized = [this] { events.push_back("initialized"); };
        l.onInitializeFailed = [this](InitializationFailureReason r) { events.push_back("init failed " + ToString(r)); };
        l.processPurchase = [this](const PurchaseEvent& e) {
            purchases.push_back(e);
            events.push_back("process " + e.purchasedProduct.definition.id);
            return answer;
        };
        l.onPurchaseFailed = [this](const Product& p, PurchaseFailureReason r) {
            events.push_back("failed " + p.definition.id + " " + ToString(r));
        };
        return l;
    }
    // Three products are asked for but two are on sale, which leaves one known yet unavailable.
    // Calling this again acts as a restart of the store. It clears the events but not the
    // purchases, so deliveries from before and after can be compared.
    void Init(std::vector<ProductDefinition> defs = {{"gems_100", ProductType::Consumable, ""},
                                                     {"no_ads", ProductType::NonConsumable, ""},
                                                     {"not_in_store", ProductType::Consumable, ""}}) {
        S().AddCatalogueProduct({"gems_100", 0.99, "$0.99", "USD", "100 Gems"});
        S().AddCatalogueProduct({"no_ads", 2.99, "$2.99", "USD", "No ads"});
        events.clear();
        S().Initialize(Listener(), defs);
        tw.Step(2);
    }
    // Returns the newest event only if the purchase added one, and an empty string otherwise, so
    // an old event can not pass for the answer.
    std::string Buy(const std::string& id) {
        size_t before = events.size();
        S().InitiatePurchase(id);
        tw.Step(2);
        return events.size() > before ? events.back() : "";
    }
};

}  // namespace

TEST(StoreSandbox, PurchaseGivesASignedReceiptTheBackendCanCheck) {
    StoreWorld sw;
    sw.Init();
    ASSERT_EQ(sw.events, std::vector<std::string>{"initialized"});
    EXPECT_TRUE(sw.S().IsInitialized());
    const Product* gems = sw.S().WithID("gems_100");
    ASSERT_TRUE(gems && gems->availableToPurchase);
    EXPECT_EQ(gems->metadata.localizedPriceString, "$0.99");
    EXPECT_DOUBLE_EQ(gems->metadata.localizedPrice, 0.99);
    // The definition left the store id empty, and the product's own id takes its place.
    EXPECT_EQ(gems->definition.storeSpecificId, "gems_100");
    // A product that was asked for but is not on sale can still be looked up, marked unavailable.
    // An id that was not asked for gives null.
    EXPECT_FALSE(sw.S().WithID("not_in_store")->availableToPurchase);
    EXPECT_EQ(sw.S().WithID("unknown"), nullptr);

    sw.S().InitiatePurchase("gems_100");
    EXPECT_TRUE(sw.purchases.empty()) << "never inside the call";
    sw.tw.Step(2);
    ASSERT_EQ(sw.purchases.size(), 1u);
    const Product& p = sw.purchases[0].purchasedProduct;
    EXPECT_TRUE(p.hasReceipt);
    EXPECT_FALSE(p.transactionID.empty());
    ReceiptCheck ok = sw.S().VerifyReceipt(p.receipt);
    EXPECT_TRUE(ok.valid) << ok.error;
    EXPECT_EQ(ok.productId, "gems_100");
    EXPECT_EQ(ok.transactionId, p.transactionID);
    EXPECT_EQ(sw.S().CompletedCount(), 1);

    // A receipt altered to name another product, a made-up one, or one checked with another key.
    auto r = nlohmann::json::parse(p.receipt);
    // The payload is JSON text held as a string inside the receipt, so it is parsed separately and
    // dumped back. The signature is left as it was and no longer fits the changed product id.
    auto payload = nlohmann::json::parse(r["Payload"].get<std::string>());
    payload["productId"] = "gems_10000";
    r["Payload"] = payload.dump();
    EXPECT_EQ(sw.S().VerifyReceipt(r.dump()).error, "Receipt signature does not match");
    EXPECT_FALSE(sw.S().VerifyReceipt(r.dump()).valid);
    // The two errors differ: this text is valid JSON that lacks the needed parts, while the next
    // one does not parse at all.
    EXPECT_EQ(VerifyReceipt("{\"Store\":\"SandboxStore\"}", StoreSandbox::kDefaultReceiptKey).error, "Receipt is malformed");
    EXPECT_EQ(VerifyReceipt("not a receipt", StoreSandbox::kDefaultReceiptKey).error, "Receipt is not valid JSON");
    EXPECT_FALSE(VerifyReceipt(p.receipt, "another-key").valid);
    EXPECT_TRUE(VerifyReceipt(p.receipt, StoreSandbox::kDefaultReceiptKey).valid);
}

TEST(StoreSandbox, InitialisationFailures) {
    {
        StoreWorld sw;
        sw.S().Initialize(sw.Listener(), {{"nothing_sold", ProductType::Consumable, ""}});
        sw.tw.Step(2);
        EXPECT_EQ(sw.events, std::vector<std::string>{"init failed NoProductsAvailable"});
        // Buying after a failed start is answered through the listener with a reason, not ignored.
        EXPECT_EQ(sw.Buy("nothing_sold"), "failed nothing_sold PurchasingUnavailable");
    }
    {
        StoreWorld sw;
        // The scripted text is the name of a failure reason and reaches the listener as that
        // reason.
        sw.S().Script().Next("Initialize", Outcome::Failed("AppNotKnown"));
        sw.Init();
        EXPECT_EQ(sw.events, std::vector<std::string>{"init failed AppNotKnown"});
        EXPECT_FALSE(sw.S().IsInitialized());
    }
}

TEST(StoreSandbox, PurchaseFailuresCarryTheirReasons) {
    StoreWorld sw;
    sw.Init();
    sw.S().Script().Next("Purchase", Outcome::Cancelled());
    EXPECT_EQ(sw.Buy("gems_100"), "failed gems_100 UserCancelled");
    sw.S().Script().Next("Purchase", Outcome::Failed("PaymentDeclined"));
    EXPECT_EQ(sw.Buy("gems_100"), "failed gems_100 PaymentDeclined");
    // Text that names no known reason is reported as Unknown.
    sw.S().Script().Next("Purchase", Outcome::Failed("the card melted"));
    EXPECT_EQ(sw.Buy("gems_100"), "failed gems_100 Unknown");
    EXPECT_EQ(sw.Buy("not_in_store"), "failed not_in_store ProductUnavailable");
    EXPECT_EQ(sw.Buy("unknown"), "failed unknown ProductUnavailable");
    EXPECT_TRUE(sw.purchases.empty());

    // One purchase at a time.
    sw.S().InitiatePurchase("gems_100");
    // Called before any step, so the first purchase is still open. The refusal is queued behind
    // it, which is why the last two events are read in this order.
    sw.S().InitiatePurchase("no_ads");
    sw.tw.Step(2);
    EXPECT_EQ(sw.events[sw.events.size() - 2], "process gems_100");
    EXPECT_EQ(sw.events.back(), "failed no_ads ExistingPurchasePending");

    // A consumable sells again; an owned non-consumable does not.
    EXPECT_EQ(sw.Buy("gems_100"), "process gems_100");
    // The earlier attempt at this product was refused and left nothing owned, so this first real
    // purchase goes through and the repeat below fails.
    EXPECT_EQ(sw.Buy("no_ads"), "process no_ads");
    EXPECT_TRUE(sw.S().Owns("no_ads"));
    EXPECT_EQ(sw.Buy("no_ads"), "failed no_ads DuplicateTransaction");
}

TEST(StoreSandbox, PendingPurchasesWaitForConfirmationAndComeBackAtStart) {
    StoreWorld sw;
    sw.Init();
    // With this answer the transaction stays open: it is listed as pending, is not counted as
    // completed, and blocks another purchase of the same product.
    sw.answer = PurchaseProcessingResult::Pending;
    EXPECT_EQ(sw.Buy("gems_100"), "process gems_100");
    ASSERT_EQ(sw.S().PendingTransactions().size(), 1u);
    EXPECT_EQ(sw.S().CompletedCount(), 0);
    EXPECT_EQ(sw.Buy("gems_100"), "failed gems_100 ExistingPurchasePending");

    // The next start of the store hands the unfinished purchase over again.
    sw.answer = PurchaseProcessingResult::Pending;
    // The answer is still Pending, so the redelivered purchase stays open for the confirmation
    // below.
    sw.Init();
    EXPECT_EQ(sw.events, (std::vector<std::string>{"initialized", "process gems_100"}));
    // The first entry is the original delivery and the last is the one after the restart. Equal
    // ids show it is the same purchase and not a new one.
    EXPECT_EQ(sw.purchases.back().purchasedProduct.transactionID, sw.purchases.front().purchasedProduct.transactionID);

    sw.S().ConfirmPendingPurchase("gems_100");
    EXPECT_TRUE(sw.S().PendingTransactions().empty());
    EXPECT_EQ(sw.S().CompletedCount(), 1);
    // The purchase is already closed, so a second confirmation finds nothing and only logs a
    // warning.
    sw.S().ConfirmPendingPurchase("gems_100");
    EXPECT_TRUE(sw.tw.Log().Has(engine::LogLevel::Warning, "Store: no pending purchase of gems_100 to confirm"));
}

TEST(StoreSandbox, RestoreHandsOwnedProductsBack) {
    StoreWorld sw;
    sw.Init();
    EXPECT_EQ(sw.Buy("no_ads"), "process no_ads");
    EXPECT_EQ(sw.Buy("gems_100"), "process gems_100");
    // Optional, so that no answer yet can be told apart from an answer of false.
    std::optional<bool> restored;
    sw.S().RestoreTransactions([&](bool ok) { restored = ok; });
    sw.tw.Step(2);
    EXPECT_EQ(restored, true);
    // Before the restore the last event was for gems_100, so this one must come from the restore.
    EXPECT_EQ(sw.events.back(), "process no_ads") << "consumables are not restored";
    sw.S().Script().Next("Restore", Outcome::Failed(""));
    // The variable still holds true from the first restore, so reading false afterwards proves
    // that the callback ran again.
    sw.S().RestoreTransactions([&](bool ok) { restored = ok; });
    sw.tw.Step(2);
    EXPECT_EQ(restored, false);
}

TEST(StoreSandbox, CatalogueAndKeyFromTheSettingsFile) {
    vtest::TempDir content;
    std::filesystem::create_directories(std::filesystem::path(content.Path()) / "sandbox");
    std::ofstream(std::filesystem::path(content.Path()) / "sandbox/store.json")
        << R"({"receiptKey":"operator-key","products":[{"id":"gems_500","price":4.99,"priceText":"$4.99"}]})";
    auto o = vtest::DefaultOptions("store");
    o.contentDir = content.Path();
    // The world is created after the file is written, since its store takes the products and key
    // from there.
    vtest::TestWorld tw(o);
    auto& s = tw->Service<StoreSandbox>();
    std::string receipt;
    StoreListener l;
    // Only this callback is set; a start and a purchase that both succeed must work with the
    // others empty.
    l.processPurchase = [&](const PurchaseEvent& e) {
        receipt = e.purchasedProduct.receipt;
        return PurchaseProcessingResult::Complete;
    };
    s.Initialize(l, {{"gems_500", ProductType::Consumable, ""}});
    tw.Step(2);
    EXPECT_EQ(s.WithID("gems_500")->metadata.localizedPriceString, "$4.99");
    s.InitiatePurchase("gems_500");
    tw.Step(2);
    EXPECT_TRUE(VerifyReceipt(receipt, "operator-key").valid);
    // The key in the settings replaces the built-in one, so the same receipt fails against the
    // default.
    EXPECT_FALSE(VerifyReceipt(receipt, StoreSandbox::kDefaultReceiptKey).valid);
}
