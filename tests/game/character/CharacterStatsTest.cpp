// The final fighting stats: base and upgrades, every bonus in its order and shape, the match
// record refilled in place (its lists and statistics the very objects of their owners), the
// in-match rebuild and the power-up copy.
#include <limits>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/character/AchievementBonus.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/GameFixture.h"

namespace {

using game::character::AchievementBonus;
using game::character::CharacterDataController;
using game::character::CharacterSkinDataController;
using game::economy::ItemDataController;
using Types = CharacterDataController::UpgradeableTypes;

class CharacterStats : public ::testing::Test {
protected:
    // Nothing is loaded here, unlike in a signed-in game: the components keep their built-in
    // defaults and each test writes the tables it needs.
    CharacterStats() : use(g.Use()) {
        c = CharacterDataController::Instance();
        skins = CharacterSkinDataController::Instance();
    }

    // The bonuses are percentages. Values left out are zero, so a test raises only the stats it
    // names.
    void WearSkin(float health, float armor = 0, float moveSpeed = 0, float dodge = 0) {
        CharacterSkinDataController::CharacterSkinBaseData row;
        row.ID = "CharacterSkin_05";
        row.BonusHeatlh = health;
        row.BonusArmor = armor;
        row.BonusMoveSpeed = moveSpeed;
        row.BonusDodge = dodge;
        // The list is replaced, not extended, so a second call in a test drops the bonuses of the
        // first.
        skins->baseData.listCharacterSkin = {row};
        skins->dataOnServer.UsedCharacterSkinID = "CharacterSkin_05";
        // Runs last, so the skin component takes up the new row and identifier. The character's
        // stats follow only when the character itself is rebuilt.
        skins->SetData();
    }
    void Achievement(float health, float armor = 0, float moveSpeed = 0, float dodge = 0, int rank = 2) {
        // The values are captured by copy because the provider is called during later rebuilds,
        // after this helper has returned; captured by reference they would be dangling.
        AchievementBonus::S().provider = [=] { return AchievementBonus{rank, health, armor, moveSpeed, dodge}; };
    }
    // A catalogue of one gun and one melee weapon with the given abilities, both equipped.
    void Weapons(const std::string& gunAbility, std::vector<float> gunParams, const std::string& meleeAbility,
                 std::vector<float> meleeParams) {
        auto* guns = game::weapons::GunDataController::Instance();
        game::weapons::GunDataController::GunBaseData gun;
        gun.ID = "Gun_07";
        gun.Ability = gunAbility;
        gun.OtherParameters = std::make_shared<std::vector<float>>(std::move(gunParams));
        guns->baseData.listGun = {gun};
        // The equipped identifier has to match the row just written, or the rebuild finds no gun
        // and its ability counts for nothing.
        guns->dataOnServer.EquippedGunID = "Gun_07";
        auto* melee = game::weapons::SecondWeaponDataController::Instance();
        game::weapons::SecondWeaponDataController::SecondWeaponBaseData sword;
        sword.ID = "Sword_03";
        sword.Ability = meleeAbility;
        sword.OtherParameters = std::make_shared<std::vector<float>>(std::move(meleeParams));
        melee->baseData.listSecondWeapon = {sword};
        melee->dataOnServer.EquippedSecondWeaponID = "Sword_03";
    }
    void Buff(const std::string& id, float parameter) {
        auto b = std::make_shared<ItemDataController::BuffItemData>();
        b->ID = id;
        b->Parameters = std::make_shared<std::vector<float>>(std::vector<float>{parameter});
        // The buff goes straight into the list of buffs in use, with no item owned or saved. It
        // counts from the next rebuild on.
        ItemDataController::Instance()->listBuffItemUsing->push_back(b);
    }

    vtest::GameWorld g;
    engine::World::Scope use;
    CharacterDataController* c = nullptr;
    CharacterSkinDataController* skins = nullptr;
};

TEST_F(CharacterStats, TheDefaultTablesAndTheUpgradeCurves) {
    c->SetData(true);
    // The reference stays bound to the live record, so it would show the values of the later
    // rebuild too.
    const auto& d = c->currentCharacterData;
    EXPECT_EQ(d.MaxHealth, 200.0f);
    EXPECT_EQ(d.CurrentHealth, 200.0f);
    EXPECT_EQ(d.Armor, 200.0f);
    EXPECT_EQ(d.Dodge, 2.0f);
    EXPECT_EQ(d.MoveSpeed, 7.0f);
    // Level 1 needs 100; the default growth of 20 % makes it 120 at level 2, checked below.
    EXPECT_EQ(d.MaxEXP, 100);
    EXPECT_TRUE(c->isSetData);

    c->dataOnServer.Level = 2;
    c->dataOnServer.UpgradedHealth = 2;  // 100 -> 103 -> 106.09, rounded 106.1
    // Armor follows the same curve as health, 100 to 103 on top of the other 100, while dodge and
    // move speed grow by a flat 1 per upgrade: 2 + 3 = 5 and 7 + 1 = 8.
    c->dataOnServer.UpgradedArmor = 1;
    c->dataOnServer.UpgradedDodge = 3;
    c->dataOnServer.UpgradedMoveSpeed = 1;
    c->SetData(true);
    EXPECT_EQ(c->currentCharacterData.MaxEXP, 120);
    // An exact comparison works because the rebuild rounds to one decimal; unrounded, the health
    // would be 206.09.
    EXPECT_EQ(c->currentCharacterData.MaxHealth, 206.1f);
    EXPECT_EQ(c->currentCharacterData.Armor, 203.0f);
    EXPECT_EQ(c->currentCharacterData.Dodge, 5.0f);
    EXPECT_EQ(c->currentCharacterData.MoveSpeed, 8.0f);
    EXPECT_EQ(c->currentCharacterDataInMatch.MaxHealth, 206.1f);
}

TEST_F(CharacterStats, PercentBonusesMultiplyInTheirOrderAndTheGemstoneDodgeIsFlatBeforeTheRank) {
    WearSkin(10);
    Achievement(5);
    c->SetData(true);
    // Adding the percentages together first would give 15 % and 230, so the value tells multiplied
    // bonuses from summed ones.
    EXPECT_EQ(c->currentCharacterData.MaxHealth, 231.0f) << "200 + 10 % = 220, + 5 % = 231";
    EXPECT_EQ(c->currentCharacterData.AchievementRank, 2);
    EXPECT_EQ(c->currentCharacterDataInMatch.AchievementRank, 2);

    // Gemstones: a product-first percent on health, a flat dodge the rank's percent then scales.
    CharacterDataController::S().slottedGemstones = [] {
        return std::vector<CharacterDataController::SlottedGemstone>{{"Gemstone_ExtraBase_Dodge", 3},
                                                                      {"Gemstone_Main_Health", 10}};
    };
    // Clears the skin's 10 % and, on the next line, the achievement's 5 %, so that the gemstone
    // alone accounts for the health.
    WearSkin(0);
    Achievement(0, 0, 0, 10);
    c->SetData(true);
    // The order shows in the number: with the percentage applied before the flat 3, the result
    // would be 2.2 + 3 = 5.2.
    EXPECT_EQ(c->currentCharacterData.Dodge, 5.5f) << "(2 + 3) + 10 %";
    EXPECT_EQ(c->currentCharacterData.MaxHealth, 220.0f);
}

TEST_F(CharacterStats, WeaponAbilitiesApplyClauseByClause) {
    // Two abilities with their parameters go in; the last three fields are the health, armor and
    // dodge expected from bases of 200, 200 and 2.
    struct Case {
        const char* gun;
        std::vector<float> gunParams;
        const char* melee;
        std::vector<float> meleeParams;
        float health, armor, dodge;
    };
    // A clause takes the parameter at its own position: with {10, 50}, health gets 10 % (220) and
    // dodge 50 % (3). In the last row armor takes the only parameter, so health stays at 200. The
    // stat names count in capitals and in lower case.
    const Case cases[] = {
        {"None", {}, "None", {}, 200, 200, 2},
        // A clause naming health and armor raises both by its parameter.
        {"Increase [BonusValue] Health and Armor", {5}, "None", {}, 210, 210, 2},
        // A gun ability without the marker adds nothing; a melee one is read all the same.
        {"Increase Health", {5}, "Increase health, Increase dodge", {10, 50}, 220, 200, 3},
        // A clause with no parameter adds nothing (and does not read past the list).
        {"[BonusValue] armor, [BonusValue] health", {10}, "None", {}, 200, 220, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gun);
        // Replaces both catalogues, so no ability carries over from the row before.
        Weapons(k.gun, k.gunParams, k.melee, k.meleeParams);
        c->SetData(true);
        EXPECT_EQ(c->currentCharacterData.MaxHealth, k.health);
        EXPECT_EQ(c->currentCharacterData.Armor, k.armor);
        EXPECT_EQ(c->currentCharacterData.Dodge, k.dodge);
        EXPECT_EQ(c->currentCharacterDataInMatch.EquippedGunID, "Gun_07");
        EXPECT_EQ(c->currentCharacterDataInMatch.EquippedSecondWeaponID, "Sword_03");
    }
}

TEST_F(CharacterStats, ARebuildReadsTheGunRowOnceAndLogsTheCatalogueOnce) {
    Weapons("Increase [BonusValue] Health", {5}, "None", {});
    auto* guns = game::weapons::GunDataController::Instance();
    // The copy gets another identifier on the next line, which makes a catalogue of two rows of
    // which only the first is equipped at the start.
    guns->baseData.listGun.push_back(guns->baseData.listGun[0]);
    guns->baseData.listGun[1].ID = "Gun_08";
    const auto count = [&](const std::string& start) {
        int n = 0;
        // rfind with position 0 matches only at the start of a line, so a line that merely
        // contains the text is not counted; the comparison adds 1 or 0.
        for (const auto& line : g.W().Log().Lines()) n += line.text.rfind(start, 0) == 0;
        return n;
    };
    // An equipped gun with a row, then one the catalogue lacks: the lookup still runs once.
    for (const char* equipped : {"Gun_07", "Gun_99"}) {
        SCOPED_TRACE(equipped);
        guns->dataOnServer.EquippedGunID = equipped;
        // The log keeps its earlier lines, so only the difference across the rebuild counts.
        const int catalogue = count("GunID: "), rows = count("GunData: ");
        c->SetData(true);
        // One pass over two rows logs two lines; a second lookup in the same rebuild would make it
        // four.
        EXPECT_EQ(count("GunID: ") - catalogue, 2) << "each catalogue row once";
        EXPECT_EQ(count("GunData: ") - rows, 1);
    }
    // Comes from the round with the gun the catalogue lacks: the absent row is logged as null and
    // the rebuild still completes.
    EXPECT_TRUE(g.W().Log().Has("GunData: null"));
}

TEST_F(CharacterStats, TheMatchRecordKeepsItsIdentitiesAndTheBuffsComeAfterTheRounding) {
    auto& m = c->currentCharacterDataInMatch;
    auto* items = ItemDataController::Instance();
    auto* stats = game::StatsDataController::Instance();
    // Set before the rebuild, which copies the country code into the match record.
    game::GeoDataController::Instance()->geoData.countryCode = "VN";
    // Team and rank position belong to the match and not to the tables; both must survive the full
    // rebuild below.
    m.Team = 2;
    m.RankPosition = 3;
    Buff("BuffItem_Dodge", 10);
    Buff("BuffItem_Health", 15);
    c->dataOnServer.UpgradedHealth = 1;  // 203
    c->SetData(true);

    CharacterDataController::CharacterDataInMatch* const record = &c->currentCharacterDataInMatch;
    // These comparisons are of pointers: two lists with equal contents would not pass.
    EXPECT_EQ(m.BuffItemsUsing, items->listBuffItemUsing) << "the item component's own list";
    EXPECT_EQ(m.Stats, stats->statsInMatch) << "the statistics component's own record";
    // Checked first, since two null pointers would compare equal on the next line.
    ASSERT_TRUE(m.ItemsHaving);
    EXPECT_EQ(m.ItemsHaving, items->listItem) << "the item component's own match items: one list";
    EXPECT_EQ(m.Team, 2);
    EXPECT_EQ(m.RankPosition, 3);
    EXPECT_EQ(m.CountryCode, "VN");
    // The lasting record leaves the buff out and stays at 203, so a buff does not outlive its use
    // there.
    EXPECT_EQ(c->currentCharacterData.MaxHealth, 203.0f);
    // 203 + 30.45 = 233.45, with both decimals kept. Rounding after the buff would leave only one.
    EXPECT_FLOAT_EQ(m.MaxHealth, 203.0f + 0.15f * 203.0f);
    EXPECT_EQ(m.CurrentHealth, m.MaxHealth);
    EXPECT_FLOAT_EQ(m.Dodge, 2.2f);
    EXPECT_NE(m.Dodge, c->currentCharacterData.Dodge);

    // A rebuild in a match: health, energy, team and lists stay; the own fighter's record is
    // rewritten in place.
    CharacterDataController::S().ownFighterRecord = [record] { return record; };
    // Holding the pointers keeps the lists alive, so a new list cannot turn up at an old address
    // and compare equal by chance.
    const auto lists = m.BuffItemsUsing;
    const auto held = m.ItemsHaving;
    // Both values differ from what a full rebuild would write, full health and zero energy, so a
    // reset would be noticed.
    m.CurrentHealth = 12;
    m.CurrentEnergy = 40;
    // Something has to change for the partial rebuild to prove itself: armor must go from 200 to
    // 203 while health and energy stay.
    c->dataOnServer.UpgradedArmor = 1;
    c->SetData(false);
    EXPECT_EQ(&c->currentCharacterDataInMatch, record);
    EXPECT_EQ(m.CurrentHealth, 12.0f);
    EXPECT_EQ(m.CurrentEnergy, 40) << "the energy gathered in the match";
    EXPECT_EQ(m.Armor, 203.0f);
    EXPECT_EQ(m.BuffItemsUsing, lists);
    EXPECT_EQ(m.ItemsHaving, held);
    EXPECT_EQ(m.Stats, stats->statsInMatch);
    EXPECT_EQ(m.Team, 2);

    // A full rebuild again: full health, no energy, still the item component's list.
    c->SetData(true);
    EXPECT_EQ(m.CurrentHealth, m.MaxHealth);
    EXPECT_EQ(m.CurrentEnergy, 0);
    EXPECT_EQ(m.ItemsHaving, items->listItem);
}

TEST_F(CharacterStats, ThePowerUpCopyAndTheDefaultWeaponSwitch) {
    c->SetData(true);
    // A parameter of zero fills the list without altering the armor, so the deep copy can be
    // checked while the numbers stay plain.
    Buff("BuffItem_Armor", 0);
    c->currentCharacterDataInMatch.BuffItemsUsing = ItemDataController::Instance()->listBuffItemUsing;
    // Passing -1 selects a raise of 40 %: 200 becomes 280 and a speed of 7 becomes 9.8. A given
    // value is used as the percentage instead, so 10 leads to 220 further down.
    const auto up = c->GetDataPowerUp(c->currentCharacterDataInMatch, -1);
    EXPECT_EQ(up.MaxHealth, 280.0f);
    EXPECT_EQ(up.CurrentHealth, 280.0f);
    EXPECT_EQ(up.Armor, 280.0f);
    EXPECT_FLOAT_EQ(up.MoveSpeed, 9.8f);
    EXPECT_EQ(c->currentCharacterDataInMatch.MaxHealth, 200.0f) << "the argument is not changed";
    ASSERT_TRUE(up.BuffItemsUsing);
    EXPECT_NE(up.BuffItemsUsing, c->currentCharacterDataInMatch.BuffItemsUsing) << "a deep copy";
    EXPECT_EQ(up.BuffItemsUsing->size(), 1u);
    EXPECT_EQ(c->GetDataPowerUp(c->currentCharacterDataInMatch, 10).MaxHealth, 220.0f);

    using W = CharacterDataController::WeaponTypes;
    // Each call switches to the other weapon and returns the new choice, starting from the gun, so
    // two calls lead back to it. The choice goes into the match record and the stored data alike.
    EXPECT_EQ(c->ChangeDefaultWeapon(false, true), W::SecondWeapon);
    EXPECT_EQ(c->currentCharacterDataInMatch.DefaultWeapon, W::SecondWeapon);
    EXPECT_EQ(c->ChangeDefaultWeapon(false, true), W::Gun);
    EXPECT_EQ(c->dataOnServer.DefaultWeapon, W::Gun);
}

}  // namespace

namespace {

TEST_F(CharacterStats, WearingASkinKeepsTheStoredIdentifierAndTheSwapIsForDisplayOnly) {
    WearSkin(10);
    skins->dataOnServer.FirstCharacterID = "CharacterSkin_02";
    // The swap is its own inverse for the first two skins, and the third passes through unchanged.
    EXPECT_EQ(skins->CheckFirstCharacterID("CharacterSkin_01"), "CharacterSkin_02");
    EXPECT_EQ(skins->CheckFirstCharacterID("CharacterSkin_02"), "CharacterSkin_01");
    EXPECT_EQ(skins->CheckFirstCharacterID("CharacterSkin_03"), "CharacterSkin_03");
    // With no object there is nothing to dress, but the identifier is still resolved and, with the
    // flag set, stored.
    EXPECT_EQ(skins->SetCharacterSkin(nullptr, "", false), "CharacterSkin_05") << "empty: the skin in use";
    EXPECT_EQ(skins->SetCharacterSkin(nullptr, "CharacterSkin_01", true), "CharacterSkin_01");
    EXPECT_EQ(skins->dataOnServer.UsedCharacterSkinID, "CharacterSkin_01") << "stored unswapped";
    // The test does not call SetData itself, so the new identifier can only have got here through
    // the call that wore the skin.
    EXPECT_EQ(c->currentCharacterDataInMatch.CharacterSkinID, "CharacterSkin_01") << "the stats were rebuilt";
    // The mesh list does not shrink with the catalogue, which WearSkin cut down to one row.
    EXPECT_EQ(skins->listCharacterSkinMeshAndMaterial.size(), 7u);
    // When the first look is the chosen one, nothing is swapped.
    skins->dataOnServer.FirstCharacterID = "CharacterSkin_01";
    EXPECT_EQ(skins->CheckFirstCharacterID("CharacterSkin_01"), "CharacterSkin_01");
}

}  // namespace

namespace {

TEST_F(CharacterStats, ASteepCurveStopsAtTheLargestNeedInsteadOfOverflowing) {
    // At 100 % the need doubles with every level: 200 at level 2 and 100 x 2^199 at level 200, far
    // beyond an int. Converting such a value to int is undefined in C++, so it has to be limited
    // before the conversion.
    c->baseData.IncreasePercentEXPPerLevel = 100;
    EXPECT_EQ(c->GetMaxEXPAtLevel(2), 200);
    EXPECT_EQ(c->GetMaxEXPAtLevel(200), std::numeric_limits<int>::max());
    c->dataOnServer.Level = 200;
    // The rebuild takes its need from the same limited curve, so the record shows the largest int
    // and not a negative number.
    c->SetData(true);
    EXPECT_EQ(c->currentCharacterData.MaxEXP, std::numeric_limits<int>::max());
}

}  // namespace
