// The gun panel as the player uses it in the main menu: the tiles (owned first), the scroll that
// keeps the selection in view, buying at the level and frag limits, equipping, and the staged
// breakthrough with its touch block.
#include <algorithm>

#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/TouchController.h"
#include "game/menu/weapons/BuyGunCompleteDialog.h"
#include "game/menu/weapons/GetGunFragsPanel.h"
#include "WeaponMenuFixture.h"

namespace weaponmenutest {
namespace {

using game::weaponmenus::GetGunFragsPanel;

// Each test gets its own fixture object and so its own signed-in game. GridX reads where the grid
// really stands, while panel->newListGridPositionX is only the target it moves to; the scroll
// tests need both.
class GunPanelTest : public WeaponMenuFixture {
protected:
    float GridX() { return engine::RectOf(*Gun()->listGrid.Get()).AnchoredPosition().x; }
    // Writes the level field and calls nothing else, so the tests select a gun afterwards and read
    // the panel only then.
    void SetLevel(int level) { game::character::CharacterDataController::Instance()->dataOnServer.Level = level; }
    std::string Alert(const char* part) { return s.Read(std::string("DialogRoot/ConfirmAlertDialog/Main/") + part); }
};

TEST_F(GunPanelTest, OwnedGunsComeFirstAndTheListScrollsToKeepTheSelectionInView) {
    OpenGunPanel();
    auto* panel = Gun();
    EXPECT_EQ(panel->currentID, "Gun_01") << "the equipped gun is selected";
    // A granted gun joins the owned ones at once; each group keeps the catalogue's order.
    s.GrantRewards({{"Gun_05", 1}}, false);
    // Gun_01, Gun_02 and the granted Gun_05 are owned, so Gun_05 passes Gun_03 and Gun_04 and
    // takes index 2. No frame is stepped after the grant: the panel has to rebuild its list within
    // the call. The indexes used below count in this order.
    const std::vector<std::string> order = {"Gun_01", "Gun_02", "Gun_05", "Gun_03", "Gun_04", "Gun_06",
                                            "Gun_07", "Gun_08", "Gun_09", "Gun_10", "Gun_11"};
    EXPECT_EQ(TileIDs(panel), order);
    EXPECT_TRUE(s.ui.Find(kGunPanel + "/Main/ListView/ListGunsGrid")->GetTransform().Children().size() >= order.size());

    const float first = panel->firstListGridPositionX;
    struct Case {
        int position;
        float target;
        bool moves;
    };
    // From index 2 on the target is first - 265 * (index - 2): index 3 gives 265, index 7 gives 5
    // * 265 = 1325 and index 10 gives 8 * 265 = 2120. Indexes 0 and 1 leave the stored target
    // alone and start no move, while index 2 starts one whose target is the first place itself.
    const Case cases[] = {{0, first, false}, {1, first, false}, {2, first, true}, {3, first - 265, true},
                          {7, first - 1325, true}, {10, first - 2120, true}};
    for (const Case& c : cases) {
        // Both fields are reset by hand because a selection at index 0 or 1 does not write them;
        // values left by an earlier selection would otherwise be compared.
        panel->newListGridPositionX = first;
        panel->selectChanged = false;
        panel->SetSelectedGun(order[size_t(c.position)]);
        EXPECT_EQ(panel->currentSelectedItemIndex, c.position);
        EXPECT_EQ(panel->newListGridPositionX, c.target) << c.position;
        EXPECT_EQ(panel->selectChanged, c.moves) << c.position;
    }

    // From the first place to the fourth tile: 1000 units a second, then exactly on the target.
    panel->SetSelectedGun("Gun_05");
    // Gun_05 is at index 2, so selecting it sends the grid to the first place. Three seconds cover
    // even the longest distance in the cases, 2120 units at 1000 a second.
    s.W().StepSeconds(3);
    ASSERT_EQ(GridX(), first);
    panel->SetSelectedGun("Gun_03");
    // A tenth of a second is about 100 units of the 265. The wide range below leaves room for
    // frame steps, yet fails for a grid that jumps straight to the target or does not move.
    s.W().StepSeconds(0.1f);
    EXPECT_LT(GridX(), first - 50);
    EXPECT_GT(GridX(), first - 265);
    // The remaining distance needs less than 0.2 s, so the grid would run past the target here if
    // the last step were not cut to end on it.
    s.W().StepSeconds(0.5f);
    EXPECT_EQ(GridX(), first - 265);
    EXPECT_FALSE(panel->selectChanged);
    panel->SetSelectedGun("Gun_05");  // back toward larger x
    s.W().StepSeconds(0.5f);
    EXPECT_EQ(GridX(), first);

    // The arrows step one tile and stop at the ends.
    panel->SetSelectedGun("Gun_11");
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/NextButton"));
    EXPECT_EQ(panel->currentID, "Gun_11");
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/PrevButton"));
    EXPECT_EQ(panel->currentID, "Gun_10");
    panel->SetSelectedGun("Gun_01");
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/PrevButton"));
    EXPECT_EQ(panel->currentID, "Gun_01");

    // An equipped gun the catalogue no longer holds selects the first tile instead of nothing.
    panel->SetSelectedGun("Gun_99");
    EXPECT_EQ(panel->currentID, "Gun_01");
}

// Every stand that shows a weapon (the menu's two, the gun panel's choice) shows a menu model.
TEST_F(GunPanelTest, TheStandsShowTheirWeaponsAsMenuModels) {
    // Before a panel opens, the stands hold what the character has equipped; after that the gun
    // stand follows the panel's selection, equipped or not.
    const auto& c = game::character::CharacterDataController::Instance()->currentCharacterData;
    ExpectMenuModel("GunShowRoot", c.EquippedGunID);
    ExpectMenuModel("SecondWeaponShowRoot", c.EquippedSecondWeaponID);
    OpenGunPanel();
    Gun()->SetSelectedGun("Gun_03");
    // The model of the new selection needs frames to run its Start, which sets the pose of the
    // body that ExpectMenuModel measures.
    s.W().Step(2);
    ExpectMenuModel("GunShowRoot", "Gun_03");
}

TEST_F(GunPanelTest, BuyingTestsTheLevelFirstThenTheFragsAndListsTheGunWithTheOwnedOnes) {
    OpenGunPanel();
    auto* panel = Gun();
    // Gun_03: level 3 and 20 frags.
    struct Case {
        int level, frags;
        const char* alertTitle;  // none: bought
    };
    // The first two rows each miss one limit by one and the third meets both exactly, so a level
    // or a frag count equal to the requirement is enough. The purchase has to come last: the rows
    // share one player, and Gun_03 stays unlocked once bought.
    const Case cases[] = {
        {2, 20, "CANNOT BUY YET"},
        {3, 19, "NOT ENOUGH FRAGS"},
        {3, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", frags " << c.frags);
        SetLevel(c.level);
        SetGunFrags("Gun_03", c.frags);
        // Selected after the level and the frags are set, so that the side panel is filled from
        // this row's values.
        panel->SetSelectedGun("Gun_03");
        // The two marks are independent. Level 2 with 20 frags shows both, level 3 with 19 shows
        // neither, and level 3 with 20 shows only the badge.
        EXPECT_EQ(s.ui.Find(kGunPanel + "/Main/Side/UnlockAtLevelAlert")->ActiveSelf(), c.level < 3);
        EXPECT_EQ(s.ui.Find(kGunPanel + "/Main/Side/BuyButton/UnlockAlert")->ActiveSelf(), c.frags >= 20)
            << "the badge shows while the frags reach the price, whatever the level";
        s.Settle();
        ASSERT_TRUE(s.Press(kGunPanel + "/Main/Side/BuyButton"));
        s.W().StepSeconds(0.6f);
        if (c.alertTitle) {
            EXPECT_EQ(Alert("Title"), c.alertTitle);
            // A refused purchase must leave the record as it was: still locked, with no frags
            // taken.
            EXPECT_FALSE(guns->GetGunDataByID("Gun_03")->IsUnlocked);
            EXPECT_EQ(guns->GetGunFrags("Gun_03"), c.frags);
            // The alert has to be gone before the next row presses the buy button again; the wait
            // lets it finish closing.
            game::DialogController::CloseAllDialogs();
            s.W().StepSeconds(0.6f);
            continue;
        }
        EXPECT_TRUE(guns->GetGunDataByID("Gun_03")->IsUnlocked);
        // The price is subtracted from the frags: 20 - 20 leaves 0.
        EXPECT_EQ(guns->GetGunFrags("Gun_03"), 0);
        EXPECT_EQ(TileIDs(panel)[2], "Gun_03") << "listed with the owned guns at once";
        EXPECT_EQ(panel->currentID, "Gun_03") << "and still selected";
        EXPECT_FALSE(s.ui.Find(kGunPanel + "/Main/Side/BuyButton/UnlockAlert")->ActiveSelf());
        EXPECT_TRUE(s.ui.Find(kGunPanel + "/Main/Side/EquipButton")->ActiveSelf());
        EXPECT_EQ(Count(s.Sounds(), "Audio/Sounds/snd_buy"), 1);
        EXPECT_TRUE(s.Showing({"BuyGunCompleteDialog", {"Gun_03"}}));
        s.Settle();
        auto stored = s.StoredJson("Guns_2.0");
        // Without this flag the loop would pass silently if the stored list held no row for Gun_03
        // at all.
        bool found = false;
        for (const auto& row : stored["ListGun"])
            if (row["GunID"] == "Gun_03") {
                found = true;
                EXPECT_EQ(row["IsUnlocked"], true);
                EXPECT_EQ(row["Frags"], 0);
            }
        EXPECT_TRUE(found) << stored.dump();
    }
}

TEST_F(GunPanelTest, NotEnoughFragsOffersTheFragBoxesAndTheAlertGoesAtOnce) {
    OpenGunPanel();
    // High enough to get past the level test, so that the frags are what stops the purchase and
    // the alert offers the boxes.
    SetLevel(5);
    Gun()->SetSelectedGun("Gun_04");
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/Side/BuyButton"));
    s.W().StepSeconds(0.6f);
    ASSERT_EQ(TopDialog(), "ConfirmAlertDialog");
    ASSERT_TRUE(s.Press("DialogRoot/ConfirmAlertDialog/Main/YesButton"));
    EXPECT_NE(TopDialog(), "ConfirmAlertDialog");
    // The recorded call is exactly "Disable " with nothing after the space, and it marks a close
    // without animation. The melee panel's alert closes with its animation and must leave no such
    // call.
    EXPECT_EQ(Count(s.ui.AnimationCalls("DialogRoot/ConfirmAlertDialog"), "Disable "), 1) << "closed at once";
    s.W().StepSeconds(0.5f);
    // ActiveInHierarchy also takes the parents into account, so Main counts as shown only if the
    // objects above it are active too.
    EXPECT_TRUE(s.ui.Find(kGunPanel + "/GetGunFragsPanel/Main")->ActiveInHierarchy()) << "the frag boxes show";
    // One child for each box record: neither a missing box nor a second copy of one passes.
    EXPECT_EQ(s.ui.Find(kGunPanel + "/GetGunFragsPanel/Main/ListFragsBoxGrid")->GetTransform().Children().size(),
              guns->listFragsBox.size());
    ASSERT_TRUE(s.Press(kGunPanel + "/GetGunFragsPanel/Main/CloseButton"));
    s.W().StepSeconds(0.5f);
    EXPECT_FALSE(s.ui.Find(kGunPanel + "/GetGunFragsPanel/Main")->ActiveInHierarchy());
}

TEST_F(GunPanelTest, EquipStoresTheGunAndTheBuyDialogEquipsTheGunItWasOpenedFor) {
    OpenGunPanel();
    auto* panel = Gun();
    panel->SetSelectedGun("Gun_02");
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/Side/EquipButton"));
    // The equipped gun is kept in two records, the gun data and the character data. Equipping must
    // write both, or the weapon menus and the character would disagree about it.
    EXPECT_EQ(guns->dataOnServer.EquippedGunID, "Gun_02");
    EXPECT_EQ(game::character::CharacterDataController::Instance()->currentCharacterData.EquippedGunID, "Gun_02");
    EXPECT_TRUE(s.ui.Find(kGunPanel + "/Main/Side/EquipedButton")->ActiveSelf());
    EXPECT_FALSE(s.ui.Find(kGunPanel + "/Main/Side/EquipButton")->ActiveSelf());
    s.Settle();
    EXPECT_EQ(s.StoredJson("Guns_2.0")["EquippedGunID"], "Gun_02");

    // Opened for Gun_01 while the panel shows Gun_02: the dialog's gun is equipped, and the
    // panel's own selection shows it is no longer the equipped one.
    game::DialogController::Show("BuyGunCompleteDialog", {"Gun_01"});
    s.W().StepSeconds(0.6f);
    ASSERT_TRUE(s.Press("DialogRoot/BuyGunCompleteDialog/Main/EquipButton"));
    EXPECT_EQ(guns->dataOnServer.EquippedGunID, "Gun_01");
    EXPECT_EQ(panel->currentID, "Gun_02");
    EXPECT_TRUE(s.ui.Find(kGunPanel + "/Main/Side/EquipButton")->ActiveSelf());
}

// Counted from the press, payment comes at 0.6 s, the explosion at 2.2 s and the dialog at 2.7 s.
// The waits of 0.6, 1.6 and 0.6 s add up to 0.6, 2.2 and 2.8 s, so each group of checks runs just
// after its stage and before the next one.
TEST_F(GunPanelTest, ABreakthroughRunsItsTimelineAndHoldsTheTouchBlockUntilItsDialogCloses) {
    OpenGunPanel();
    auto* panel = Gun();
    panel->SetSelectedGun("Gun_01");
    // One frag more than the price, so that the later count of 1 proves that 5 were subtracted and
    // the count was not simply cleared.
    SetGunFrags("Gun_01", 6);  // the first breakthrough costs 5
    auto& anims = s.ui;
    const std::string camera = "MenuCamera";
    const size_t sounds = s.Sounds().size();

    ASSERT_TRUE(s.Press(kGunPanel + "/Main/Side/BreakthroughButton"));  // t = 0 (the frame after the tap)
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(anims.AnimationCalls(camera).back(), "Play GunToCenterGun");
    EXPECT_EQ(anims.AnimationCalls(kGunPanel).back(), "Play Hide");
    // The copy must be taken at the press. The live record goes from 0 to 1 breakthroughs when the
    // frags are paid, long before the dialog opens, and the dialog still has to show the value
    // before.
    ASSERT_NE(panel->dataBeforeBreakthrough, nullptr);
    EXPECT_EQ(panel->dataBeforeBreakthrough->BreakthroughTimes, 0);
    EXPECT_NE(panel->dataBeforeBreakthrough, panel->currentData) << "a copy";
    EXPECT_EQ(guns->GetGunFrags("Gun_01"), 6) << "nothing paid before 0.6 s";

    s.W().StepSeconds(0.6f);  // past 0.6 s
    EXPECT_EQ(s.Read(kGunPanel + "/Status/TxtStatus"), "Upgrading...");
    EXPECT_EQ(guns->GetGunFrags("Gun_01"), 1);
    EXPECT_EQ(guns->GetGunDataByID("Gun_01")->BreakthroughTimes, 1);
    EXPECT_EQ(Count(s.Sounds(), "Audio/Sounds/snd_upgrading"), 1);
    auto* effects = s.ui.Find("GunShowRoot/Effect");
    ASSERT_NE(effects, nullptr);
    // Matches the start of the name, because spawned objects carry a suffix such as "(Clone)", and
    // skips inactive children, which may remain after an effect has ended. The children are read
    // anew at each call.
    auto has = [&](const char* name) {
        for (auto* c : effects->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf() && c->GetGameObject().Name().rfind(name, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("Eff_UpgradeRecharge"));

    s.W().StepSeconds(1.6f);  // past 2.2 s
    // Exactly one: a stage that ran again on a later frame would play its sound twice.
    EXPECT_EQ(Count(s.Sounds(), "Audio/Sounds/snd_breakthrough"), 1);
    EXPECT_FALSE(has("Eff_UpgradeRecharge"));
    EXPECT_TRUE(has("Eff_UpgradeExplosion"));
    EXPECT_TRUE(s.DialogNames().empty());

    s.W().StepSeconds(0.6f);  // past 2.7 s
    ASSERT_FALSE(s.DialogNames().empty());
    EXPECT_EQ(TopDialog(), "BreakThroughGunCompletedDialog");
    EXPECT_FALSE(s.ui.Find(kGunPanel + "/Status")->ActiveSelf());
    const std::string row = "DialogRoot/BreakThroughGunCompletedDialog/Main/ValueRoot/WeaponBreakthroughCompleteValueItem(Clone)/";
    // The title confirms which row the path reached before its numbers are compared. The first
    // breakthrough takes the damage bonus from 0 to 4 percent.
    EXPECT_EQ(s.Read(row + "Title"), "Damage");
    EXPECT_EQ(s.Read(row + "ValueBefore"), "+0%");
    EXPECT_EQ(s.Read(row + "ValueNow"), "+4%");
    EXPECT_TRUE(Blocked()) << "held while the dialog shows";

    // Any press closes it; then the panel comes back and the menu takes touches again.
    s.ui.Tap({100, 100});
    s.W().StepSeconds(0.6f);
    EXPECT_TRUE(s.DialogNames().empty());
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(anims.AnimationCalls(camera).back(), "Play CenterGunToGun");
    EXPECT_EQ(anims.AnimationCalls(kGunPanel).back(), "Play Show");
    EXPECT_GT(s.Sounds().size(), sounds);
    s.W().StepSeconds(3);
    EXPECT_FALSE(has("Eff_UpgradeExplosion")) << "the stand's effects go away by themselves";
}

TEST_F(GunPanelTest, ABuyLeavesATouchBlockItDidNotTakeInPlace) {
    OpenGunPanel();
    SetGunFrags("Gun_03", 20);
    SetLevel(3);
    Gun()->SetSelectedGun("Gun_03");
    // Taken before the purchase starts, so the buy flow finds touches already blocked and must not
    // release a block that it does not hold.
    game::TouchController::BlockTouch(true);  // another flow's
    // The handler is called directly, since a tap on the button would meet the block.
    Gun()->BuyGunButtonOnClick();
    s.W().StepSeconds(1);
    EXPECT_TRUE(s.Showing({"BuyGunCompleteDialog", {"Gun_03"}}));
    EXPECT_TRUE(Blocked());
    game::TouchController::BlockTouch(false);
}

TEST_F(GunPanelTest, TheTouchBlockIsReleasedWhenTheBreakthroughDialogFailsToOpenOrThePanelGoes) {
    OpenGunPanel();
    // A dialog template that builds no dialog: Show finds nothing to open.
    W().GetResources().RegisterTemplate("BreakThroughGunCompletedDialog", [](engine::GameObject&) {});
    // The replacement template has to be registered before this run, because the flow builds its
    // dialog only near the end.
    SetGunFrags("Gun_01", 10);
    Gun()->SetSelectedGun("Gun_01");
    Gun()->BreakthroughGun();
    EXPECT_TRUE(Blocked());
    // Past 2.7 s, when the dialog would have opened. With no dialog there is no close to wait for,
    // so the flow itself must release the block and bring the panel back.
    s.W().StepSeconds(3);
    EXPECT_FALSE(Blocked()) << "no dialog to wait for";
    EXPECT_EQ(s.ui.AnimationCalls(kGunPanel).back(), "Play Show");
    EXPECT_TRUE(W().GetLog().HasPart("the breakthrough dialog did not open"));

    // The panel leaves with its scene halfway through: the block goes with it.
    SetGunFrags("Gun_01", 10);
    Gun()->BreakthroughGun();
    // One second lies between the payment at 0.6 s and the explosion at 2.2 s, so the scene
    // changes while the flow still holds the block.
    s.W().StepSeconds(1);
    EXPECT_TRUE(Blocked());
    W().Scenes().Load("Empty");
    s.W().Step(2);
    EXPECT_FALSE(Blocked());
}

TEST_F(GunPanelTest, TheBreakthroughControlClosesAtTheCapAndNoCapKeepsItOpen) {
    OpenGunPanel();
    auto* panel = Gun();
    const std::string side = kGunPanel + "/Main/Side/";
    struct Case {
        int cap, times;
        bool open;
    };
    // A cap of -1 means no limit, so even 40 breakthroughs leave the control open. With a cap of 5
    // the fourth leaves it open and the fifth closes it: reaching the cap is enough.
    for (Case c : {Case{-1, 40, true}, Case{5, 4, true}, Case{5, 5, false}}) {
        guns->baseData.MaxBreakthroughTimes = c.cap;
        for (auto& row : guns->dataOnServer.ListGun)
            if (row.GunID == "Gun_02") row.BreakthroughTimes = c.times;
        // Builds the records again from the edited cap and rows. The selection after it fills the
        // panel from them; in the other order the panel would still show the old state.
        guns->SetData();
        panel->SetSelectedGun("Gun_02");
        auto* button = s.ui.Find(side + "BreakthroughButton")->GetComponent<engine::Button>();
        EXPECT_EQ(button->Interactable(), c.open) << c.cap << "/" << c.times;
        // The requirement and the maximum mark exclude each other: exactly one of them shows in
        // each case.
        EXPECT_EQ(s.ui.Find(side + "BreakthroughRequire")->ActiveSelf(), c.open);
        EXPECT_EQ(s.ui.Find(side + "BreakthroughMax")->ActiveSelf(), !c.open);
    }
}

}  // namespace
}  // namespace weaponmenutest
