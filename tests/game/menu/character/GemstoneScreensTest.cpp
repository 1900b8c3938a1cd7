// The gemstone dialog, its tiles and detail views, and the chest offers, played from the main
// menu as the player does: buttons pressed by path, tiles tapped where they are drawn, and the
// gemstone record read back from the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "game/backend/ServerTime.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"
#include "game/menu/character/GemstoneChestSelect.h"
#include "game/menu/character/GemstoneController.h"
#include "game/menu/character/GemstoneDialog.h"
#include "game/menu/character/GemstoneIcon.h"
#include "game/menu/character/ScreenBits.h"
#include "game/menu/character/GemstoneInDetailController.h"
#include "game/menu/character/GetGemstonePanel.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardItem.h"
#include "CharacterScreensFixture.h"

namespace {

using game::menu::GemstoneChestSelect;
using game::menu::GemstoneController;
using game::menu::GemstoneDialog;
using game::menu::GemstoneIcon;
using game::menu::GemstoneInDetailController;
using GDC = game::character::GemstoneDataController;

// Plays the gemstone dialog and its parts through a running game and checks the result at up to
// three levels: the widgets on screen, the controller's lists in memory and the stored
// GemstoneData record. A typical test stores a record with LoadGemstones, then opens the menu,
// then the dialog, and acts by tapping or pressing. That order matters, because the screens are
// built from what the controller has already loaded. Time moves only when a test steps or settles
// the game, so each action is followed by enough of it before anything is read. Tests of single
// widgets or of text build them directly and skip the dialog.
class GemstoneScreens : public vtest::CharacterScreensTest {
protected:
    // Looked up again on every call, so no test keeps a dialog pointer from before the menu scene
    // was loaded.
    GemstoneDialog* Dialog() { return GemstoneDialog::Current(); }

    // Taps the middle of a widget as a player would.
    void Tap(engine::GameObject* go) {
        // A fatal assertion in a helper returns from that helper only. The calling test runs on,
        // so a missing widget is reported here and may cause further failures after it.
        ASSERT_NE(go, nullptr);
        auto use = g.Use();
        // The rectangle is read on the next line, so the layout is brought up to date first.
        // Without this, a tile created or moved since the last layout could be tapped at its old
        // place.
        g.W()->Service<engine::UiSystem>().UpdateLayout();
        engine::Rect r = engine::RectOf(*go).ScreenRect();
        // The tap lands on the centre in screen coordinates: a widget at x 100 with width 60 is
        // tapped at x 130.
        g.ui.Tap({r.x + r.width / 2, r.y + r.height / 2});
    }
    // Goes from a slot number to the tile the dialog holds for it, then steps one frame so that
    // the caller can read the right-hand side straight after.
    void TapSlot(int slot) {
        auto* tile = Dialog()->gemstonesAtSlot.at(slot).Get();
        ASSERT_NE(tile, nullptr);
        Tap(&tile->GetGameObject());
        g.W().Step();
    }
    // Reads the backend's copy, not the controller's memory, so a change that was never saved
    // shows up as a difference. After an action, let the game settle before calling this.
    nlohmann::json StoredGemstones() { return g.StoredJson("GemstoneData")["ListGemstone"]; }
    // Collects the gemstones offered for the slot tapped last. Only active children count, since
    // an inactive row under the same root is not on offer. The pointers belong to the scene and
    // are borrowed here, so collect them again after another slot is tapped.
    std::vector<GemstoneInDetailController*> Candidates() {
        auto use = g.Use();
        std::vector<GemstoneInDetailController*> out;
        auto* list = Dialog()->assignObjects.listGemstoneToSet.listGemstoneRoot.Get();
        for (auto* child : list->GetTransform().Children())
            if (child->GetGameObject().ActiveSelf())
                out.push_back(child->GetGameObject().GetComponent<GemstoneInDetailController>());
        return out;
    }
};

// The slot number is the first number of the group plus the child index. Main starts at 0, extra
// attack at 4 and extra base at 6, so the second extra attack holder is 4 + 1 = 5.
TEST_F(GemstoneScreens, SlotsAreNumberedMainThenExtraAttackThenExtraBodyByChildOrder) {
    OpenMenu();
    auto use = g.Use();
    GemstoneDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    // Four main slots, two extra attack and two extra base make the eight.
    ASSERT_EQ(d->gemstonesAtSlot.size(), 8u);
    struct Case {
        const char* root;
        int child;
        int slot;
        GDC::GemstoneType type;
    };
    // The first and last child of each group are enough to catch a group that starts at the wrong
    // number or counts its children in another order.
    const Case cases[] = {{"GemstonesMain", 0, 0, GDC::GemstoneType::Main},
                          {"GemstonesMain", 3, 3, GDC::GemstoneType::Main},
                          {"GemstonesExtraAttack", 0, 4, GDC::GemstoneType::ExtraAttack},
                          {"GemstonesExtraAttack", 1, 5, GDC::GemstoneType::ExtraAttack},
                          {"GemstonesExtraBase", 0, 6, GDC::GemstoneType::ExtraBase},
                          {"GemstonesExtraBase", 1, 7, GDC::GemstoneType::ExtraBase}};
    for (const auto& c : cases) {
        auto* holder = g.ui.Find(Path(kDialog, std::string("Main/Left/GemstonesPage/") + c.root + "/Slot" +
                                                    std::to_string(c.child)));
        ASSERT_NE(holder, nullptr) << c.root << c.child;
        // A holder must contain exactly one tile, because the next line takes child 0 as the tile
        // of that slot.
        ASSERT_EQ(holder->GetTransform().Children().size(), 1u) << c.root << c.child;
        auto* tile = holder->GetTransform().Children()[0]->GetGameObject().GetComponent<GemstoneController>();
        EXPECT_EQ(d->GetSlotOfGemstone(tile), c.slot) << c.root << c.child;
        EXPECT_EQ(tile->gemstoneType, c.type) << c.root << c.child;
        // The layout and the stored slot types agree.
        EXPECT_EQ(GDC::TypeOfSlot(c.slot), c.type);
    }
    EXPECT_EQ(d->GetSlotOfGemstone(nullptr), -1) << "a tile that is no slot has no slot number";
}

// No gemstone record is loaded here. An empty slot still has its tile in the map, with isSet
// false, so code that walks the slots need not expect gaps.
TEST_F(GemstoneScreens, APlayerWithoutGemstonesSeesEmptySlotsAndZeroTotals) {
    OpenMenu();
    OpenGemstoneDialog();
    auto use = g.Use();
    for (auto& [slot, tile] : Dialog()->gemstonesAtSlot) EXPECT_FALSE(tile->isSet) << slot;
    for (const char* stat : {"Damage", "AttackSpeed", "Accuracy", "Critical", "Health", "Armor", "MoveSpeed", "Dodge"})
        EXPECT_EQ(g.ui.ReadText(Path(kDialog, std::string("Main/Right/TotalValues/") + stat + "/Value")), "+0%") << stat;
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/TotalValues/TotalScore")), "0");
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/RightTitle")), "Total Values");
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Left/LeftTitle")), "Gemstone Slots");
}

// The two entries share base and level and differ only in the slot that ends their ID: 0 for the
// slotted one, -1 for the bag. The swap takes the bag stack from 1 to 0 and then back to 1 as the
// old gemstone returns, so the same two IDs must exist afterwards with one copy each. Losing a
// copy when the stack touches zero, or doubling one, would fail here.
TEST_F(GemstoneScreens, ReplacingASlottedGemstoneWithItsTwinFromAStackOfOneKeepsBoth) {
    LoadGemstones(R"({"ListGemstone":[
        {"ID":"Gemstone_Main_Damage_1_0","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":1,"Slot":0},
        {"ID":"Gemstone_Main_Damage_1_-1","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":1,"Slot":-1}]})");
    OpenMenu();
    OpenGemstoneDialog();
    {
        auto use = g.Use();
        ASSERT_TRUE(Dialog()->gemstonesAtSlot.at(0)->isSet);
        EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/TotalValues/Damage/Value")), "+1.5%");
        EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/TotalValues/TotalScore")), "1");
    }
    // Tapping a filled slot leads to the detail view with its Replace button. Tapping an empty
    // slot leads straight to the list of candidates.
    TapSlot(0);
    EXPECT_EQ(g.Read(Path(kDialog, "Main/Right/RightTitle")), "Gemstone Detail");
    EXPECT_TRUE(g.ui.Find(Path(kDialog, "Main/Right/GemstoneDetail/ReplaceButton"))->ActiveInHierarchy());
    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Right/GemstoneDetail/ReplaceButton")));
    g.W().Step();
    auto candidates = Candidates();
    // Only the twin in the bag is offered; the gemstone already in the slot is not a candidate for
    // its own replacement.
    ASSERT_EQ(candidates.size(), 1u);
    Tap(&candidates[0]->GetGameObject());
    // The stored record is compared below, so the change needs time to reach the backend first.
    g.Settle();

    auto use = g.Use();
    EXPECT_TRUE(Dialog()->gemstonesAtSlot.at(0)->isSet);
    EXPECT_EQ(Dialog()->gemstonesAtSlot.at(0)->gemstoneData->ID, "Gemstone_Main_Damage_1_0");
    ASSERT_EQ(Gems().listGemstoneNotSet.size(), 1u);
    EXPECT_EQ(Gems().listGemstoneNotSet[0].Quantity, 1);
    const auto stored = StoredGemstones();
    ASSERT_EQ(stored.size(), 2u) << stored.dump();
    int slotted = 0, bagged = 0;
    // Adds up quantities and not just entries: slot 0 goes to slotted, any other slot to bagged.
    // Two entries alone would not prove it, since one could hold 0 copies and the other 2.
    for (const auto& e : stored) (e["Slot"] == 0 ? slotted : bagged) += e["Quantity"].get<int>();
    EXPECT_EQ(slotted, 1);
    EXPECT_EQ(bagged, 1);
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/RightTitle")), "Total Values");
}

// The bag holds one extra base stack and one main gemstone. Slot 4 takes extra attack, so neither
// fits and the notice shows. Slot 7 takes extra base, so the health stack is listed and the main
// armor is left out.
TEST_F(GemstoneScreens, AnEmptySlotListsOnlyBagGemstonesOfItsTypeAndSetsTheOneTapped) {
    LoadGemstones(R"({"ListGemstone":[
        {"ID":"Gemstone_ExtraBase_Health_2_-1","BaseID":"Gemstone_ExtraBase_Health","Level":2,"Quantity":3,"Slot":-1},
        {"ID":"Gemstone_Main_Armor_1_-1","BaseID":"Gemstone_Main_Armor","Level":1,"Quantity":1,"Slot":-1}]})");
    OpenMenu();
    OpenGemstoneDialog();
    TapSlot(4);  // extra attack: nothing fits
    EXPECT_EQ(g.Read(Path(kDialog, "Main/Right/RightTitle")), "Gemstones for this slot");
    EXPECT_TRUE(Candidates().empty());
    EXPECT_TRUE(g.ui.Find(Path(kDialog, "Main/Right/ListGemstoneToSet/NoGemstoneToSetAlert"))->ActiveInHierarchy());

    // Moving from one slot to another without closing the dialog also checks that the list is
    // refilled and the notice from slot 4 is hidden again.
    TapSlot(7);  // extra body
    auto candidates = Candidates();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0]->gemstoneData->ID, "Gemstone_ExtraBase_Health_2_-1");
    EXPECT_FALSE(g.ui.Find(Path(kDialog, "Main/Right/ListGemstoneToSet/NoGemstoneToSetAlert"))->ActiveInHierarchy());
    Tap(&candidates[0]->GetGameObject());
    g.Settle();
    auto use = g.Use();
    EXPECT_TRUE(Dialog()->gemstonesAtSlot.at(7)->isSet);
    // Setting a gemstone rewrites the slot at the end of its ID, from
    // Gemstone_ExtraBase_Health_2_-1 to Gemstone_ExtraBase_Health_2_7. Searching the dumped text
    // keeps the check independent of the order of entries.
    EXPECT_NE(StoredGemstones().dump().find("Gemstone_ExtraBase_Health_2_7"), std::string::npos);
    EXPECT_NE(std::find(g.GameSounds().begin(), g.GameSounds().end(), "snd_getReward_2"), g.GameSounds().end());
    EXPECT_NE(g.ui.ReadText(Path(kDialog, "Main/Right/TotalValues/Health/Value")), "+0%");
}

// Removal is checked in the tile, in the controller's list of set gemstones, in the stored slot,
// which goes from 2 to -1, and in the totals, which must drop back to zero.
TEST_F(GemstoneScreens, TheRemoveButtonPutsTheSlottedGemstoneBackInTheBag) {
    LoadGemstones(R"({"ListGemstone":[
        {"ID":"Gemstone_Main_Damage_1_2","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":1,"Slot":2}]})");
    OpenMenu();
    OpenGemstoneDialog();
    TapSlot(2);
    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Right/GemstoneDetail/RemoveButton")));
    g.Settle();
    auto use = g.Use();
    EXPECT_FALSE(Dialog()->gemstonesAtSlot.at(2)->isSet);
    EXPECT_TRUE(Gems().listGemstoneSet.empty());
    // Entry 0 is certain to be the right one, because the record holds a single gemstone with
    // nothing in the bag to join.
    EXPECT_EQ(StoredGemstones()[0]["Slot"], -1);
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Right/TotalValues/Damage/Value")), "+0%");
}

TEST_F(GemstoneScreens, TheDetailOffersAMergeOnlyForABagStackThatHoldsItsPrice) {
    // Level 1 merges at 2 copies, level 2 at 3.
    LoadGemstones(R"({"ListGemstone":[
        {"ID":"Gemstone_Main_Damage_1_-1","BaseID":"Gemstone_Main_Damage","Level":1,"Quantity":1,"Slot":-1},
        {"ID":"Gemstone_Main_Armor_2_-1","BaseID":"Gemstone_Main_Armor","Level":2,"Quantity":3,"Slot":-1},
        {"ID":"Gemstone_Main_Health_1_0","BaseID":"Gemstone_Main_Health","Level":1,"Quantity":1,"Slot":0},
        {"ID":"Gemstone_Main_Health_1_-1","BaseID":"Gemstone_Main_Health","Level":1,"Quantity":5,"Slot":-1}]})");
    OpenMenu();
    OpenGemstoneDialog();
    const std::string detail = Path(kDialog, "Main/Right/GemstoneDetail/");
    // Finds the button by path on each call and asks for its state in the hierarchy, so a button
    // under a hidden parent also counts as not shown.
    auto shown = [&](const char* name) { return g.ui.Find(detail + name)->ActiveInHierarchy(); };
    EXPECT_TRUE(g.ui.Find(Path(kDialog, "Main/Left/ShowGemstoneBagButton/Alert"))->ActiveInHierarchy())
        << "a stack can merge: the bag button says so";

    // The slotted one never offers a merge, whatever its bag stack holds.
    TapSlot(0);
    // The slotted health gemstone has a bag stack of 5 beside it, well over the price of 2, so
    // this fails if the detail view ever looks at the bag stack instead of the gemstone tapped.
    EXPECT_TRUE(shown("RemoveButton"));
    EXPECT_FALSE(shown("UpgradeButton"));
    EXPECT_FALSE(shown("CanNotUpgradeButton"));

    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Left/ShowGemstoneBagButton")));
    g.W().Step();
    auto bagTiles = [&] {
        auto use = g.Use();
        std::vector<GemstoneController*> out;
        for (auto* c : Dialog()->assignObjects.gemstoneInBag.listGemstoneRoot->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf()) out.push_back(c->GetGameObject().GetComponent<GemstoneController>());
        return out;
    };
    auto tiles = bagTiles();
    // Four entries are loaded but the slotted one is not in the bag. The cases below rely on the
    // tiles keeping the order of the record: 0 is the damage gemstone, 1 the armor stack.
    ASSERT_EQ(tiles.size(), 3u);
    struct Case {
        size_t tile;
        bool canMerge;
        const char* count;
    };
    // Tile 0 has 1 copy of the 2 it needs, so its count is red and the merge is refused. Tile 1
    // has 3 of 3, so its count is green: reaching the price exactly is enough.
    for (const Case& c : {Case{0, false, "(<color=#FF0000FF>1</color>/2)"}, Case{1, true, "(<color=#00FF2CFF>3</color>/3)"}}) {
        Tap(&tiles[c.tile]->GetGameObject());
        g.W().Step();
        EXPECT_FALSE(shown("ReplaceButton")) << c.tile;
        EXPECT_FALSE(shown("RemoveButton")) << c.tile;
        EXPECT_EQ(shown("UpgradeButton"), c.canMerge) << c.tile;
        EXPECT_EQ(shown("CanNotUpgradeButton"), !c.canMerge) << c.tile;
        // Both buttons carry their own RequireValue text, so the count is read from whichever one
        // is meant to be visible.
        EXPECT_EQ(g.Read(detail + (c.canMerge ? "UpgradeButton" : "CanNotUpgradeButton") + "/RequireValue"), c.count);
        EXPECT_EQ(tiles[c.tile]->assignObjects.upgradeableAlert->ActiveSelf(), c.canMerge) << c.tile;
    }
    // The merge: 3 of level 2 become one of level 3, shown in the congratulation's card.
    ASSERT_TRUE(g.Press(detail + "UpgradeButton"));
    g.W().StepSeconds(0.6f);
    auto use = g.Use();
    // The merge uses up the whole stack, 3 - 3 = 0, and an emptied stack must disappear instead of
    // staying in the list with quantity 0.
    EXPECT_EQ(Gems().GetGemstoneData("Gemstone_Main_Armor_2_-1"), nullptr);
    ASSERT_NE(Gems().GetGemstoneData("Gemstone_Main_Armor_3_-1"), nullptr);
    const auto cards = g.Congratulations();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->type, game::rewards::CongratulationDialog::Type::GotGemstone);
    auto* card = cards[0]->assignObjects.gemstonePanel.gemstoneInDetail->GetComponent<GemstoneInDetailController>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->vertical.level->GetText(), "Lv 3");
    EXPECT_EQ(card->vertical.name->GetText(), "Armor");
    // The merge started from the bag page, and the dialog must still be on that page afterwards.
    EXPECT_EQ(g.ui.ReadText(Path(kDialog, "Main/Left/LeftTitle")), "Gemstone Bag");
}

// Builds tiles, a detail view and an icon straight on a test canvas, so their rules can be checked
// with chosen data and without the dialog around them.
TEST_F(GemstoneScreens, TilesAndIconsShowTheirTypeLevelAndSelection) {
    OpenMenu();
    auto use = g.Use();
    auto& res = g.W()->GetResources();
    engine::GameObject* canvas = g.ui.MakeCanvas("Tiles");
    auto make = [&] { return res.Instantiate(GemstoneController::kTemplate, &canvas->GetTransform())->GetComponent<GemstoneController>(); };
    GDC::GemstoneData main, extra;
    main.ID = "Gemstone_Main_Damage_2_-1";
    main.BaseID = "Gemstone_Main_Damage";
    main.Level = 2;
    main.Quantity = 3;
    main.PriceForNextUpgrade = 3;
    // The copy keeps the ID of the main gemstone and changes only type and quantity. The level
    // label must therefore follow Type, and with 2 copies against a price of 3 the merge mark must
    // stay off.
    extra = main;
    extra.Type = GDC::GemstoneType::ExtraAttack;
    extra.Quantity = 2;
    GemstoneController* a = make();
    GemstoneController* b = make();
    GemstoneController* quiet = make();
    int clicks = 0;
    a->Set(main, true, true, true, [&](GemstoneController*) { ++clicks; });
    b->Set(extra, true, false, true, nullptr);
    // Uses the same data as the first tile but passes false for the first and third flags, so the
    // missing background, click and merge mark come from those flags and not from the gemstone.
    quiet->Set(main, false, true, false, [&](GemstoneController*) { ++clicks; });
    EXPECT_FLOAT_EQ(a->assignObjects.imageRoot->GetTransform().LocalScale().x, 1.1f);
    EXPECT_FLOAT_EQ(b->assignObjects.imageRoot->GetTransform().LocalScale().x, 1.0f);
    // Compares pointers, not text: levelTextUsing must refer to the label made for the tile's
    // type, since a tile has a separate level label for each one.
    EXPECT_EQ(a->assignObjects.levelTextUsing.Get(), a->assignObjects.levelGemstoneMain.Get());
    EXPECT_EQ(b->assignObjects.levelTextUsing.Get(), b->assignObjects.levelGemstoneExtraAttack.Get());
    EXPECT_EQ(a->assignObjects.levelTextUsing->GetText(), "2");
    EXPECT_EQ(a->assignObjects.quantity->GetText(), "x3");
    EXPECT_FALSE(b->assignObjects.quantity->GetGameObject().ActiveSelf());
    EXPECT_EQ(a->assignObjects.bg->SpriteName(), "Gemstone_Main_BG");
    EXPECT_EQ(a->assignObjects.mainIcon->SpriteName(), "Gemstone_Main_Damage");
    // The merge mark from the price on, and never when not asked for.
    EXPECT_TRUE(a->assignObjects.upgradeableAlert->ActiveSelf());
    EXPECT_FALSE(b->assignObjects.upgradeableAlert->ActiveSelf());
    EXPECT_FALSE(quiet->assignObjects.upgradeableAlert->ActiveSelf());

    a->OnClick();
    EXPECT_TRUE(a->IsSelected());
    // This tile was set without a callback, so the click also shows that selection works when
    // there is nobody to notify.
    b->OnClick();
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected()) << "a click clears the mark of every other tile";
    quiet->OnClick();
    // Only the first tile's click was counted. The second has no callback, and a click accepted by
    // the quiet tile would have made it 2.
    EXPECT_EQ(clicks, 1) << "a tile without interaction takes no click";
    EXPECT_FALSE(quiet->IsSelected());
    EXPECT_FALSE(quiet->assignObjects.bg->GetGameObject().ActiveSelf()) << "and shows no background";

    // A detail view of a gemstone the bag no longer holds shows the catalogue's at that level;
    // an ID that names none shows nothing.
    auto* view = res.Instantiate(GemstoneInDetailController::kTemplate, &canvas->GetTransform())
                     ->GetComponent<GemstoneInDetailController>();
    view->Set("Gemstone_Main_Damage_3_-1", true, nullptr);
    ASSERT_TRUE(view->gemstoneData.has_value());
    EXPECT_EQ(view->gemstoneData->Level, 3);
    EXPECT_FLOAT_EQ(view->gemstoneData->Value, 3.4f);
    EXPECT_EQ(view->horizontal.name->GetText(), "<color=#FFED00FF>Damage</color><color=#FFAE00FF> Lv 3</color>");
    // The same view showed a valid gemstone just before, so this also checks that the old data is
    // cleared and both layouts are hidden.
    view->Set("GemstoneChest_01", false, nullptr);
    EXPECT_FALSE(view->gemstoneData.has_value());
    EXPECT_FALSE(view->horizontal.root->ActiveSelf());
    EXPECT_FALSE(view->vertical.root->ActiveSelf());
    EXPECT_TRUE(g.W().Log().HasPart("no gemstone GemstoneChest_01 to show"));

    auto* icon = res.Instantiate(GemstoneIcon::kTemplate, &canvas->GetTransform())->GetComponent<GemstoneIcon>();
    // Only a base ID and a level are passed, so the icon has to work out from the ID which of its
    // level labels to use.
    icon->Set("Gemstone_ExtraBase_Dodge", 4);
    EXPECT_EQ(icon->levelTextUsing.Get(), icon->levelGemstoneExtraBase.Get());
    EXPECT_EQ(icon->levelTextUsing->GetText(), "4");
    EXPECT_EQ(icon->gemstoneIcon->SpriteName(), "Gemstone_ExtraBase_Dodge");
    // A range whose ends are equal is written as a single level: 1 and 3 give "Lv 1-3", 3 and 3
    // give "Lv 3".
    for (auto [low, high, text] : {std::tuple{1, 3, "Lv 1-3"}, std::tuple{3, 3, "Lv 3"}}) {
        icon->SetGemstoneLevelInRange("Gemstone_Main", low, high);
        EXPECT_EQ(icon->levelNotIdentity->GetText(), text);
        EXPECT_FALSE(icon->levelRoot->ActiveSelf());
    }
    // The level word is a term: French reads its own.
    auto& loc = g.W()->Service<platform::Localization>();
    ASSERT_TRUE(loc.SetCurrentLanguage("French"));
    // The icon is set again after the language changes, and the view below likewise, so the test
    // asks for French only in text written after the switch.
    icon->SetGemstoneLevelInRange("Gemstone_Main", 1, 3);
    EXPECT_EQ(icon->levelNotIdentity->GetText(), "Niv. 1-3");
    view->Set("Gemstone_Main_Damage_3_-1", true, nullptr);
    EXPECT_NE(view->horizontal.name->GetText().find("Niv. 3"), std::string::npos) << view->horizontal.name->GetText();
    ASSERT_TRUE(loc.SetCurrentLanguage("English"));
}

// DescriptionOf is static and works on the record alone, so no menu or view is needed. It replaces
// the <value> mark with the coloured number, adds % only for percent values and writes a whole
// number without decimals: 1.5 becomes 1.5%, 51 stays 51.
TEST_F(GemstoneScreens, TheDescriptionColoursTheValueAndReadsInThePlayersLanguage) {
    auto use = g.Use();
    GDC::GemstoneData r;
    r.Description = "Increase <value> Damage";
    r.Value = 1.5f;
    r.IsPercentValue = true;
    EXPECT_EQ(GemstoneInDetailController::DescriptionOf(r), "Increase <color=#00FF2CFF>1.5%</color> Damage");
    r.IsPercentValue = false;
    r.Value = 51;
    EXPECT_EQ(GemstoneInDetailController::DescriptionOf(r), "Increase <color=#00FF2CFF>51</color> Damage");
    r.Description = "Critical hits";
    EXPECT_EQ(GemstoneInDetailController::DescriptionOf(r), "Critical hits") << "no value to fill";
    g.W()->Service<platform::Localization>().SetCurrentLanguage("French");
    r.Description = "Increase <value> Damage";
    EXPECT_EQ(GemstoneInDetailController::DescriptionOf(r), "Augmente <color=#00FF2CFF>51</color> Dégâts");
}

// Every shipped gemstone's description, in every shipped language: the value in its colour,
// the stat word in the language, no English word left where the language has its own.
TEST_F(GemstoneScreens, EveryShippedDescriptionReadsWithItsValueInEveryLanguage) {
    auto use = g.Use();
    auto& loc = g.W()->Service<platform::Localization>();
    const auto& catalogue = GDC::Instance()->baseData.ListGemstone;
    // The checks below sit inside a loop over the catalogue, so an empty or shortened catalogue
    // would pass without testing much. This stops that.
    ASSERT_GE(catalogue.size(), 16u);
    for (const auto& language : loc.Languages()) {
        ASSERT_TRUE(loc.SetCurrentLanguage(language.name));
        for (const auto& row : catalogue) {
            GDC::GemstoneData r;
            r.Description = row.Description;
            r.Value = GDC::ValueAtLevel(row, 3);
            r.IsPercentValue = row.IsPercentValue;
            const std::string d = GemstoneInDetailController::DescriptionOf(r);
            const std::string where = language.name + " " + row.ID + ": " + d;
            // Builds the expected piece with the same number formatter the screens use, colour
            // tags included, so a value that is missing, rounded differently or lacking its
            // percent sign is not found.
            EXPECT_NE(d.find(std::string("<color=#00FF2CFF>") + game::menu::screens::NumberText(r.Value) +
                             (r.IsPercentValue ? "%" : "") + "</color>"),
                      std::string::npos)
                << where;
            // The catalogue name doubles as the translation key, so the stat word expected in the
            // sentence is the one the language itself gives for that name.
            EXPECT_NE(d.find(loc.GetTerm(row.Name)), std::string::npos) << where << " names its stat";
            for (std::string word : {"Increase", "Damage", "Fire Rate", "Attack Speed", "Accuracy", "Critical", "Health",
                                     "Armor", "Dodge", "Move Speed"}) {
                // English is meant to keep these words, and so is a language whose own term is
                // spelled the same. Without this skip, such a shared word would be reported as
                // untranslated.
                if (language.name == "English" || loc.GetTerm(word) == word) continue;
                EXPECT_EQ(d.find(word), std::string::npos) << where << " keeps " << word;
                // The search is case-sensitive, so a word left in English in the middle of a
                // sentence, such as "damage", needs its own lower-case check.
                std::string lower = word;
                for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_EQ(d.find(lower), std::string::npos) << where << " keeps " << lower;
            }
        }
    }
    ASSERT_TRUE(loc.SetCurrentLanguage("French"));
    GDC::GemstoneData r;
    r.Description = catalogue[0].Description;
    r.Value = 12;
    r.IsPercentValue = true;
    // Checks one whole sentence exactly, since the searches above would accept the right pieces in
    // the wrong order.
    EXPECT_EQ(GemstoneInDetailController::DescriptionOf(r), "Dégâts +<color=#00FF2CFF>12%</color>");
    ASSERT_TRUE(loc.SetCurrentLanguage("English"));
}

// A reward row shows a gemstone with the gemstone icon: one level, or the range form.
TEST_F(GemstoneScreens, ARewardRowShowsAGemstoneWithTheGemstoneIconRangeIncluded) {
    auto use = g.Use();
    auto& res = g.W()->GetResources();
    engine::GameObject* canvas = g.ui.MakeCanvas("Rewards");
    auto* row = res.Instantiate("RewardItem", &canvas->GetTransform())->GetComponent<game::rewards::RewardItem>();
    ASSERT_NE(row, nullptr);
    // Starts from the icon the row shows at that moment, because each Set may switch the row to
    // another variant.
    auto icon = [&] { return row->ShownIcon()->GetComponentInChildren<GemstoneIcon>(); };
    // The reward ID is read from its end: slot -1, level 3, and the rest is the base ID that names
    // the sprite.
    row->Set({"Gemstone_ExtraAttack_Critical_3_-1", 2}, true, true);
    ASSERT_NE(icon(), nullptr) << "the gemstone variant holds the gemstone icon";
    EXPECT_EQ(icon()->gemstoneIcon->SpriteName(), "Gemstone_ExtraAttack_Critical");
    EXPECT_EQ(icon()->levelTextUsing.Get(), icon()->levelGemstoneExtraAttack.Get());
    EXPECT_EQ(icon()->levelTextUsing->GetText(), "3");
    EXPECT_FALSE(row->ShownIcon()->GetTransform().Find("Level")->GetGameObject().ActiveSelf()) << "no second level text";

    // Here the two trailing numbers are the lowest and highest level, 2 and 4, and no stat is
    // named. The icon therefore shows the general main picture and hides the single-level label.
    row->Set({"Gemstone_Main_2_4", 1}, true, true);
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(row->ShownIcon()->GetComponentsInChildren<GemstoneIcon>(true).size(), 1u) << "the icon is reused";
    EXPECT_EQ(icon()->gemstoneIcon->SpriteName(), "Gemstone_Main");
    EXPECT_TRUE(icon()->levelNotIdentity->GetGameObject().ActiveSelf());
    EXPECT_EQ(icon()->levelNotIdentity->GetText(), "Lv 2-4");
    EXPECT_FALSE(icon()->levelRoot->ActiveSelf());

    // A form neither reading shows the plain picture and no stale icon.
    row->Set({"Gemstone_Main", 1}, true, true);
    EXPECT_EQ(row->ShownIcon()->GetComponentInChildren<GemstoneIcon>(), nullptr);
}

// Grants a gemstone with the menu open and without touching the gemstone dialog, so the card has
// to be filled from the reward alone. It uses the vertical layout, with the horizontal one hidden.
TEST_F(GemstoneScreens, AWonGemstoneShowsAsItsCardInTheCongratulation) {
    OpenMenu();
    g.GrantRewards({{"Gemstone_ExtraAttack_Critical_2_-1", 1}});
    g.W().StepSeconds(0.6f);
    auto use = g.Use();
    const auto cards = g.Congratulations();
    ASSERT_EQ(cards.size(), 1u);
    auto* card = cards[0]->assignObjects.gemstonePanel.gemstoneInDetail->GetComponent<GemstoneInDetailController>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->vertical.root->ActiveSelf());
    EXPECT_FALSE(card->horizontal.root->ActiveSelf());
    EXPECT_EQ(card->vertical.level->GetText(), "Lv 2");
    EXPECT_EQ(card->vertical.name->GetText(), "Critical");
    EXPECT_EQ(card->gemstoneData->Quantity, 1);
    EXPECT_FALSE(card->button->Enabled()) << "the card takes no click";
}

// --- The chest offers.

class ChestOffers : public GemstoneScreens {
protected:
    // Returns the chest tiles on show at the time of the call. The offers are rebuilt after a
    // chest has been opened, so call this again then instead of keeping earlier pointers.
    std::vector<GemstoneChestSelect*> Tiles() {
        auto use = g.Use();
        std::vector<GemstoneChestSelect*> out;
        auto* panel = game::menu::GetGemstonePanel::Current();
        for (auto* c : panel->listGemstoneChestRoot->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf()) out.push_back(c->GetGameObject().GetComponent<GemstoneChestSelect>());
        return out;
    }
    // A null object counts as not shown. Only the object's own active flag is read, not that of
    // its parents.
    static bool Showing(engine::GameObject* go) { return go && go->ActiveSelf(); }
};

TEST_F(ChestOffers, EachChestShowsThePaidTheFreeOrThePaidButtonWithItsCountdown) {
    // The shipped chests: free every hour, every day, and never. The first is opened 3661 s ago
    // less an hour, so it counts down 3661 s.
    {
        auto use = g.Use();
        auto* stats = game::StatsDataController::Instance();
        // The free time is compared with the server's clock, so the test takes its starting point
        // from there and not from the machine it runs on. The callback drops the value, which is
        // then read from serverTime.
        ASSERT_TRUE(g.Await([&](auto ok, auto fail) { stats->GetDateTimeOnServer([ok](auto) { ok(); }, fail); }));
        auto now = stats->serverTime;
        ASSERT_TRUE(now.has_value());
        nlohmann::json entry = {{"GemstoneChestID", "GemstoneChest_01"},
                                {"DateTimeToOpenFree", game::FormatServerTime(*now + std::chrono::seconds(3661))}};
        nlohmann::json record;
        record["ListDateTimeToOpenGemstoneChestFree"] = nlohmann::json::array({entry});
        g.StoreRecord("GemstoneData", record.dump());
    }
    // Passes the record just written back through the loader, so the controller knows the chest's
    // free time before the menu builds its tiles.
    LoadGemstones(g.Stored("GemstoneData"));
    OpenMenu();
    OpenGemstoneDialog();
    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Left/GetGemstoneButton")));
    g.W().StepSeconds(0.5f);
    auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    auto use = g.Use();
    struct Case {
        size_t tile;
        bool paid, free, countdown;
    };
    // Chest 0 is still waiting, so it shows the paid button and a countdown. Chest 1 is ready and
    // shows only the free button. Chest 2 is never free, so it shows the paid button with no
    // countdown.
    for (const Case& c : {Case{0, true, false, true}, Case{1, false, true, false}, Case{2, true, false, false}}) {
        EXPECT_EQ(Showing(tiles[c.tile]->openButton.Get()), c.paid) << c.tile;
        EXPECT_EQ(Showing(tiles[c.tile]->openFreeButton.Get()), c.free) << c.tile;
        EXPECT_EQ(Showing(&tiles[c.tile]->timeToFree->GetGameObject()), c.countdown) << c.tile;
    }
    const int left = tiles[0]->Current().TimeRemainingToFreeOpen;
    // Some game time passes between reading the server clock and this line, so up to 2 seconds may
    // already be gone from the 3661.
    EXPECT_GE(left, 3659);
    EXPECT_LE(left, 3661);
    EXPECT_EQ(tiles[0]->timeToFree->GetText(),
              "<color=#FF0000FF>Free in " + game::Master::ConvertSecondsToHours(left) + " </color>");
    // 3661 seconds are 1 hour, 1 minute and 1 second, so a mistake in any of the three fields or
    // in the zero padding would show.
    EXPECT_EQ(game::Master::ConvertSecondsToHours(3661), "01:01:01");
    EXPECT_EQ(tiles[0]->name->GetText(), "Wooden Gemstone Chest");
    // Every level the chest gives, not its first two.
    EXPECT_EQ(tiles[0]->description->GetText(), "Gemstone <color=#FFE800FF> Lv1-3</color>");
    EXPECT_EQ(GemstoneChestSelect::LevelRange({4}), "Lv4");
    EXPECT_EQ(tiles[0]->chestIcon->SpriteName(), "GemstoneChest_01_Icon");
    ASSERT_EQ(tiles[0]->Current().PriceCurrencyCode, "GO");
    EXPECT_EQ(tiles[0]->priceCurrencyIcon->SpriteName(), "GO") << "the picture of \"GemIcon/GO\"";

    // A countdown that runs out offers the free opening at once, never a negative count.
    auto& live = const_cast<GDC::GemstoneChestData&>(tiles[0]->Current());
    live.TimeRemainingToFreeOpen = 1;
    // From 1, a little over 2 seconds is long enough to reach 0 and go past it, which is where a
    // minus sign could appear in the text.
    g.W().StepSeconds(2.1f);
    EXPECT_LE(tiles[0]->Current().TimeRemainingToFreeOpen, 0);
    EXPECT_TRUE(Showing(tiles[0]->openFreeButton.Get()));
    EXPECT_FALSE(Showing(tiles[0]->openButton.Get()));
    EXPECT_EQ(tiles[0]->timeToFree->GetText().find('-'), std::string::npos) << tiles[0]->timeToFree->GetText();
}

TEST_F(ChestOffers, APaidOpeningChargesDrawsAndShowsTheBoxThenTheGemstone) {
    // Sets the balance on the backend first and then loads it, so client and server agree before
    // the purchase.
    g.SetBalance("GE", 300);
    g.LoadBalances();
    OpenMenu();
    OpenGemstoneDialog();
    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Left/GetGemstoneButton")));
    g.W().StepSeconds(0.5f);
    auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The chest that never opens free costs 300 gems: exactly the balance is enough.
    {
        auto use = g.Use();
        // Confirms the price and currency the test depends on, so a changed catalogue fails here
        // and not in the balance checks further down.
        ASSERT_EQ(tiles[2]->Current().Price, 300);
        ASSERT_EQ(tiles[2]->Current().PriceCurrencyCode, "GE");
    }
    Tap(tiles[2]->openButton.Get());
    g.AwaitUntil([&] { return g.ui.Find("MenuCanvas/OpenBoxPanel(Clone)") != nullptr; }, 120, "the box panel");
    // 300 - 300 leaves 0, checked both in the client's count and in the backend's balance, so a
    // charge made on one side only is caught.
    EXPECT_EQ(g.Gem(), 0);
    EXPECT_EQ(g.Balances()["GE"], 0);
    {
        auto use = g.Use();
        ASSERT_EQ(Gems().listGemstoneNotSet.size(), 1u) << "the gemstone is in the bag before the box opens";
    }
    ASSERT_TRUE(g.Press("MenuCanvas/OpenBoxPanel(Clone)/OpenButton"));
    g.W().StepSeconds(1.5f);
    ASSERT_EQ(g.Congratulations().size(), 1u);
    EXPECT_EQ(g.Congratulations()[0]->type, game::rewards::CongratulationDialog::Type::GotGemstone);
    ASSERT_TRUE(g.Press("DialogRoot/CongratulationDialog/Main/CloseButton"));
    g.W().StepSeconds(1.5f);
    EXPECT_EQ(g.ui.Find("MenuCanvas/OpenBoxPanel(Clone)"), nullptr) << "the box panel goes with the congratulation";
    EXPECT_EQ(Tiles().size(), 3u) << "the offers are rebuilt";
    EXPECT_EQ(StoredGemstones().size(), 1u);

    // Nothing left to pay with: the shortfall dialog, and nothing drawn.
    Tap(Tiles()[2]->openButton.Get());
    g.W().Step(3);
    // The balance is now 0 against a price of 300, so the tap must end in the dialog for GE. The
    // bag still holding one gemstone shows that the draw did not happen first.
    EXPECT_TRUE(g.Showing({"NotEnoughCurrencyDialog", {"GE"}}));
    auto use = g.Use();
    EXPECT_EQ(Gems().listGemstoneNotSet.size(), 1u);
}

}  // namespace

namespace {

TEST_F(ChestOffers, TheFreeOpeningWaitsForTheVideoAndThenCountsDownAgain) {
    OpenMenu();
    OpenGemstoneDialog();
    ASSERT_TRUE(g.Press(Path(kDialog, "Main/Left/GetGemstoneButton")));
    g.W().StepSeconds(0.5f);
    bool watch = false;
    {
        auto use = g.Use();
        // Stands in for the video with one that reports at once. It holds the local flag by
        // reference, so changing watch later decides the outcome of the next tap without setting
        // the hook again.
        GDC::S().videoToOpenBox = [&watch](std::function<void()> watched, std::function<void()> notWatched) {
            watch ? watched() : notWatched();
        };
        ASSERT_TRUE(g.ui.Find(Path(kDialog, "Main/Left/GetGemstoneButton/Alert"))->ActiveInHierarchy())
            << "a free chest is ready";
    }
    auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    Tap(tiles[1]->openFreeButton.Get());
    g.W().Step(3);
    // Compares the full list of dialogs, so the alert must be there and nothing else may have
    // opened with it.
    EXPECT_EQ(g.DialogNames(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(g.Read("DialogRoot/ConfirmAlertDialog/Main/Title"), "VIDEO NOT FINISHED");
    {
        auto use = g.Use();
        EXPECT_TRUE(Gems().listGemstoneOwns.empty()) << "nothing drawn without the video";
    }
    g.W().StepSeconds(0.6f);  // the alert has opened
    ASSERT_TRUE(g.Press("DialogRoot/ConfirmAlertDialog/Main/YesButton"));
    g.W().StepSeconds(1.0f);
    // The alert has to be gone before the second try, or the next tap could land on it and not on
    // the chest.
    ASSERT_TRUE(g.ui.ShowingDialogs().empty());

    watch = true;
    Tap(tiles[1]->openFreeButton.Get());
    g.AwaitUntil([&] { return g.ui.Find("MenuCanvas/OpenBoxPanel(Clone)") != nullptr; }, 120, "the box panel");
    // The box panel can appear before the save has finished, and the stored free time is read at
    // the end.
    g.Settle();
    auto use = g.Use();
    EXPECT_EQ(Gems().listGemstoneOwns.size(), 1u);
    const auto* chest = Gems().GetGemstoneChestData("GemstoneChest_02");
    ASSERT_NE(chest, nullptr);
    // The chest was ready at the start, so a remaining time above 0 can only come from this
    // opening. The check on the stored record then makes sure the new free time is saved as well.
    EXPECT_GT(chest->TimeRemainingToFreeOpen, 0) << "not free again until its next free time";
    EXPECT_NE(g.Stored("GemstoneData").find("GemstoneChest_02"), std::string::npos) << "the next free time is stored";
}

}  // namespace
