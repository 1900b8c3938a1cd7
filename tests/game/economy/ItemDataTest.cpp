// Match items and buff items: the catalogue joined with the player's record, buying with gems,
// switching, consuming and clearing, each read back from what the backend keeps.
#include "EconomyStandIns.h"
#include "game/backend/PlayFabManager.h"

namespace economytest {
namespace {

// The item controller is driven through its own calls, and the results are checked in up to three
// places: its lists, the currency controller's gems, and the record or balance the backend keeps.
// Load starts a new game, grants gems, then runs the currency loader and the item loader in that
// order. ShippedItems works on the game's own catalogue, CustomItems only on what a test
// publishes. Changes report through an ok or a fail callback, which Await turns into true or
// false.
struct ItemFixture : EconomyFixture {
    std::unique_ptr<Game> g;
    ItemDataController* items = nullptr;
    CurrencyController* cc = nullptr;

    // The grant comes before the currency loader so that the balance it reads includes the gems.
    // With 0 nothing is granted, and the balance is what an earlier run left. A record stored
    // after this call needs a ReadAll and another item load to be seen.
    void Load(int gems) {
        g = Start();
        if (gems) g->Grant("GE", gems);
        cc = CurrencyController::Instance();
        items = ItemDataController::Instance();
        ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
        ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    }
    nlohmann::json Record() { return Json(g->Stored("Items")); }
};

struct ShippedItems : ItemFixture {
    void SetUp() override { OpenService(true); }
};

TEST_F(ShippedItems, TheShippedCatalogueLoadsAndANewPlayerGetsAnEmptyRecord) {
    Load(0);
    // The list follows the catalogue and not the record: an item the player does not own is still
    // listed, with quantity 0.
    EXPECT_EQ(items->listItem->size(), items->baseData.listItem.size());
    EXPECT_FALSE(items->listItem->empty());
    EXPECT_FALSE(items->listBuffItem->empty());
    for (const auto& b : *items->listBuffItem) {
        EXPECT_NE(b->ID.find("BuffItem"), std::string::npos);
        EXPECT_GT(b->FirstParameter(), 0);
        EXPECT_EQ(b->Quantity, 0);
    }
    for (const char* id : {"Item_Health", "Item_Shield", "Item_Magnet", "Item_Bomb", "Item_Rocket"})
        EXPECT_TRUE(items->GetItemDataByID(id)) << id;
    // The load itself writes this record for a new player, and it names no item that is merely
    // listed at 0.
    EXPECT_EQ(g->Stored("Items"), R"({"listItem":[],"listBuffItem":[]})");
    EXPECT_FALSE(items->GetItemDataByID(""));
    EXPECT_FALSE(items->GetBuffItemDataByID(""));
    EXPECT_FALSE(items->GetItemBaseDataByID(""));
}

TEST_F(ShippedItems, BuyingChargesTheGemsFirstAndKeepsTheUnitAcrossARestart) {
    Load(10);
    const auto price = items->GetItemDataByID("Item_Health")->Price;
    // The test rests on 10 gems being exactly one unit's price, so a changed catalogue price stops
    // it here.
    ASSERT_EQ(price, 10.0f);
    EXPECT_TRUE(g->Await([&](auto ok, auto fail) { items->BuyItem("Item_Health", ok, fail); }));
    EXPECT_EQ(cc->Gem(), 0) << "a balance exactly equal to the price pays";
    EXPECT_EQ(items->GetItemDataByID("Item_Health")->Quantity, 1);
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->BuyItem("Item_Health", ok, fail); }))
        << "short of gems: refused";
    EXPECT_EQ(items->GetItemDataByID("Item_Health")->Quantity, 1);
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->BuyItem("NoSuchItem", ok, fail); }));

    // Resets first, because assigning in Load would start the new game while the old one was still
    // running.
    g.reset();
    // Grants nothing, so the unit and the empty balance below are both what the backend kept.
    Load(0);
    EXPECT_EQ(items->GetItemDataByID("Item_Health")->Quantity, 1);
    EXPECT_EQ(cc->Gem(), 0);
}

TEST_F(ShippedItems, APurchaseWhoseGemsAreRefusedAddsNothing) {
    Load(50);
    // The charge and the unit travel in one request.
    g->Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::InsufficientFunds, "refused"));
    // The 50 gems pass the game's own check, so the request is sent and the backend's refusal
    // decides. The unit and the gems must then both be back where they were.
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->BuyBuffItem("BuffItem_Gold", ok, fail); }));
    EXPECT_EQ(items->GetBuffItemDataByID("BuffItem_Gold")->Quantity, 0);
    EXPECT_EQ(cc->Gem(), 50);
    EXPECT_EQ(Record()["listBuffItem"].size(), 0u);
}

// The backend took the gems and stored the unit, but its answer never came back: the game
// sends the same request again, and the backend answers it without charging twice.
TEST_F(ShippedItems, APurchaseWhoseAnswerIsLostIsSentAgainAndLandsOnce) {
    Load(50);
    // Shortens the wait for an answer, so the second send happens within the few seconds stepped
    // below.
    game::PlayFabManager::Instance()->writeTimeout = 1;
    // The request is carried out and only its answer is lost, so the backend and the game disagree
    // until the second send.
    g->Client().AddFault("UpdateUserDataAndCurrency", Fault::DroppingReply());
    int done = 0, failed = 0;
    items->BuyBuffItem("BuffItem_Gold", [&] { ++done; }, [&](const std::string&) { ++failed; });
    // Stays under the one-second timeout, so nothing has been sent again yet.
    g->tw.StepSeconds(0.5f);
    EXPECT_EQ(done + failed, 0) << "no answer yet";
    const int left = g->Balances()["GE"];
    EXPECT_LT(left, 50) << "the backend holds the purchase";
    g->tw.StepSeconds(4);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 0);
    // One send whose answer was lost and one that was answered; equal balances before and after
    // show the second did not charge.
    EXPECT_EQ(g->Client().CountRequests("UpdateUserDataAndCurrency"), 2);
    EXPECT_EQ(g->Balances()["GE"], left) << "charged once";
    EXPECT_EQ(cc->Gem(), left);
    EXPECT_EQ(items->GetBuffItemDataByID("BuffItem_Gold")->Quantity, 1);
    EXPECT_EQ(Record()["listBuffItem"][0]["Quantity"], 1);

    // Lost every time: after its last send the purchase counts as failed and is undone here;
    // the next run reads what the backend holds.
    g->Client().AddFault("UpdateUserDataAndCurrency", Fault::Dropping(), game::PlayerDataWriteQueue::kCombinedSends);
    // The fault covers as many requests as the queue sends for one purchase, so no send gets
    // through.
    items->BuyBuffItem("BuffItem_Gold", [&] { ++done; }, [&](const std::string&) { ++failed; });
    // Long enough for each send to run into its timeout. The failure must be reported once, not
    // once per send, and the count of successes stays at 1.
    g->tw.StepSeconds(12);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(cc->Gem(), left);
    EXPECT_EQ(items->GetBuffItemDataByID("BuffItem_Gold")->Quantity, 1);
}

TEST_F(ShippedItems, SwitchingAndSpendingBuffsWithTheLastUnitBuyingOneMatch) {
    Load(200);
    // Held across the whole test: the controller has to refill this same list object, because a
    // replaced one would leave the holder with stale buffs.
    auto heldList = items->listBuffItemUsing;  // the character's match record holds this object
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->BuyBuffItem("BuffItem_Gold", ok, fail); }));
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->BuyBuffItem("BuffItem_Health", ok, fail); }));
    // Health now has two units and gold one, so a single match uses up gold only.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->AddBuffItem("BuffItem_Health", 1, true, ok, fail); }));
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->UseItem("BuffItem_Gold", ok, fail); }));
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->UseItem("BuffItem_Health", ok, fail); }));
    // One rebuild for each buff switched on.
    EXPECT_EQ(g->characterRebuilds, 2);
    ASSERT_EQ(heldList->size(), 2u);
    // Gold was bought and switched on first, yet health leads.
    EXPECT_EQ((*heldList)[0]->ID, "BuffItem_Health") << "catalogue order";
    EXPECT_EQ((*heldList)[1]->ID, "BuffItem_Gold");
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->UseItem("BuffItem_Exp", ok, fail); })) << "not held";

    // A match start takes one unit of each; the last gold unit switches itself off.
    items->ConsumeBuffItemUsing(1);
    g->tw.Step(5);
    ASSERT_EQ(heldList->size(), 1u);
    EXPECT_EQ((*heldList)[0]->ID, "BuffItem_Health");
    EXPECT_EQ(items->GetBuffItemDataByID("BuffItem_Gold")->Quantity, 0);
    // The record keeps the order of purchase, unlike the list in use, and an entry at exactly 0
    // stays in it, switched off.
    EXPECT_EQ(Record()["listBuffItem"],
              Json(R"([{"ID":"BuffItem_Gold","Quantity":0,"IsUsing":false},
                       {"ID":"BuffItem_Health","Quantity":1,"IsUsing":true}])"));

    items->ResetItem();
    EXPECT_EQ(heldList->size(), 1u) << "clearing match items keeps the buffs";
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->UnUseItem("BuffItem_Health", ok, fail); }));
    EXPECT_TRUE(heldList->empty());
    // Gold stands at 0, so one more takes it to -1 and its entry is dropped; only health is left.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->ConsumeBuffItem("BuffItem_Gold", 1, true, ok, fail); }));
    EXPECT_EQ(Record()["listBuffItem"].size(), 1u) << "below zero removes the entry";
}

TEST_F(ShippedItems, MatchItemsArePickedUpUsedAndClearedAtTheNextMatch) {
    Load(0);
    g->StoreRecord("Items", R"({"listItem":[{"ID":"Item_Bomb","Quantity":3},{"ID":"Item_Retired","Quantity":4}],
                          "listBuffItem":[]})");
    // The loader reads from the login's cache, so the record stored above is not seen without this
    // read.
    g->ReadAll();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    EXPECT_FALSE(items->GetItemDataByID("Item_Retired")) << "not in the catalogue: kept, not listed";
    // Asks for 5 with only 3 held, and still succeeds: 3 becomes 2.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->ConsumeItem("Item_Bomb", 5, true, ok, fail); }));
    EXPECT_EQ(items->GetItemDataByID("Item_Bomb")->Quantity, 2) << "one unit a use";
    // Saving the bomb's new count must carry the retired item along, or the player would lose it
    // to an unrelated write.
    EXPECT_EQ(Record()["listItem"],
              Json(R"([{"ID":"Item_Bomb","Quantity":2},{"ID":"Item_Retired","Quantity":4}])"));

    // The false leaves these adds unsaved, as for pickups during a match; they still add up in the
    // list.
    items->AddItem("Item_Shield", 1, false);
    items->AddItem("Item_Shield", 1, false);
    EXPECT_EQ(items->GetItemDataByID("Item_Shield")->Quantity, 2);
    // With true the caller gets a copy. Its parameters sit behind a pointer of their own, so
    // copying the entry alone would let the write below reach the catalogue's values.
    auto copy = items->GetItemDataByID("Item_Shield", true);
    copy->Quantity = 99;
    (*copy->Parameters)[0] = -1;
    EXPECT_EQ(items->GetItemDataByID("Item_Shield")->Quantity, 2);
    EXPECT_NE(items->GetItemDataByID("Item_Shield")->FirstParameter(), -1) << "a deep copy";

    // Clears the saved bombs and the unsaved shields alike.
    items->ResetItem();
    for (const auto& e : *items->listItem) EXPECT_EQ(e->Quantity, 0) << e->ID;
}

TEST_F(ShippedItems, ANewAccountDoesNotInheritTheLastAccountsItems) {
    Load(0);
    // Saved to the first account, so there are 5 units in memory as well as in its record.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->AddBuffItem("BuffItem_Exp", 5, true, ok, fail); }));
    // The settings' logout, then a sign-in with another account in the same run.
    g->Client().ForgetSession();
    game::PlayFabManager::Instance()->deviceUniqueIdentifier = "device-2";
    bool in = false;
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { in = true; }, nullptr);
    ASSERT_TRUE(g->tw.RunUntil([&] { return in; }, 10));
    // The caches still hold the first account's data until they are read again for the new one.
    g->ReadAll();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    EXPECT_EQ(items->GetBuffItemDataByID("BuffItem_Exp")->Quantity, 0);
    // The second account gets its own empty record, with nothing of the first one's written into
    // it.
    EXPECT_EQ(g->Stored("Items"), R"({"listItem":[],"listBuffItem":[]})");
}

struct CustomItems : ItemFixture {
    // Without the content folder there is no catalogue until a test publishes one, which the first
    // load below relies on.
    void SetUp() override { OpenService(false); }
};

TEST_F(CustomItems, AMissingOrMalformedCatalogueFailsTheLoader) {
    g = Start();
    items = ItemDataController::Instance();
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    // In turn an array in place of the object, a price given as text, a buff without parameters,
    // and JSON cut short.
    for (const char* bad : {R"([1,2])", R"({"listItem":[{"ID":"Item_X","Price":"ten"}]})",
                            R"({"listBuffItem":[{"ID":"BuffItem_X","Price":5}]})", "{"}) {
        Publish("ItemBaseData", bad);
        g->ReadAll();
        EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); })) << bad;
    }
    // Empty lists are a valid catalogue, unlike a missing one: the load succeeds, and the bomb in
    // the player's record is not listed.
    Publish("ItemBaseData", R"({"listItem":[],"listBuffItem":[]})");
    g->StoreRecord("Items", R"({"listItem":[{"ID":"Item_Bomb","Quantity":1}]})");
    g->ReadAll();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    EXPECT_TRUE(items->listItem->empty()) << "an empty catalogue lists nothing";
    // The catalogue is valid now, so it is the player's own record that fails the load. Writing a
    // new one in its place would destroy whatever the player had.
    g->StoreRecord("Items", "not json");
    g->ReadAll();
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    EXPECT_EQ(g->Stored("Items"), "not json") << "a record that cannot be read is not overwritten";
}

TEST_F(CustomItems, AFractionalPriceCostsTheNextWholeGem) {
    Publish("CurrencyPacks", R"({"listCurrencyPack":[]})");
    Publish("ItemBaseData", R"({"listItem":[{"ID":"Item_Health","Parameters":[30.0],"Price":10.5}]})");
    // 10.5 is charged as 11, exactly what the player holds. Rounding down would leave one gem
    // over, and the zero is checked both in the game and at the backend.
    Load(11);
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->BuyItem("Item_Health", ok, fail); }));
    EXPECT_EQ(cc->Gem(), 0);
    EXPECT_EQ(g->Balances()["GE"], 0);
}

}  // namespace
}  // namespace economytest

namespace economytest {
namespace {

// Match items granted (or bought) outside a match reach the next match; what a match leaves
// behind does not reach the one after, and a grant is counted once.
TEST_F(ShippedItems, AGrantedMatchItemReachesTheNextMatchAndOnlyThatOne) {
    Load(0);
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }));
    // Gives -1 for an item that is not listed, so a missing catalogue entry cannot pass for a
    // quantity of 0.
    auto held = [&](const char* id) { return items->GetItemDataByID(id) ? items->GetItemDataByID(id)->Quantity : -1; };
    // A gift pack's items, granted in the menu: a saved add, as the rewards grant them.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->AddItem("Item_Bomb", 2, true, ok, fail); }));
    EXPECT_EQ(held("Item_Bomb"), 2);
    items->ResetItemAtMatchStart();
    EXPECT_EQ(held("Item_Bomb"), 2) << "the match start keeps the grant";
    items->AddItem("Item_Shield", 1, false);  // a pickup in that match
    // Leaves one granted bomb both in the list and in the record, so the next start has a real
    // leftover to clear.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->ConsumeItem("Item_Bomb", 1, true, ok, fail); }));
    EXPECT_EQ(held("Item_Bomb"), 1);
    // The player leaves without a match-over screen: the next start keeps nothing of that match.
    items->ResetItemAtMatchStart();
    EXPECT_EQ(held("Item_Bomb"), 0) << "a grant reaches one match";
    EXPECT_EQ(held("Item_Shield"), 0) << "a pickup stays in its match";

    // A grant between two matches, then the match-over screen of a match in between clears it.
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { items->AddItem("Item_Bomb", 1, true, ok, fail); }));
    // Must clear the pending grant along with the quantity, otherwise the match start that follows
    // would bring the bomb back.
    items->ResetItem();
    items->ResetItemAtMatchStart();
    EXPECT_EQ(held("Item_Bomb"), 0) << "the match-over clear takes everything";
}

}  // namespace
}  // namespace economytest
