// The weapons' stat, rating and price formulas, bit for bit in single precision, the runtime
// records SetData builds (gemstone bonus included), the power-up copy, and the stored forms the
// records read and write.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "support/GameFixture.h"
#include "game/foundation/Extension.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace {

using game::Extension;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;
using game::weapons::WeaponSeams;
using GunType = GunDataController::ValueType;
using MeleeType = SecondWeaponDataController::ValueType;

// Sets catalogue values and owned rows directly on the controllers, rebuilds with SetData and
// compares the runtime records with numbers worked out by hand. OneGun prepares the usual case of
// a single gun, and Gemstones replaces the seam the bonus is read from. SetData is what turns both
// into stats, so a change to either shows only after the next rebuild. Later tests in the file
// cover the stored spellings, the rebuild at creation and the network payload.
class WeaponFormulasTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};
    GunDataController* guns = GunDataController::Instance();
    SecondWeaponDataController* melee = SecondWeaponDataController::Instance();

    // The default table with one gun of the given base damage, owned with these counts.
    void OneGun(float damage, std::vector<int> counts, int breakthroughs) {
        // Resets the catalogue to its defaults, so percents and limits changed by an earlier call
        // do not carry over.
        guns->baseData = {};
        GunDataController::GunBaseData entry;
        entry.Damage = damage;
        guns->baseData.listGun = {entry};
        guns->dataOnServer = {};
        GunDataController::GunDataOnServer row;
        // Has to equal the entry's default ID; otherwise the row would belong to no gun and the
        // counts would have no effect.
        row.GunID = "Gun_01";
        // One count for each stat: the first belongs to Damage, the second to the fire rate.
        row.UpgradedTimes = game::weapons::NewUpgradeCounts(std::move(counts));
        row.BreakthroughTimes = breakthroughs;
        row.IsUnlocked = true;
        guns->dataOnServer.ListGun = {row};
        guns->SetData();
    }
    // Call it before OneGun or SetData. The values are captured by copy because the function is
    // called after this one has returned.
    void Gemstones(float damage, float speed = 0) {
        WeaponSeams::S().gemstoneTotals = [damage, speed] {
            WeaponSeams::StatTotals t;
            t.Damage = damage;
            t.AttackSpeed = speed;
            return t;
        };
    }
};

TEST_F(WeaponFormulasTest, OneStatRoundsEachPartAndHalvesGoToEven) {
    // Base 30, 3 % for each of 5 upgrades, 4 % for each of 2 breakthroughs: 30 × 0.03 × 5 = 4.5
    // and 30 × 0.04 × 2 = 2.4, together 36.9. Both parts grow from the base and do not compound.
    auto v = GunDataController::GetValueDetailUpgraded(30, 3, 5, 4, 2);
    EXPECT_EQ(v.Base, 30.0f);
    EXPECT_EQ(v.Upgrade, 4.5f);
    EXPECT_EQ(v.Breakthrough, 2.4f);
    EXPECT_EQ(v.Final, 36.9f);

    // 25 × 0.05 is 1.25, exactly half way between two tenths. The final value adds the rounded
    // part, giving 26.2; rounding halves up would give 26.3.
    auto half = GunDataController::GetValueDetailUpgraded(25, 5, 1, 4, 0);
    EXPECT_EQ(half.Upgrade, 1.2f) << "1.25 rounds to the even tenth";
    EXPECT_EQ(half.Final, 26.2f);
}

TEST_F(WeaponFormulasTest, TheBuildAddsTheGemstoneBonusAndRatesAgainstTheMaximum) {
    // Set before the build, which reads the totals.
    Gemstones(10);
    OneGun(30, {5, 0, 0, 0}, 2);
    auto gun = guns->GetGunDataByID("Gun_01");
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->Damage.Base, 30.0f);
    // Five upgrades at 3 % give 4.5, and the gemstones' 10 % of the base gives 3; the bonus is
    // counted in this part and has no field of its own.
    EXPECT_EQ(gun->Damage.Upgrade, 7.5f);
    EXPECT_EQ(gun->Damage.Breakthrough, 2.4f);
    EXPECT_EQ(gun->Damage.Final, 39.9f);
    EXPECT_EQ(gun->FireRate.Final, 81.6f) << "two breakthroughs of 1 % on 80; no upgrade, no gemstone";

    // 30 base, 27 from thirty upgrades at 3 %, and 36 from breakthroughs worth 1.2 each. The
    // gemstones' 3 is left out, so the maximum does not move with what the player wears.
    EXPECT_EQ(guns->GetMaximumPossible("Gun_01", GunType::Damage), 93.0f);
    const auto& log = s.W().Log();
    EXPECT_TRUE(log.Has(std::string(61, '-')));
    EXPECT_TRUE(log.Has("DAMAGE--> Base:30, Final: 39.9, Breakthrough: 2.4, Final: 39.9"));
    EXPECT_TRUE(log.Has("Damage Maximum Final: 93"));
    EXPECT_EQ(guns->GetMaximumPossible("Gun_02", GunType::Damage), 0.0f) << "not in the catalogue";
    EXPECT_EQ(guns->GetMaximumPossible("Gun_01", GunType(7)), 93.0f) << "any other type reads Damage";
    // The share of the possible growth already reached: 9.9 of 63, about 0.157. The gemstone bonus
    // counts in the upper number but not in the lower one.
    EXPECT_FLOAT_EQ(guns->GetRatingValueOfGun("Gun_01", GunType::Damage), (39.9f - 30.0f) / (93.0f - 30.0f));
    EXPECT_NEAR(guns->GetRatingValueOfGun("Gun_01", GunType::Damage), 0.157, 0.001);
    // Unlike the maximum, which falls back to Damage, the rating of an unknown type is 0.
    EXPECT_EQ(guns->GetRatingValueOfGun("Gun_01", GunType(4)), 0.0f);
    ASSERT_TRUE(guns->GetRatingValuesOfGun("Gun_01"));
    EXPECT_EQ(guns->GetRatingValuesOfGun("Gun_09"), nullptr);

    // A gun without a row: the catalogue value plus the bonus.
    Gemstones(0);
    guns->dataOnServer.ListGun.clear();
    guns->SetData();
    // Fetched again because the rebuild makes new records; the pointer from before still holds the
    // old values.
    gun = guns->GetGunDataByID("Gun_01");
    EXPECT_EQ(gun->Damage.Final, 30.0f);
    EXPECT_EQ(*gun->UpgradedTimes, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(gun->IsUnlocked);

    // No room to grow gives no rating rather than a division by zero.
    guns->baseData.MaxUpgradeTimes = 0;
    // With both limits at zero the maximum equals the base, so the divisor would be 30 − 30.
    guns->baseData.MaxBreakthroughTimes = 0;
    guns->SetData();
    EXPECT_EQ(guns->GetRatingValueOfGun("Gun_01", GunType::Damage), 0.0f);
}

TEST_F(WeaponFormulasTest, PricesFollowTheCompoundGrowthAndTheBreakthroughSteps) {
    // 100 × 1.3 to the power n, with the fraction cut off: 219.7 gives 219 and 285.61 gives 285.
    // The power is taken from the first price each time; growing the already cut 219 would end at
    // 284.
    const int expected[] = {100, 130, 169, 219, 285};
    for (int n = 0; n < 5; ++n) {
        // The same n serves as fire-rate upgrades and as breakthroughs. The breakthrough price
        // rises by a fixed 1 each time, from 5 to 9.
        OneGun(30, {0, n, 0, 0}, n);
        EXPECT_EQ(guns->GetPriceForNextUpgrade("Gun_01", GunType::FireRate), expected[n]) << n << " upgrades";
        EXPECT_EQ(guns->GetPriceForNextUpgrade("Gun_01", GunType::Damage), 100) << "each stat counts its own";
        EXPECT_EQ(guns->GetPriceBreakthrough("Gun_01"), 5 + n);
    }
    // An unknown gun costs 0 and is not an error, so a caller cannot tell it from a free upgrade
    // by the price alone.
    EXPECT_EQ(guns->GetPriceForNextUpgrade("Gun_77", GunType::Damage), 0);
}

TEST_F(WeaponFormulasTest, ThePowerUpCopyRaisesEveryFinalAndCapsTheSpeed) {
    Gemstones(10);
    OneGun(30, {5, 0, 0, 0}, 2);
    auto gun = guns->GetGunDataByID("Gun_01");
    // Written straight into the record to get near the cap: 90 raised by 20 % would be 108, and
    // the copy stops at 100.
    gun->FireRate.Final = 90;
    auto up = guns->GetDataPowerUp(*gun, 20);
    // 39.9 × 1.2. Base and Upgrade stay as they were, so in the copy the parts no longer add up to
    // Final.
    EXPECT_NEAR(up->Damage.Final, 47.88, 1e-4);
    EXPECT_EQ(up->FireRate.Final, 100.0f);
    EXPECT_EQ(up->Damage.Base, 30.0f);
    EXPECT_EQ(up->Damage.Upgrade, 7.5f);
    EXPECT_EQ(gun->Damage.Final, 39.9f) << "the given record is not changed";
    // Compares the pointers, not the counts: a shared list would let a change to the copy reach
    // the player's row.
    EXPECT_NE(up->UpgradedTimes, gun->UpgradedTimes) << "a deep copy";

    EXPECT_NEAR(guns->GetDataPowerUp(*gun)->Damage.Final, 39.9f * 1.4f, 1e-4) << "-1: the character table's 40";
    // Shows that -1 asks the seam at call time: with 50 the same gun gives 39.9 × 1.5 = 59.85.
    WeaponSeams::S().increasePercentPowerUp = [] { return 50.0f; };
    EXPECT_NEAR(guns->GetDataPowerUp(*gun, -1)->Damage.Final, 59.85, 1e-4);
    // Zero is a real percentage and does not fall back as -1 does; the copy then equals the
    // original in every stored field.
    auto same = guns->GetDataPowerUp(*gun, 0);
    EXPECT_EQ(Extension::SerializeObject(*same), Extension::SerializeObject(*gun));

    // The result points into the given record, so it is valid for as long as that record is; an
    // unknown type gives null.
    EXPECT_EQ(GunDataController::GetValueDetail(GunType(4), *gun), nullptr);
    EXPECT_EQ(GunDataController::GetValueDetail(GunType::Critical, *gun), &gun->Critical);
}

TEST_F(WeaponFormulasTest, OwnedIndexLevelListsAndTheSharedCountList) {
    OneGun(30, {0, 0, 0, 0}, 0);
    // The added entries all start with the default ID, so each needs its own before the rebuild or
    // lookups by ID would be ambiguous.
    guns->baseData.listGun.resize(3);
    guns->baseData.listGun[1].ID = "Gun_02";
    guns->baseData.listGun[1].LevelRequire = 5;
    guns->baseData.listGun[2].ID = "Gun_10";
    guns->baseData.listGun[2].LevelRequire = 12;
    // Without rows no gun is owned, and the index below starts at 0.
    guns->dataOnServer.ListGun.clear();
    guns->SetData();
    EXPECT_EQ(guns->GetMaxOwnGunIndex(), 0);
    // Each unlocking appends a row, so Gun_02 ends up at position 1 of the list, which the check
    // of the shared counts relies on.
    guns->UnlockGun("Gun_01", false);
    guns->UnlockGun("Gun_02", false);
    // The index is the number in the ID, not a position in the list, where Gun_02 is at 1.
    EXPECT_EQ(guns->GetMaxOwnGunIndex(), 2);
    // The limit is inclusive: Gun_02 needs exactly level 5 and is listed, Gun_10 needs 12 and is
    // not.
    EXPECT_EQ(guns->GetListGunAvaiableAtLevel(5).size(), 2u);
    EXPECT_EQ(guns->GetListGunDataBought().size(), 2u);
    ASSERT_EQ(guns->GetListGunDataNotBought().size(), 1u);
    EXPECT_EQ(guns->GetListGunDataNotBought()[0]->ID, "Gun_10");

    // The runtime record and its row hold one count list.
    auto gun = guns->GetGunDataByID("Gun_02");
    (*guns->dataOnServer.ListGun[1].UpgradedTimes)[2] = 7;
    // A count changed in the row is visible in the record without a rebuild. The stats derived
    // from it are not; they need SetData.
    EXPECT_EQ((*gun->UpgradedTimes)[2], 7);
    EXPECT_EQ(guns->GetGunDataByID(""), nullptr);
    // Passing true asks for a copy with its own count list, which may be changed without touching
    // the player's data.
    EXPECT_EQ(guns->GetGunDataByID("Gun_02", true)->UpgradedTimes == gun->UpgradedTimes, false);

    // The catalogue entry, itself or a copy.
    auto entry = guns->GetBaseDataByID("Gun_02");
    ASSERT_TRUE(entry);
    // Points at the element inside the catalogue's vector, so resizing that list can leave the
    // pointer dangling; the copy in the next check has no such tie.
    EXPECT_EQ(entry.get(), &guns->baseData.listGun[1]);
    EXPECT_NE(guns->GetBaseDataByID("Gun_02", true).get(), &guns->baseData.listGun[1]);
    EXPECT_EQ(guns->GetBaseDataByID("Gun_99"), nullptr);
    EXPECT_TRUE(s.W().Log().Has("GunID: Gun_10. GunName: Lase Gun"));
}

TEST_F(WeaponFormulasTest, MeleeKindsSpeedAndOwnedIndex) {
    melee->baseData = {};
    // Two swords, an axe and a prefix that is neither, with numbers out of order so that position
    // and number cannot be confused.
    const char* ids[] = {"Sword_01", "Axe_05", "Sword_03", "Club_02"};
    for (const char* id : ids) {
        SecondWeaponDataController::SecondWeaponBaseData e;
        e.ID = id;
        melee->baseData.listSecondWeapon.push_back(e);
    }
    melee->dataOnServer = {};
    melee->SetData();
    using Types = SecondWeaponDataController::Types;
    EXPECT_EQ(melee->GetSecondWeaponDataByID("Sword_01")->Type, Types::Sword);
    EXPECT_EQ(melee->GetSecondWeaponDataByID("Axe_05")->Type, Types::Axe);
    EXPECT_EQ(melee->GetSecondWeaponDataByID("Club_02")->Type, Types::Axe) << "any other prefix";
    EXPECT_EQ(melee->GetSecondWeaponDataByID("Axe_09", true), nullptr);

    melee->UnlockSecondWeapon("Sword_03", false);
    melee->UnlockSecondWeapon("Axe_05", false);
    // The larger of 3 and 5, taken from the IDs; the order of unlocking plays no part.
    EXPECT_EQ(melee->GetMaxOwnSecondWeaponIndex(), 5) << "swords and axes together";

    (*melee->dataOnServer.ListSecondWeapon[0].UpgradedTimes)[1] = 1;
    // The counts are shared with the runtime record, but the speed is worked out during the build.
    // Row 0 is Sword_03, the first one unlocked.
    melee->SetData();
    auto sword = melee->GetSecondWeaponDataByID("Sword_03");
    // One upgrade at 0.5 % of a base of 80 gives 0.4.
    EXPECT_EQ(sword->AttackSpeed.Upgrade, 0.4f) << "built from the entry's FireRate with the FireRate percents";
    EXPECT_EQ(sword->AttackSpeed.Final, 80.4f);

    // The runtime record's stored form: Type after Name, the speed under its melee key.
    auto json = nlohmann::ordered_json::parse(Extension::SerializeObject(*sword));
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys[2], "Type");
    EXPECT_EQ(keys[4], "AttackSpeed");
    // A default melee record starts with no counts and a gun's with four, so code that indexes a
    // fresh melee record has to fill the list first.
    EXPECT_EQ(SecondWeaponDataController::SecondWeaponData{}.UpgradedTimes->size(), 0u);
    EXPECT_EQ(GunDataController::GunData{}.UpgradedTimes->size(), 4u);
    auto rating = nlohmann::ordered_json::parse(Extension::SerializeObject(melee->ratingValuesOfSecondWeapons.at(0)));
    EXPECT_TRUE(rating.contains("SecondWeaponID") && rating.contains("AttackSpeed")) << rating.dump();
}

TEST_F(WeaponFormulasTest, StoredFormsKeepTheirDefaultsAndSpellings) {
    // Fields absent from the text keep the record's defaults, and the count list comes out with
    // four zeros and not empty.
    auto row = game::ReadRecord<GunDataController::GunDataOnServer>(R"({"GunID":"Gun_03","IsUnlocked":true})");
    EXPECT_EQ(*row.UpgradedTimes, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(row.BreakthroughTimes, 0);
    EXPECT_EQ(row.Frags, 0);

    // The percents are absent from this text, so the values below are the defaults the formula
    // tests count with, such as 3 % Damage for each upgrade.
    auto table = game::ReadRecord<GunDataController::BaseData>(
        R"({"listGun":[{"ID":"Gun_05","IncreasePricePerBreakthough":3}]})");
    EXPECT_EQ(table.MaxUpgradeTimes, 30);
    EXPECT_EQ(table.percentIncreasePerUpgrade.Damage, 3.0f);
    EXPECT_EQ(table.percentIncreasePerUpgrade.FireRate, 0.5f);
    EXPECT_EQ(table.percentIncreasePerUpgrade.Accuracy, 1.0f);
    EXPECT_EQ(table.percentIncreasePerUpgrade.Critical, 2.0f);
    ASSERT_EQ(table.listGun.size(), 1u);
    // The key is spelled this way in stored tables. Changing the spelling in the record would make
    // such an entry fall back to its default without an error.
    EXPECT_EQ(table.listGun[0].IncreasePricePerBreakthough, 3);
    EXPECT_EQ(table.listGun[0].Name, "Lase Gun");

    // Compared as text, so the order of the keys is fixed along with their names and defaults.
    EXPECT_EQ(Extension::SerializeObject(GunDataController::DataOnServer{}),
              R"({"EquippedGunID":"","ListGun":[],"ListDateTimeToOpenFragsBoxFree":[]})");
    EXPECT_EQ(Extension::SerializeObject(SecondWeaponDataController::DataOnServer{}),
              R"({"EquippedSecondWeaponID":"Sword_01","ListSecondWeapon":[],"ListDateTimeToOpenFragsBoxFree":[]})");
    GunDataController::FragsBoxData box;
    EXPECT_EQ(box.ID, "GunFragsBoxID_01");
    // The default IDs follow no common pattern, even between the runtime box and the catalogue box
    // of one kind, so they cannot be derived from each other.
    EXPECT_EQ(SecondWeaponDataController::FragsBoxData{}.ID, "SecondWeaponFragsBox_1");
    EXPECT_EQ(SecondWeaponDataController::BaseData::FragsData::FragsBox{}.ID, "SecondWeaponFragsBoxID_01");
    EXPECT_EQ(GunDataController::DateTimeToOpenFragsBoxFree{}.FragsBoxID, "GemstoneChest_01");
}

// A record's name and the keys of its default stored form, in order.
template <class Record>
std::string Spelling() {
    // Gives, for example, "OldGunDataOnServer: EquippedGunID ListGun". Top-level keys alone are
    // listed, so a nested record needs a case of its own.
    std::string out(Record::kRecordName);
    out += ":";
    const auto json = nlohmann::ordered_json::parse(Extension::SerializeObject(Record{}));
    for (auto it = json.begin(); it != json.end(); ++it) out += " " + it.key();
    return out;
}

// Every record of both kinds keeps the name and the keys players' records and peers carry.
TEST(WeaponRecordSpellings, EveryRecordOfBothKindsKeepsItsNameAndKeys) {
    using G = GunDataController;
    using M = SecondWeaponDataController;
    // These pieces are joined to the expected texts below. The ones that follow a key begin with a
    // space, because the comparison is exact.
    const std::string base = "Damage FireRate Accuracy Critical Ability OtherParameters LevelRequire Price "
                             "RequireFragsToUnlock FirstPriceUpgrade FirstPriceBreakthrough IncreasePricePerBreakthough";
    const std::string table = " MaxUpgradeTimes MaxBreakthroughTimes percentIncreasePerUpgrade "
                              "percentIncreasePerBreakthrough percentPriceIncreasePerUpgrade fragsData";
    const std::string row = " UpgradedTimes BreakthroughTimes Frags IsUnlocked";
    // Starts after the speed key, since that is where the kinds differ: FireRate for guns,
    // AttackSpeed for melee weapons, which also have a Type.
    const std::string item = " Accuracy Critical Ability OtherParameters LevelRequire Price UpgradedTimes "
                             "BreakthroughTimes Frags RequireFragsToUnlock FirstPriceUpgrade FirstPriceBreakthrough "
                             "IncreasePricePerBreakthough IsUnlocked";
    // A row of the old gun record carries the name GunData, as the runtime record does, with other
    // keys; the name by itself does not tell the two apart.
    const std::pair<std::string, std::string> cases[] = {
        {Spelling<G::GunBaseData>(), "GunBaseData: ID Name " + base},
        {Spelling<G::BaseData>(), "BaseData: listGun" + table},
        {Spelling<G::GunDataOnServer>(), "GunDataOnServer: GunID" + row},
        {Spelling<G::DataOnServer>(), "DataOnServer: EquippedGunID ListGun ListDateTimeToOpenFragsBoxFree"},
        {Spelling<G::OldGunDataOnServer>(), "OldGunDataOnServer: EquippedGunID ListGun"},
        {Spelling<G::OldGunDataOnServer::Row>(), "GunData: GunID UpgradedTimes"},
        {Spelling<G::GunData>(), "GunData: ID Name Damage FireRate" + item},
        {Spelling<G::RatingValuesOfGun>(), "RatingValuesOfGun: GunID Damage FireRate Accuracy Critical"},
        {Spelling<M::SecondWeaponBaseData>(), "SecondWeaponBaseData: ID Name " + base},
        {Spelling<M::BaseData>(), "BaseData: listSecondWeapon" + table},
        {Spelling<M::SecondWeaponDataOnServer>(), "SecondWeaponDataOnServer: SecondWeaponID" + row},
        {Spelling<M::DataOnServer>(),
         "DataOnServer: EquippedSecondWeaponID ListSecondWeapon ListDateTimeToOpenFragsBoxFree"},
        {Spelling<M::OldSecondWeaponDataOnServer>(), "OldSecondWeaponDataOnServer: EquippedSecondWeaponID ListSecondWeapon"},
        {Spelling<M::OldSecondWeaponDataOnServer::Row>(), "SecondWeaponData: SecondWeaponID UpgradedTimes"},
        {Spelling<M::SecondWeaponData>(), "SecondWeaponData: ID Name Type Damage AttackSpeed" + item},
        {Spelling<M::RatingValuesOfSecondWeapon>(),
         "RatingValuesOfSecondWeapon: SecondWeaponID Damage AttackSpeed Accuracy Critical"},
    };
    // EXPECT lets the loop go on, so one run shows every spelling that changed.
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);

    EXPECT_EQ(G::BaseData::FragsData::FragsBox{}.ID, "GunFragsBoxID_01");
    EXPECT_EQ(G::BaseData::FragsData::FragsBox{}.Name, "Gun Frags Box Normal");
    EXPECT_EQ(G::FragsBoxData{}.Name, "Gun Frags Box Normal");
    EXPECT_EQ(M::BaseData::FragsData::FragsBox{}.Name, "SecondWeapon Frags Box Normal");
    EXPECT_EQ(M::FragsBoxData{}.Name, "SecondWeapon Frags Box Normal");
    EXPECT_EQ(G::GunBaseData{}.ID, "Gun_01");
    EXPECT_EQ(M::SecondWeaponBaseData{}.Name, "Lase Sword");
}

}  // namespace

namespace {

// Created while the menu is showing, the controllers rebuild at once; elsewhere they wait for
// their load.
TEST(WeaponControllerStartTest, OnlyACreationInTheMenuRebuilds) {
    for (const char* scene : {"Empty", "Menu"}) {
        SCOPED_TRACE(scene);
        // A new game for each scene, so the second pass does not meet a controller created in the
        // first.
        vtest::SignedInGame s;
        auto use = s.W().Use();
        // Between frames the scene loads at once; the controller is asked for before any of
        // its objects start (the menu's badges ask for it too).
        s.W()->Scenes().Load(scene);
        auto* guns = GunDataController::Instance();
        // One default entry gives the rebuild something to work on. It is set before the frames
        // are stepped, since the rebuild happens when the controller starts.
        guns->baseData.listGun.resize(1);
        s.W().Step(2);
        EXPECT_EQ(guns->isSetData, std::string(scene) == "Menu");
        // The rating list shows that the build really ran in the menu, with one row for the one
        // gun, beyond the flag alone.
        EXPECT_EQ(guns->ratingValuesOfGuns.size(), std::string(scene) == "Menu" ? 1u : 0u);
    }
}

}  // namespace

namespace {

TEST(WeaponPayloadTest, TheRuntimeRecordTravelsWholeAndOnlyAsItsOwnType) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    auto* guns = GunDataController::Instance();
    s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
    // The gun with OtherParameters, so an optional field goes through the encoding too.
    auto gun = guns->GetGunDataByID("Gun_11");
    ASSERT_TRUE(gun);
    const auto bytes = game::EncodePayload(*gun);
    std::string error;
    auto back = game::DecodePayload<GunDataController::GunData>(bytes, &error);
    ASSERT_TRUE(back) << error;
    // Compared in stored form because the records hold pointers, which differ after decoding even
    // when the contents are the same.
    EXPECT_EQ(Extension::SerializeObject(*back), Extension::SerializeObject(*gun));
    // Most keys of the two records have the same names, so decoding by keys alone could succeed;
    // the wrong type has to give no record at all.
    EXPECT_FALSE(game::DecodePayload<SecondWeaponDataController::SecondWeaponData>(bytes, &error));
}

}  // namespace
