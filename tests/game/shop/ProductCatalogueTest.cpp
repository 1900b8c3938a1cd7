// The products the game sells are written in three places: the store's product list (title data
// "IAPBaseData"), the backend catalogue "Currency" that records and credits them, and the
// sandbox store. Those must name the same products with the same names, and every pack the game
// shows must be sold by all three at its shown price and credited with its shown value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

nlohmann::json ReadContent(const std::string& relative) {
    const char* dir = std::getenv("VEXMORA_CONTENT_DIR");
    const std::string path = std::string(dir ? dir : "content") + "/" + relative;
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

struct Product {
    std::string name;
    double price = -1;  // in the store; -1 when not for sale there
    std::map<std::string, int> credits;
};

}  // namespace

TEST(ProductCatalogue, TheStoreListTheBackendCatalogueAndTheSandboxStoreAgree) {
    const auto iap = ReadContent("titledata/IAPBaseData.json");
    const auto catalogue = ReadContent("catalogs/Currency.json");
    const auto store = ReadContent("sandbox/store.json");

    std::map<std::string, std::string> listed;  // SKU -> display name, as the store is initialised
    for (const auto& p : iap.at("ListIAPProduct")) listed[p.at("SKU")] = p.at("DisplayName");
    std::map<std::string, Product> recorded, sold;
    for (const auto& item : catalogue.at("Items")) {
        Product& p = recorded[item.at("ItemId")];
        p.name = item.at("DisplayName");
        if (item.contains("BundledVirtualCurrencies"))
            for (const auto& [code, amount] : item.at("BundledVirtualCurrencies").items()) p.credits[code] = amount;
    }
    for (const auto& product : store.at("products")) {
        Product& p = sold[product.at("id")];
        p.name = product.at("title");
        p.price = product.at("price");
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.size(), iap.at("ListIAPProduct").size()) << "a SKU listed twice";
    std::set<std::string> skus;
    for (const auto* m : {&recorded, &sold})
        for (const auto& [sku, p] : *m) skus.insert(sku);
    for (const auto& [sku, name] : listed) skus.insert(sku);
    for (const auto& sku : skus) {
        ASSERT_TRUE(listed.count(sku)) << sku << " is not in IAPBaseData";
        ASSERT_TRUE(recorded.count(sku)) << sku << " is not in the backend catalogue";
        ASSERT_TRUE(sold.count(sku)) << sku << " is not sold by the sandbox store";
        EXPECT_EQ(recorded[sku].name, listed[sku]) << sku;
        EXPECT_EQ(sold[sku].name, listed[sku]) << sku;
    }

    // The packs the game shows: gem packs are credited by the backend with their value; daily
    // packs grant their rewards in the game and are credited nothing by the backend.
    std::set<std::string> shown;
    const auto currencyPacks = ReadContent("titledata/CurrencyPacks.json");
    const auto topUp = ReadContent("titledata/TopUpBaseData.json");
    for (const auto& pack : currencyPacks.at("listCurrencyPack")) {
        const std::string sku = pack.at("SKU");
        if (sku.empty()) continue;  // bought with gems, not through the store
        shown.insert(sku);
        ASSERT_TRUE(recorded.count(sku)) << sku;
        EXPECT_EQ(recorded[sku].credits, (std::map<std::string, int>{{pack.at("CurrencyCode"), pack.at("Value")}}))
            << sku;
        EXPECT_DOUBLE_EQ(sold[sku].price, pack.at("Price").get<double>()) << sku;
    }
    for (const auto& pack : topUp.at("ListTodayPack")) {
        const std::string sku = pack.at("SKU");
        shown.insert(sku);
        ASSERT_TRUE(recorded.count(sku)) << sku;
        EXPECT_TRUE(recorded[sku].credits.empty()) << sku << ": its rewards come from the pack";
        EXPECT_DOUBLE_EQ(sold[sku].price, pack.at("Price").get<double>()) << sku;
    }
    EXPECT_EQ(shown, skus) << "every product is a pack the game shows, and every pack a product";
}
