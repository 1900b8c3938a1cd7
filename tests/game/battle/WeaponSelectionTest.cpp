// The in-match weapon selection, used as a player would: the HUD's weapon buttons open it, a
// tile press equips the weapon and re-arms the own fighter.
#include <gtest/gtest.h>

#include "Weapons.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/GunController.h"
#include "game/battle/SecondWeaponController.h"
#include "game/battle/WeaponItemInWeaponSelection.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/foundation/ButtonController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/UiHarness.h"

using namespace game;
using WeaponTypes = GameContrants::WeaponTypes;

namespace {

// The paths end in a slash so that a child's name or a weapon ID can be appended directly.
// Appending a literal needs a std::string on one side, since two character pointers cannot be
// added.
constexpr const char* kPanel = "UIMatch/WeaponSelectionDialog/Main/Frame/";
constexpr const char* kGunGrid = "UIMatch/WeaponSelectionDialog/Main/Frame/ListGunRoot/ListGunsGrid/";
constexpr const char* kMeleeGrid = "UIMatch/WeaponSelectionDialog/Main/Frame/ListSecondWeaponRoot/ListSecondWeaponsGrid/";

// Replaces both weapon catalogues with small known ones and equips the first of each, so the tests
// can predict tile order, colours and the weapon in hand.
class WeaponSelection : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        if (HasFatalFailure()) return;
        auto& guns = weapons::GunDataController::Instance()->listGunData;
        auto& melee = weapons::SecondWeaponDataController::Instance()->listSecondWeaponData;
        // Emptied first, so that the positions used below refer to the test's own weapons whatever
        // the match setup had loaded.
        guns.clear();
        melee.clear();
        for (const char* id : {"Gun_01", "Gun_02", "Gun_03", "Gun_04"})
            guns.push_back(std::make_shared<fightertest::GunData>(fightertest::Gun(id, 50, 10)));
        for (const char* id : {"Sword_01", "Axe_01"})
            melee.push_back(std::make_shared<fightertest::MeleeData>(fightertest::Melee(id, 50, 10)));
        // Owned: the first and third gun and the first melee weapon; the first of each equipped.
        for (size_t i = 0; i < guns.size(); ++i) guns[i]->IsUnlocked = i == 0 || i == 2;
        for (size_t i = 0; i < melee.size(); ++i) melee[i]->IsUnlocked = i == 0;
        // Kept as copies of the IDs, so the tests can build tile paths without looking into the
        // lists again.
        gun0 = guns[0]->ID, gun1 = guns[1]->ID, gun2 = guns[2]->ID;
        melee0 = melee[0]->ID, melee1 = melee[1]->ID;
        auto* gunsCtl = weapons::GunDataController::Instance();
        // The equipped weapon is kept both in the controllers' saved data and in the fighter's
        // match record. Both are set to the same IDs here, so the panel and the fighter start out
        // in agreement.
        gunsCtl->dataOnServer.EquippedGunID = gun0;
        weapons::SecondWeaponDataController::Instance()->dataOnServer.EquippedSecondWeaponID = melee0;
        character::CharacterDataController::Instance()->dataOnServer.DefaultWeapon = WeaponTypes::Gun;
        own->data->EquippedGunID = gun0;
        own->data->EquippedSecondWeaponID = melee0;
        // Comes last, because the fighter is armed from the IDs set just above.
        own->SetWeapon(WeaponTypes::Gun);
    }
    WeaponSelectionDialog& Panel() { return *WeaponSelectionDialog::Instance(); }
    // A tile's object is named after its weapon ID, so grid path plus ID finds it. A missing
    // object gives null, which the caller has to check.
    WeaponItemInWeaponSelection* Tile(const std::string& gridPath, const std::string& id) {
        engine::GameObject* go = ui.Find(gridPath + id);
        return go ? go->GetComponent<WeaponItemInWeaponSelection>() : nullptr;
    }
    // Keeps the order in which the panel lists its tiles; the test of the owned-first sorting
    // depends on that.
    std::vector<std::string> TileIDs(WeaponTypes kind) {
        std::vector<std::string> out;
        for (auto* t : Panel().Tiles())
            if (t->weaponType == kind) out.push_back(t->weaponID);
        return out;
    }
    // Reads the ID from the gun object itself and not from the record, so it shows what is really
    // in the hand. No gun, or one hidden while another weapon is out, gives an empty string.
    std::string HeldGun() {
        GunController* g = own->weapon.Gun.Get();
        return g && g->GetGameObject().ActiveInHierarchy() ? g->gunData.ID : "";
    }
    // Can be built from tw here because the members of the base class are constructed before those
    // of this one.
    vtest::Ui ui{tw};
    std::string gun0, gun1, gun2, melee0, melee1;
};

}  // namespace

TEST_F(WeaponSelection, TheGunButtonOpensTilesOwnedFirstColouredByStateAndTheTabsSwitch) {
    // Makes sure that it is the press below that opens the panel.
    ASSERT_FALSE(Panel().IsShown());
    ASSERT_TRUE(ui.PressButton("UIMatch/UIMatchController/GunSelectionButton"));
    ASSERT_TRUE(Panel().IsShown());
    EXPECT_EQ(Panel().currentShowWeaponType, WeaponTypes::Gun);

    const auto guns = TileIDs(WeaponTypes::Gun);
    // Guards the indexing that follows.
    ASSERT_GE(guns.size(), 4u);
    // The catalogue order is Gun_01 to Gun_04 with the first and third owned, so the tiles should
    // read 01, 03, 02, 04.
    EXPECT_EQ(guns[0], gun0);
    EXPECT_EQ(guns[1], gun2);  // the owned ones first, then the rest in catalogue order
    EXPECT_EQ(guns[2], gun1);

    auto* equipped = Tile(kGunGrid, gun0);
    auto* owned = Tile(kGunGrid, gun2);
    auto* locked = Tile(kGunGrid, gun1);
    ASSERT_TRUE(equipped && owned && locked);
    // The equipped gun is owned as well; its own colour has to win over the normal one.
    EXPECT_EQ(equipped->bg->GetColor(), equipped->equipingColor);
    EXPECT_EQ(owned->bg->GetColor(), owned->normalColor);
    EXPECT_EQ(locked->bg->GetColor(), locked->lockedColor);
    EXPECT_FLOAT_EQ(locked->icon->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(owned->icon->GetColor().a, 1.0f);
    EXPECT_EQ(locked->icon->SpriteName(), gun1 + "_Icon");
    EXPECT_TRUE(locked->lockedIcon->ActiveSelf());
    EXPECT_FALSE(owned->lockedIcon->ActiveSelf());
    EXPECT_FALSE(locked->button->Enabled());
    EXPECT_TRUE(owned->button->Enabled());

    // A press on a locked tile chooses nothing.
    ASSERT_TRUE(ui.PressButton(kGunGrid + gun1));
    EXPECT_EQ(own->data->EquippedGunID, gun0);

    // The tab on show is opaque and the other is at 0.3. After the tab press below the two values
    // must have changed places.
    EXPECT_FLOAT_EQ(Panel().bgGunButton->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(Panel().bgSecondWeaponButton->GetColor().a, 0.3f);
    ASSERT_TRUE(ui.PressButton(std::string(kPanel) + "SecondWeaponTab"));
    EXPECT_FALSE(ui.Find(std::string(kPanel) + "ListGunRoot")->ActiveSelf());
    EXPECT_TRUE(ui.Find(std::string(kPanel) + "ListSecondWeaponRoot")->ActiveSelf());
    EXPECT_FLOAT_EQ(Panel().bgGunButton->GetColor().a, 0.3f);
    EXPECT_FLOAT_EQ(Panel().bgSecondWeaponButton->GetColor().a, 1.0f);

    // Closed again so that the next button is also tried on a hidden panel.
    ASSERT_TRUE(ui.PressButton(std::string(kPanel) + "CloseButton"));
    EXPECT_FALSE(Panel().IsShown());
    // The melee button opens it on the melee tab.
    ASSERT_TRUE(ui.PressButton("UIMatch/UIMatchController/SecondWeaponSelectionButton"));
    EXPECT_EQ(Panel().currentShowWeaponType, WeaponTypes::SecondWeapon);
    EXPECT_TRUE(ui.Find(std::string(kPanel) + "ListSecondWeaponRoot")->ActiveSelf());
}

TEST_F(WeaponSelection, ATileTakesItsKindFromTheIdentifier) {
    // The prefix is matched without regard to case. An unknown prefix such as Hammer leaves the
    // kind as it was, so that row must come after a melee one.
    const std::pair<const char*, WeaponTypes> cases[] = {
        {"Gun_05", WeaponTypes::Gun},      {"sword_02", WeaponTypes::SecondWeapon},
        {"AXE_01", WeaponTypes::SecondWeapon}, {"Hammer_01", WeaponTypes::SecondWeapon},  // kept from before
    };
    // One tile serves all the cases; a fresh one for each would have no earlier kind to keep in
    // the last row.
    engine::GameObject* go = tw->GetResources().Instantiate(WeaponItemInWeaponSelection::kTemplate);
    auto* tile = go->GetComponent<WeaponItemInWeaponSelection>();
    for (const auto& [id, kind] : cases) {
        tile->Set(id, false, false);
        EXPECT_EQ(tile->weaponType, kind) << id;
    }
}

TEST_F(WeaponSelection, ChoosingAGunReArmsTheFighterKeepsItsHealthAndUnmarksOnlyGuns) {
    // Odd values on purpose: re-arming rebuilds the fighter's weapon, and a refill or reset on the
    // way would change 37 or 12.
    own->data->CurrentHealth = 37;
    own->data->CurrentEnergy = 12;
    ASSERT_TRUE(ui.PressButton("UIMatch/UIMatchController/GunSelectionButton"));
    ASSERT_TRUE(ui.PressButton(kGunGrid + gun2));

    // One press has to reach the fighter's record, the shared match record, the data to be saved
    // and the gun object in hand. Missing one would leave the choice half applied.
    EXPECT_EQ(own->data->EquippedGunID, gun2);
    EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterDataInMatch.EquippedGunID, gun2);
    EXPECT_EQ(weapons::GunDataController::Instance()->dataOnServer.EquippedGunID, gun2);
    EXPECT_EQ(HeldGun(), gun2);
    EXPECT_FLOAT_EQ(own->data->CurrentHealth, 37);
    EXPECT_EQ(own->data->CurrentEnergy, 12);

    // The tiles are looked up by path again after the press, so the checks hold whether the panel
    // updates its tiles or rebuilds them.
    EXPECT_TRUE(Tile(kGunGrid, gun2)->isEquiping);
    EXPECT_FALSE(Tile(kGunGrid, gun0)->isEquiping);
    EXPECT_EQ(Tile(kGunGrid, gun0)->bg->GetColor(), Tile(kGunGrid, gun0)->normalColor);
    EXPECT_TRUE(Tile(kMeleeGrid, melee0)->isEquiping);  // the melee tiles are left as they were
}

TEST_F(WeaponSelection, ChoosingAMeleeWeaponWhileTheGunIsDefaultKeepsTheGunInHand) {
    auto& melee = weapons::SecondWeaponDataController::Instance()->listSecondWeaponData;
    // The setup leaves this weapon locked, and a locked tile chooses nothing, so it is unlocked
    // before the panel opens.
    melee[1]->IsUnlocked = true;
    ASSERT_TRUE(ui.PressButton("UIMatch/UIMatchController/SecondWeaponSelectionButton"));
    ASSERT_TRUE(ui.PressButton(kMeleeGrid + melee1));
    EXPECT_EQ(own->data->EquippedSecondWeaponID, melee1);
    // The record has taken the new melee weapon, yet the hand must not change, because the default
    // weapon is still the gun.
    EXPECT_EQ(HeldGun(), gun0);
    EXPECT_TRUE(Tile(kGunGrid, gun0)->isEquiping);
    // The choice shows once the player switches to the melee weapon.
    own->SetWeapon(WeaponTypes::SecondWeapon);
    SecondWeaponController* m = own->weapon.SecondWeapon.Get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->secondWeaponData.ID, melee1);
}
