// Real-money purchases: the service credits a store purchase only for a receipt the store
// signed, once per store transaction, with the catalogue item's bundled currency.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BackendTestSupport.h"
#include "platform/store/StoreReceiptVerifier.h"
#include "platform/store/StoreSandbox.h"

using namespace backendtest;
using namespace platform::store;

namespace {

// Joins the sandbox store to the service under one shared key, so the tests redeem receipts that
// went through a real purchase flow and carry a matching signature.
struct ReceiptFixture : ServiceFixture {
    vtest::TestWorld tw{"store"};
    // Filled by the purchase callback, newest last.
    std::vector<std::string> receipts;

    // The verifier is part of the settings the service is opened with, so this override opens the
    // service itself.
    void SetUp() override {
        auto s = Settings();
        s.receiptVerifier = std::make_shared<StoreReceiptVerifier>(StoreSandbox::kDefaultReceiptKey);
        svc = OpenOrDie(s);
        // Both items cost 0 GE because the real payment happens in the store. The first bundles
        // 100 GE and "daily" bundles nothing. "not_sold" is left out here but offered by the store
        // below, which yields a well-signed receipt for an item the service does not know.
        ASSERT_TRUE(svc->SetCatalogItems(
            "Currency", {{"gems_100", "100 Gems", {{"GE", 0}}, {{"GE", 100}}}, {"daily", "Daily", {{"GE", 0}}, {}}}));
        auto& store = tw->Service<StoreSandbox>();
        // The store must sign with the key the verifier checks against, or every receipt would be
        // refused.
        store.SetReceiptKey(StoreSandbox::kDefaultReceiptKey);
        for (const char* id : {"gems_100", "daily", "not_sold"}) store.AddCatalogueProduct({id, 0.99, "$0.99", "USD", id});
        StoreListener l;
        l.processPurchase = [this](const PurchaseEvent& e) {
            receipts.push_back(e.purchasedProduct.receipt);
            return PurchaseProcessingResult::Complete;
        };
        store.Initialize(l, {{"gems_100", ProductType::Consumable, ""},
                             {"daily", ProductType::Consumable, ""},
                             {"not_sold", ProductType::Consumable, ""}});
        tw.Step(2);
    }
    // Runs a whole purchase and returns the newest receipt. The world has to be stepped after the
    // request because the receipt arrives through the callback. If none has arrived at all, the
    // result is empty.
    std::string Receipt(const std::string& product) {
        tw->Service<StoreSandbox>().InitiatePurchase(product);
        tw.Step(2);
        return receipts.empty() ? "" : receipts.back();
    }
    int Gems(const std::string& ticket) { return svc->GetUserInventory(ticket).Value().virtualCurrency.at("GE"); }
};

}  // namespace

TEST_F(ReceiptFixture, RedeemingCreditsTheBundleOnceAndRecordsThePurchase) {
    auto me = Player("buyer");
    std::string receipt = Receipt("gems_100");
    auto r = svc->RedeemStoreReceipt(me.sessionTicket, "Currency", receipt);
    ASSERT_TRUE(r) << r.Err().Report();
    EXPECT_EQ(r.Value().productId, "gems_100");
    // credited holds what this receipt added and balances the totals afterwards. They agree here
    // only because the player started at 0.
    EXPECT_EQ(r.Value().credited, (std::map<std::string, int>{{"GE", 100}}));
    EXPECT_EQ(r.Value().balances.at("GE"), 100);
    EXPECT_EQ(Gems(me.sessionTicket), 100);
    auto inv = svc->GetUserInventory(me.sessionTicket).Value();
    ASSERT_EQ(inv.items.size(), 1u);
    EXPECT_EQ(inv.items[0].itemId, "gems_100");
    EXPECT_EQ(inv.items[0].catalogVersion, "Currency");
    EXPECT_EQ(inv.items[0].unitPrice, 0);

    // The same receipt again, from this player or another, after a restart too: refused, no credit.
    EXPECT_EQ(svc->RedeemStoreReceipt(me.sessionTicket, "Currency", receipt).Err().code, ErrorCode::ReceiptAlreadyUsed);
    // The spent mark belongs to the store transaction, not to the player, so handing the receipt
    // to another account gains nothing.
    auto other = Player("someone-else");
    EXPECT_EQ(svc->RedeemStoreReceipt(other.sessionTicket, "Currency", receipt).Err().code,
              ErrorCode::ReceiptAlreadyUsed);
    // The running service has to be released first, because a second one on the same database file
    // is refused as locked.
    svc.reset();
    auto s = Settings();
    s.receiptVerifier = std::make_shared<StoreReceiptVerifier>(StoreSandbox::kDefaultReceiptKey);
    svc = OpenOrDie(s);
    // The old ticket ended with the old service. The same custom id leads back to the same account
    // and its 100 GE.
    me = Player("buyer");
    EXPECT_EQ(svc->RedeemStoreReceipt(me.sessionTicket, "Currency", receipt).Err().code, ErrorCode::ReceiptAlreadyUsed);
    EXPECT_EQ(Gems(me.sessionTicket), 100);

    // A second purchase is a new transaction.
    ASSERT_TRUE(svc->RedeemStoreReceipt(me.sessionTicket, "Currency", Receipt("gems_100")));
    // The product is the same but the transaction is not, so the bundle is credited again: 100 +
    // 100.
    EXPECT_EQ(Gems(me.sessionTicket), 200);
}

TEST_F(ReceiptFixture, RefusesForgedUnknownAndUnsignedReceipts) {
    auto me = Player("buyer");
    std::string good = Receipt("gems_100");
    std::string forged = good;
    // The replacement has the same length and keeps the JSON well formed, so only the signature
    // check can object. The catalogue has no gems_999 either, yet the expected answer is
    // InvalidReceipt, not NotFound: the signature is checked before the product is looked up.
    forged.replace(forged.find("gems_100"), 8, "gems_999");  // the payload no longer matches its signature
    // The first row pairs a good receipt with a bad ticket, so the session is what refuses it. The
    // last row has a valid signature and fails at the catalogue.
    struct Case {
        const char* name;
        std::string ticket, receipt;
        ErrorCode code;
    } cases[] = {
        {"no session", "not-a-ticket", good, ErrorCode::NotSignedIn},
        {"empty", me.sessionTicket, "", ErrorCode::InvalidReceipt},
        {"not JSON", me.sessionTicket, "{receipt", ErrorCode::InvalidReceipt},
        {"forged payload", me.sessionTicket, forged, ErrorCode::InvalidReceipt},
        {"product not in the catalogue", me.sessionTicket, Receipt("not_sold"), ErrorCode::NotFound},
    };
    for (const auto& c : cases) {
        auto r = svc->RedeemStoreReceipt(c.ticket, "Currency", c.receipt);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.Err().code, c.code) << c.name;
    }
    // Read once after all the rows: none of them may have credited currency or recorded an item.
    EXPECT_EQ(Gems(me.sessionTicket), 0);
    EXPECT_TRUE(svc->GetUserInventory(me.sessionTicket).Value().items.empty());

    // A refused product leaves its receipt unspent; the good one still redeems.
    EXPECT_TRUE(svc->RedeemStoreReceipt(me.sessionTicket, "Currency", good));

    // Signed with another key: refused.
    auto s = Settings();
    // The fixture's service still holds its own database, so this one needs another file.
    s.databasePath = dir.File("other.sqlite");
    s.receiptVerifier = std::make_shared<StoreReceiptVerifier>("another-key");
    auto strict = OpenOrDie(s);
    // The new database starts without a catalogue. Publishing the item leaves the signature as the
    // only reason to refuse.
    ASSERT_TRUE(strict->SetCatalogItems("Currency", {{"gems_100", "100 Gems", {{"GE", 0}}, {{"GE", 100}}}}));
    auto p = strict->LoginWithCustomID("VEXMORA", "buyer", true).Value();
    EXPECT_EQ(strict->RedeemStoreReceipt(p.sessionTicket, "Currency", Receipt("gems_100")).Err().code,
              ErrorCode::InvalidReceipt);
    // Without a verifier every receipt is refused.
    s.databasePath = dir.File("none.sqlite");
    s.receiptVerifier = nullptr;
    auto none = OpenOrDie(s);
    auto q = none->LoginWithCustomID("VEXMORA", "buyer", true).Value();
    // This service has no catalogue item for the product, yet the answer is InvalidReceipt, so the
    // missing verifier is noticed first.
    EXPECT_EQ(none->RedeemStoreReceipt(q.sessionTicket, "Currency", Receipt("gems_100")).Err().code,
              ErrorCode::InvalidReceipt);
}

TEST_F(ReceiptFixture, AnItemWithoutABundleIsRecordedAndCreditsNothing) {
    auto me = Player("buyer");
    // As with PurchaseItem, an empty catalogue name stands for "Currency".
    auto r = svc->RedeemStoreReceipt(me.sessionTicket, "", Receipt("daily"));
    ASSERT_TRUE(r) << r.Err().Report();
    // No bundle gives an empty map, not an entry of 0. The purchase is still recorded, so the
    // inventory shows it.
    EXPECT_TRUE(r.Value().credited.empty());
    EXPECT_EQ(Gems(me.sessionTicket), 0);
    EXPECT_EQ(svc->GetUserInventory(me.sessionTicket).Value().items.size(), 1u);
}

TEST(BackendCatalogBundles, PublishedCatalogueKeepsBundlesAndRejectsBadOnes) {
    vtest::TempDir dir;
    std::filesystem::create_directories(dir.File("content/catalogs"));
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the service opens and reads the folder.
        std::ofstream(dir.File("content/catalogs/Currency.json"))
            << R"({"Items":[{"ItemId":"p","DisplayName":"P","VirtualCurrencyPrices":{"GE":0},"BundledVirtualCurrencies":{"GE":55}}]})";
        std::ofstream(dir.File("content/catalogs/Bad.json"))
            << R"({"Items":[{"ItemId":"q","BundledVirtualCurrencies":{"XX":5}}]})";
    }
    auto s = SettingsFor(dir.File("db.sqlite"));
    s.contentDir = dir.File("content");
    auto svc = OpenOrDie(s);
    auto me = svc->LoginWithCustomID("VEXMORA", "d", true).Value();
    auto items = svc->GetCatalogItems(me.sessionTicket, "Currency");
    ASSERT_TRUE(items);
    // The bundle of 55 must survive the way from the JSON file through the database to the answer.
    EXPECT_EQ(items.Value()[0].bundledVirtualCurrencies, (std::map<std::string, int>{{"GE", 55}}));
    // A bundle in the unknown currency XX rejects that whole catalogue and leaves a warning. The
    // service still starts and the good catalogue is still served.
    EXPECT_FALSE(svc->GetCatalogItems(me.sessionTicket, "Bad"));
    EXPECT_FALSE(svc->StartupWarnings().empty());
}
