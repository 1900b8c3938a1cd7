// The item shop rows and the match item dialog: texts, description heights, the quantity colour,
// and which items the dialog lists.
#include "game/foundation/DialogController.h"
#include "game/foundation/GameContrants.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ItemsDialog_1.h"
#include "platform/i18n/Localization.h"
#include "support/GameFixture.h"

using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using game::shop::BuffItemItem;
using game::shop::ItemItem;

namespace {

// Descriptions of exactly 24 and 25 characters once "<parameter[0]>" (30) is filled in.
constexpr const char* kCatalogue = R"({
  "listItem": [
    {"ID": "Item_A", "Parameters": [30.0], "Price": 10.0},
    {"ID": "Item_B", "Parameters": [30.0], "Price": 10.0},
    {"ID": "Item_Plain", "Price": 10.0},
    {"ID": "Item_Energy", "Parameters": [20.0], "Price": 5.0},
    {"ID": "Item_energy", "Parameters": [20.0], "Price": 5.0}
  ],
  "listBuffItem": [
    {"ID": "BuffItem_A", "Parameters": [30.0], "Price": 30.0},
    {"ID": "BuffItem_B", "Parameters": [30.0], "Price": 30.0}
  ]
})";

// The header row must come first, so each load starts with these terms and appends its own rows.
// Item_Plain has no Parameters in the catalogue, which is why its placeholder is expected to stay
// in the text.
constexpr const char* kTerms =
    "Key,English[en]\n"
    "Items/Item_Plain_Des,Keeps <parameter[0]> as it is\n"
    "Items/Item_A_Name,Medkit\n";

// Measures the laid-out rectangle of the text's object, not the text itself, since the rows resize
// that rectangle by description length.
float Height(const engine::Ref<engine::Text>& t) { return engine::RectOf(t->GetGameObject()).Size().y; }

}  // namespace

TEST_F(ShopFixture, RowsShowTheirItemsWithDescriptionHeightsAndQuantityColours) {
    auto g = Start();
    auto use = g->tw.Use();
    vtest::GameWorld::SetTitleData("ItemBaseData", kCatalogue);
    g->LoadShop();
    ASSERT_EQ(game::shop::CharacterCount("Heals 30% of health....."), 24u);
    // The ü takes two bytes in UTF-8, so a byte count would give 5. Counting characters keeps
    // accented descriptions from switching to the taller height too early.
    ASSERT_EQ(game::shop::CharacterCount("Grün"), 4u);
    engine::GameObject* canvas = g->ui.MakeCanvas("Screen");
    auto row = [&](const char* templ) { return g->tw->GetResources().Instantiate(templ, &canvas->GetTransform()); };

    // Filled in, the two measured descriptions have 24 and 25 characters.
    ASSERT_TRUE(g->tw->Service<platform::Localization>().Load(std::string(kTerms) +
                                                             "Items/Item_A_Des,Heals <parameter[0]>% of health.....\n"
                                                             "Items/Item_B_Des,Heals <parameter[0]>% of health......\n"));
    struct Case {
        const char* id;
        std::string text;
        float height;
    } items[] = {
        {"Item_A", "Heals 30% of health.....", 30},
        {"Item_B", "Heals 30% of health......", 43},
        {"Item_Plain", "Keeps <parameter[0]> as it is", 43},
    };
    for (const auto& c : items) {
        auto* r = row("ItemItem")->GetComponent<ItemItem>();
        r->Set(c.id);
        EXPECT_EQ(r->txtDescription->GetText(), c.text) << c.id;
        EXPECT_EQ(Height(r->txtDescription), c.height) << c.id;
        // The player owns none of these items, so every row shows zero in the colour for an empty
        // stock.
        EXPECT_EQ(r->txtQuantity->GetText(), "0") << c.id;
        EXPECT_EQ(r->txtQuantity->GetColor(), game::GameContrants::Colors::Red) << c.id;
    }
    EXPECT_EQ(g->ui.ReadText("Screen/ItemItem(Clone)/Name"), "Medkit");

    g->tw->Service<platform::Localization>().Load(std::string(kTerms) +
                                                 "BuffItems/BuffItem_A_Des,Boost <parameter[0]>% for a match...\n"
                                                 "BuffItems/BuffItem_B_Des,Boost <parameter[0]>% for a match....\n");
    // Filled in, the two descriptions again have 24 and 25 characters, but the taller height of a
    // buff row is 39, not 43. The value text is built from the first parameter, so 30.0 becomes
    // "+30%" without decimals.
    struct BuffCase {
        const char* id;
        std::string value;
        float height;
    } buffs[] = {{"BuffItem_A", "+30%", 30}, {"BuffItem_B", "+30%", 39}};
    for (const auto& c : buffs) {
        auto* r = row("BuffItemItem")->GetComponent<BuffItemItem>();
        r->Set(c.id);
        EXPECT_EQ(r->txtValue->GetText(), c.value) << c.id;
        EXPECT_EQ(Height(r->txtDescription), c.height) << c.id << ": " << r->txtDescription->GetText();
        EXPECT_EQ(r->txtPrice->GetText(), "30") << c.id;
    }
    EXPECT_TRUE(g->tw->GetLog().Has("ItemData.Price: 30"));
}

TEST_F(ShopFixture, MatchItemDialogLeavesOutTheEnergyItems) {
    auto g = Start();
    auto use = g->tw.Use();
    // Has to be set before LoadShop, which reads the catalogue that the dialog lists.
    vtest::GameWorld::SetTitleData("ItemBaseData", kCatalogue);
    g->LoadShop();
    game::DialogController::Show("ItemsDialog_1");
    g->tw.StepSeconds(1);
    auto* dialog = g->tw->FindObjectOfType<game::shop::ItemsDialog_1>();
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> listed;
    // Children without an ItemItem are skipped, so only item rows are collected, in the order they
    // appear.
    for (auto* child : dialog->listItemRoot->GetTransform().Children())
        if (auto* r = child->GetGameObject().GetComponent<ItemItem>()) listed.push_back(r->itemID);
    // Only the exact ID Item_Energy is left out. The comparison is case-sensitive, so Item_energy
    // stays, and the buff items do not appear among these rows.
    EXPECT_EQ(listed, (std::vector<std::string>{"Item_A", "Item_B", "Item_Plain", "Item_energy"}));
}
