/*
 * Keeps item catalogues as database rows and lets signed-in players obtain items, by spending a
 * virtual currency or by redeeming a store receipt. A write checks the whole list, then replaces
 * one version in a single transaction; a read rebuilds the items in their listed order. Both ways
 * of obtaining an item search that rebuilt list, then change balances and add an inventory row in
 * one transaction. A redemption also stores the receipt's transaction id, which is what refuses a
 * second use. Database work holds the backend's mutex, but the receipt verifier is asked without
 * it.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <variant>

namespace platform::backend {

// ---- catalogue, purchases and store receipts ----

void BackendService::Impl::PutCatalog(const std::string& version, const std::vector<CatalogItem>& items) {
    // The old rows go first, so items missing from the new list disappear. The caller must hold a
    // transaction, or a failed insert would leave the version half written.
    db.Prepare("DELETE FROM catalog_items WHERE catalog = ?").Bind(1, version).Run();
    // Row order is stored explicitly because Catalog sorts by it: the first item gets 0, the
    // second 1.
    int64_t pos = 0;
    for (const auto& item : items) {
        nlohmann::ordered_json prices = nlohmann::ordered_json::object();
        for (const auto& [c, p] : item.virtualCurrencyPrices) prices[c] = p;
        nlohmann::ordered_json bundle = nlohmann::ordered_json::object();
        for (const auto& [c, a] : item.bundledVirtualCurrencies) bundle[c] = a;
        db.Prepare(
              "INSERT INTO catalog_items(catalog, item_id, display_name, prices, position, bundle) "
              "VALUES(?, ?, ?, ?, ?, ?)")
            .Bind(1, version)
            .Bind(2, item.itemId)
            .Bind(3, item.displayName)
            .Bind(4, prices.dump())
            .Bind(5, pos++)
            .Bind(6, bundle.dump())
            .Run();
    }
}

// Reads only its arguments and the set of known currencies, so a bad list is refused before any
// row is touched. An empty list passes.
std::optional<Error> BackendService::Impl::CheckCatalog(const std::string& version, const std::vector<CatalogItem>& items) const {
    if (version.empty()) return MakeError(ErrorCode::InvalidRequest, "empty catalogue version");
    std::set<std::string> seen;
    for (const auto& item : items) {
        if (item.itemId.empty()) return MakeError(ErrorCode::InvalidRequest, "catalogue item without an id");
        // insert reports false when the id is already in the set, which catches a repeat anywhere
        // in the list, not just next to its twin.
        if (!seen.insert(item.itemId).second)
            return MakeError(ErrorCode::InvalidRequest, "catalogue item " + item.itemId + " listed twice");
        for (const auto& [c, p] : item.virtualCurrencyPrices) {
            if (!currencies.count(c))
                return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " priced in unknown " + c);
            if (p < 0) return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " has a negative price");
        }
        for (const auto& [c, a] : item.bundledVirtualCurrencies) {
            if (!currencies.count(c))
                return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " bundles unknown " + c);
            if (a < 0) return MakeError(ErrorCode::InvalidRequest, "item " + item.itemId + " bundles a negative amount");
        }
    }
    return std::nullopt;
}

// An unknown version and one stored without items both give an empty vector; callers decide what
// that means.
std::vector<CatalogItem> BackendService::Impl::Catalog(const std::string& version) {
    std::vector<CatalogItem> out;
    auto& st = db.Prepare(
        "SELECT item_id, display_name, prices, bundle FROM catalog_items WHERE catalog = ? ORDER BY position");
    st.Bind(1, version);
    while (st.Step()) {
        CatalogItem item;
        item.itemId = st.Text(0);
        item.displayName = st.Text(1);
        // With exceptions turned off, malformed text parses to a discarded value that is not an
        // object, so the item is still returned, just without prices. The bundle column is read
        // the same way.
        auto prices = nlohmann::json::parse(st.Text(2), nullptr, false);
        if (prices.is_object())
            for (auto& [c, p] : prices.items())
                if (p.is_number_integer()) item.virtualCurrencyPrices[c] = p.get<int>();
        auto bundle = nlohmann::json::parse(st.Text(3), nullptr, false);
        if (bundle.is_object())
            for (auto& [c, a] : bundle.items())
                if (a.is_number_integer()) item.bundledVirtualCurrencies[c] = a.get<int>();
        out.push_back(std::move(item));
    }
    return out;
}

// An empty version means the primary catalogue from the settings.
Result<std::vector<CatalogItem>> BackendService::GetCatalogItems(const std::string& ticket,
                                                                 const std::string& catalogVersion) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    return Guarded([&]() -> Result<std::vector<CatalogItem>> {
        // The session comes first, so a caller who is not signed in gets NotSignedIn whether or
        // not the catalogue exists.
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        auto items = impl->Catalog(version);
        if (items.empty()) return MakeError(ErrorCode::NotFound, "catalogue " + version + " not found");
        return items;
    });
}

// The price is the caller's expectation, not an instruction: it has to match the catalogue before
// anything is charged.
Result<PurchaseResult> BackendService::PurchaseItem(const std::string& ticket, const std::string& catalogVersion,
                                                    const std::string& itemId, int price,
                                                    const std::string& currency) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    if (auto e = impl->CheckCurrency(currency, price)) return *e;
    return Guarded([&]() -> Result<PurchaseResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        auto items = impl->Catalog(version);
        auto item = std::find_if(items.begin(), items.end(), [&](const CatalogItem& c) { return c.itemId == itemId; });
        if (item == items.end())
            return MakeError(ErrorCode::NotFound, "item " + itemId + " not found in catalogue " + version);
        auto p = item->virtualCurrencyPrices.find(currency);
        // An item priced at 100 but requested at 90 is refused, and so is one not sold in this
        // currency at all. A client holding an outdated price is therefore never charged a
        // different one.
        if (p == item->virtualCurrencyPrices.end() || p->second != price)
            return MakeError(ErrorCode::WrongPrice,
                             "item " + itemId + " does not cost " + std::to_string(price) + " " + currency);
        const int64_t now = impl->Now();
        // The balance change and the inventory row belong together: if the insert fails, the
        // payment is rolled back with it.
        Transaction tx(impl->db);
        int balance = impl->Balance(player, currency);
        // A balance equal to the price is enough. With 120 and a price of 100 the player keeps 20;
        // with 100 the balance becomes 0.
        if (balance < price)
            return MakeError(ErrorCode::InsufficientFunds,
                             currency + " balance " + std::to_string(balance) + " is below " + std::to_string(price));
        impl->SetBalance(player, currency, balance - price);
        impl->db
            .Prepare(
                "INSERT INTO inventory(player, catalog, item_id, display_name, unit_price, unit_currency, purchased_at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, player)
            .Bind(2, version)
            .Bind(3, itemId)
            .Bind(4, item->displayName)
            .Bind(5, int64_t(price))
            .Bind(6, currency)
            .Bind(7, now)
            .Run();
        // Must be read before another insert on this connection, since it names the latest
        // inserted row.
        const int64_t instance = impl->db.LastInsertId();
        tx.Commit();
        ItemInstance it;
        it.itemInstanceId = InstanceId(instance);
        it.itemId = itemId;
        it.catalogVersion = version;
        it.displayName = item->displayName;
        it.unitPrice = price;
        it.unitCurrency = currency;
        it.purchaseDate = FromMillis(now);
        return PurchaseResult{{it}};
    });
}

// Checks the session, asks the store, then checks the session again and books the result. Failures
// before the commit leave the receipt unredeemed, so it can be presented again.
Result<ReceiptRedemption> BackendService::RedeemStoreReceipt(const std::string& ticket,
                                                             const std::string& catalogVersion,
                                                             const std::string& receipt) {
    const std::string version = catalogVersion.empty() ? settings.primaryCatalogVersion : catalogVersion;
    if (receipt.empty()) return MakeError(ErrorCode::InvalidReceipt, "empty receipt");
    {
        // A stranger learns nothing about receipts.
        std::lock_guard lock(mutex);
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
    }
    if (!settings.receiptVerifier) return MakeError(ErrorCode::InvalidReceipt, "no store to check receipts with");
    // The store is asked outside the lock, as the token issuers are.
    ReceiptVerification checked = settings.receiptVerifier->VerifyReceipt(receipt);
    if (auto* refused = std::get_if<ReceiptRefusal>(&checked))
        return MakeError(ErrorCode::InvalidReceipt, "receipt refused: " + refused->reason);
    const VerifiedReceipt v = std::get<VerifiedReceipt>(checked);
    // Both fields are needed later: the transaction id is the key that detects reuse, and the
    // product id is looked up as the catalogue item id.
    if (v.transactionId.empty() || v.productId.empty())
        return MakeError(ErrorCode::InvalidReceipt, "receipt without a product or transaction");
    return Guarded([&]() -> Result<ReceiptRedemption> {
        // The lock was free while the store answered, so the session may have expired or ended
        // meanwhile and is looked up afresh.
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        {
            // The search is by transaction id alone, so a receipt redeemed by one player is
            // refused to every other player too. The mutex stays held from here to the insert
            // below, so two calls on this backend cannot both find it unused.
            auto& seen = impl->db.Prepare("SELECT 1 FROM store_receipts WHERE transaction_id = ?");
            seen.Bind(1, v.transactionId);
            bool used = seen.Step();
            seen.Reset();
            if (used) return MakeError(ErrorCode::ReceiptAlreadyUsed, "receipt " + v.transactionId + " was redeemed before");
        }
        auto items = impl->Catalog(version);
        auto item = std::find_if(items.begin(), items.end(), [&](const CatalogItem& c) { return c.itemId == v.productId; });
        if (item == items.end())
            return MakeError(ErrorCode::NotFound, "item " + v.productId + " not found in catalogue " + version);
        // The stored bundle is compared with the currencies known now, before the transaction
        // starts.
        for (const auto& [c, a] : item->bundledVirtualCurrencies)
            if (!impl->currencies.count(c)) return MakeError(ErrorCode::NotFound, "unknown virtual currency " + c);
        const int64_t now = impl->Now();
        // The item was paid for in the store, so it is booked at price 0 in the first configured
        // currency, or with an empty code when none is configured.
        const std::string unitCurrency = settings.currencies.empty() ? std::string() : settings.currencies.front();
        Transaction tx(impl->db);
        ReceiptRedemption out;
        for (const auto& [c, a] : item->bundledVirtualCurrencies) {
            int balance = impl->Balance(player, c);
            // The sum is taken in 64 bits, where it cannot wrap: 2147483000 plus 1000 is
            // 2147484000, above INT_MAX, and is refused. Returning here also rolls back the bundle
            // currencies credited earlier in the loop.
            if (int64_t(balance) + a > INT_MAX) return MakeError(ErrorCode::InvalidRequest, "the balance would overflow");
            impl->SetBalance(player, c, balance + a);
            out.credited[c] = a;
        }
        impl->db
            .Prepare(
                "INSERT INTO inventory(player, catalog, item_id, display_name, unit_price, unit_currency, purchased_at) "
                "VALUES(?, ?, ?, ?, 0, ?, ?)")
            .Bind(1, player)
            .Bind(2, version)
            .Bind(3, v.productId)
            .Bind(4, item->displayName)
            .Bind(5, unitCurrency)
            .Bind(6, now)
            .Run();
        const int64_t instance = impl->db.LastInsertId();
        // Written in the same transaction as the credits, so a receipt is marked used exactly when
        // its goods were delivered.
        impl->db
            .Prepare(
                "INSERT INTO store_receipts(transaction_id, player, product_id, inventory_item, redeemed_at) "
                "VALUES(?, ?, ?, ?, ?)")
            .Bind(1, v.transactionId)
            .Bind(2, player)
            .Bind(3, v.productId)
            .Bind(4, instance)
            .Bind(5, now)
            .Run();
        tx.Commit();
        // Reports every configured currency, not just the credited ones; a currency the player
        // never held shows 0.
        for (const auto& c : settings.currencies) out.balances[c] = impl->Balance(player, c);
        out.productId = v.productId;
        out.transactionId = v.transactionId;
        out.item.itemInstanceId = InstanceId(instance);
        out.item.itemId = v.productId;
        out.item.catalogVersion = version;
        out.item.displayName = item->displayName;
        out.item.unitPrice = 0;
        out.item.unitCurrency = unitCurrency;
        out.item.purchaseDate = FromMillis(now);
        return out;
    });
}

// Replaces the whole version rather than merging into it. An empty version is an error here,
// whereas the reading calls take it as the primary catalogue.
Result<Empty> BackendService::SetCatalogItems(const std::string& catalogVersion, const std::vector<CatalogItem>& items) {
    if (auto e = impl->CheckCatalog(catalogVersion, items)) return *e;
    return Guarded([&]() -> Result<Empty> {
        // Covers the delete and all inserts, so a database error midway brings the previous
        // catalogue back.
        Transaction tx(impl->db);
        impl->PutCatalog(catalogVersion, items);
        tx.Commit();
        return Empty{};
    });
}

}  // namespace platform::backend
