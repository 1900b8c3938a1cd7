// The character's records on the backend: the shipped tables, levels and experience, stat
// upgrades, a buff switched on in the item component, skins bought with gems, and the match
// record as a peer payload.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Master.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Payload.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/GameFixture.h"

namespace {

using game::character::CharacterDataController;
using game::character::CharacterSkinDataController;
using game::economy::CurrencyController;
using game::economy::ItemDataController;

// A signed-in player with the shipped tables, the character loaded as the login loads it.
class CharacterRecords : public ::testing::Test {
protected:
    // The scope is taken from the signed-in game, which relies on s being declared above use:
    // members are built in declaration order and torn down in reverse, so the scope ends before
    // the game it belongs to.
    CharacterRecords() : use(s.Use()) {
        // Counted before the first load, so a test that compares the count later catches an error
        // logged by the loads as well as one logged by its own steps.
        errors = s.tw.Log().Count(engine::LogLevel::Error);
        c = CharacterDataController::Instance();
        skins = CharacterSkinDataController::Instance();
        s.Load([&](auto ok, auto fail) { skins->GetAndSetData(ok, fail); });
        s.Load([&](auto ok, auto fail) { game::weapons::GunDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([&](auto ok, auto fail) {
            game::weapons::SecondWeaponDataController::Instance()->GetAndSetData(ok, fail);
        });
        // The character comes after the skins, guns and melee weapons because its load rebuilds
        // the stats from those catalogues; loaded earlier, the rebuild would look up rows that are
        // not there yet.
        s.Load([&](auto ok, auto fail) { c->GetAndSetData(ok, fail); });
        s.Settle();
    }
    // Each call parses the stored text afresh, so the result is a snapshot and does not follow
    // later saves. Text that is not valid JSON throws, which gtest reports as a failure of the
    // test.
    nlohmann::json Stored(const std::string& key) { return nlohmann::json::parse(s.Stored(key)); }

    vtest::SignedInGame s;
    engine::World::Scope use;
    int errors = 0;
    CharacterDataController* c = nullptr;
    CharacterSkinDataController* skins = nullptr;
};

TEST_F(CharacterRecords, TheShippedTablesLoadAndANewPlayerIsSavedWithTheDefaults) {
    EXPECT_EQ(s.tw.Log().Count(engine::LogLevel::Error), errors);
    // Compared as parsed values, so key order and spacing do not matter, but an additional or
    // absent field fails just as a wrong number does.
    EXPECT_EQ(Stored("Character"), nlohmann::json::parse(R"({"Level":1,"EXP":0,"Points":0,"UpgradedHealth":0,
        "UpgradedMoveSpeed":0,"UpgradedArmor":0,"UpgradedDodge":0,"DefaultWeapon":0})"));
    EXPECT_GE(skins->listCharacterSkinData.size(), 6u);
    ASSERT_TRUE(skins->GetDataByID("CharacterSkin_01"));
    ASSERT_TRUE(skins->GetDataByID("CharacterSkin_02"));
    EXPECT_TRUE(skins->GetDataByID("CharacterSkin_01")->IsBought);
    EXPECT_FALSE(c->baseData.AIBaseData.RatingForEachLevel.empty());
    // The rebuild found every catalogue row.
    EXPECT_EQ(c->currentCharacterData.MaxHealth, 200.0f);
    // With no upgrade, bonus or buff, the match record starts from the same 200 as the lasting
    // record.
    EXPECT_EQ(c->currentCharacterDataInMatch.MaxHealth, 200.0f);
    EXPECT_FALSE(s.tw.Log().HasPart("is not in the catalogue"));

    // A bot drawn from the shipped tables and names wears a catalogue skin and a known gun.
    for (int i = 0; i < 40; ++i) {
        // A single draw could miss a bad name, skin or weapon, so the loop repeats it to make one
        // likely to show up.
        auto bot = c->GetCharacterDataForAI();
        EXPECT_FALSE(bot.Name.empty());
        EXPECT_TRUE(skins->GetDataByID(bot.CharacterSkinID)) << bot.CharacterSkinID;
        EXPECT_TRUE(game::weapons::GunDataController::Instance()->GetBaseDataByID(bot.EquippedGunID))
            << bot.EquippedGunID;
        EXPECT_TRUE(game::weapons::SecondWeaponDataController::Instance()->GetBaseDataByID(
            bot.EquippedSecondWeaponID))
            << bot.EquippedSecondWeaponID;
        EXPECT_FALSE(bot.CountryCode.empty());
    }
    EXPECT_EQ(s.tw.Log().Count(engine::LogLevel::Error), errors);
}

TEST_F(CharacterRecords, ExperienceLevelsAndPoints) {
    // The first three fields are the state and the gain going in; the other four are levels
    // gained, experience left, level reached and points earned.
    struct Case {
        int level, exp, gain;
        int gained, left, levelAfter, points;
    };
    // First row: 90 + 30 = 120, level 1 needs 100, so one level is gained and 20 is carried over.
    // Second row: 400 - 100 - 120 - 144 = 36, so three levels.
    const Case cases[] = {
        {1, 90, 30, 1, 20, 2, 1},
        {1, 0, 400, 3, 36, 4, 3},   // 100, 120 and 144 spent; 172 is more than 36
        {30, 10, 50, 0, 60, 30, 0},  // at the cap only experience grows
        {1, 5, 0, 0, 5, 1, 0},
    };
    for (const Case& k : cases) {
        // Level and gain are packed into one number to tell the rows apart in a failure: 1030,
        // 1400, 30050 and 1000.
        SCOPED_TRACE(k.level * 1000 + k.gain);
        c->dataOnServer.Level = k.level;
        c->dataOnServer.EXP = k.exp;
        c->dataOnServer.Points = 0;
        // The fields above were written directly, so the derived records must be rebuilt before
        // experience is added. Zeroing the points each round keeps one row's reward out of the
        // next.
        c->SetData(true);
        // The result holds the levels gained first and the experience left second. No callback is
        // passed, so the save it starts has to be waited for separately.
        auto r = c->GotEXP(k.gain, -1, false);
        EXPECT_EQ(r[0], k.gained);
        EXPECT_EQ(r[1], k.left);
        EXPECT_EQ(c->dataOnServer.Level, k.levelAfter);
        EXPECT_EQ(c->dataOnServer.Points, k.points);
        EXPECT_EQ(c->currentCharacterData.Level, k.levelAfter) << "rebuilt";
        // Lets the save finish; read sooner, the stored record could still be the one from the
        // previous row.
        s.Settle();
        EXPECT_EQ(Stored("Character")["Level"], k.levelAfter);
        EXPECT_EQ(Stored("Character")["EXP"], k.left);
    }
    // A gain that starts below the cap goes as far as it carries, a point a level.
    c->dataOnServer.Level = 29;
    c->dataOnServer.EXP = 0;
    c->dataOnServer.Points = 0;
    c->SetData(true);
    // The needs of levels 29, 30 and 31 are summed, so one more point of experience gives exactly
    // three levels with 1 left. The player ends at 32, past the level at which the table's third
    // row gains nothing: what counts is the level at the start.
    const int three = c->GetMaxEXPAtLevel(29) + c->GetMaxEXPAtLevel(30) + c->GetMaxEXPAtLevel(31);
    EXPECT_EQ(c->GotEXP(three + 1, -1, false), (std::array<int, 2>{3, 1}));
    EXPECT_EQ(c->dataOnServer.Level, 32);
    EXPECT_EQ(c->dataOnServer.Points, 3);
    // The need grows by 20 % a level and loses its fraction only at the end: 100 x 1.2^4 = 207.36
    // gives 207, and the next is 248.83, giving 248. Cutting at every level would give 206 here,
    // since 172 x 1.2 = 206.4.
    EXPECT_EQ(c->GetMaxEXPAtLevel(5), 207);
    EXPECT_EQ(c->GetMaxEXPAtLevel(6), 248);
}

TEST_F(CharacterRecords, AnUpgradeSpendsAPointAndIsRefusedWithoutOne) {
    c->dataOnServer.Points = 1;
    // Await returns true when the success callback is called and false for the failure one.
    EXPECT_TRUE(s.Await([&](auto ok, auto fail) { c->UpgradeValue(CharacterDataController::UpgradeableTypes::Dodge, ok, fail); }));
    EXPECT_EQ(c->dataOnServer.UpgradedDodge, 1);
    EXPECT_EQ(c->dataOnServer.Points, 0);
    // A dodge upgrade adds a flat 1 to the base of 2, and the record is already rebuilt when the
    // call reports success.
    EXPECT_EQ(c->currentCharacterData.Dodge, 3.0f);
    EXPECT_EQ(Stored("Character")["UpgradedDodge"], 1);
    // The only point is gone, so this one is refused before anything changes: neither the upgrade
    // count nor the points move, and the points cannot drop below zero.
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { c->UpgradeValue(CharacterDataController::UpgradeableTypes::Health, ok, fail); }));
    EXPECT_EQ(c->dataOnServer.UpgradedHealth, 0);
    EXPECT_EQ(c->dataOnServer.Points, 0);
}

TEST_F(CharacterRecords, ARefusedSaveShowsTheAlertAndKeepsTheChangeForTheNextSave) {
    c->dataOnServer.Points = 1;
    // The fault has to be in place before the upgrade sends its save. It answers that one request;
    // the save at the end of the test goes through.
    s.Client().AddFault("UpdateUserData",
                        platform::backend::Fault::Failing(platform::backend::ErrorCode::InvalidRequest, "refused"));
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { c->UpgradeValue(CharacterDataController::UpgradeableTypes::Armor, ok, fail); }));
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>{"ConfirmAlertDialog"});
    // The upgrade is applied and the stats rebuilt without waiting for the backend's consent, and
    // a refusal does not roll them back. Memory and storage therefore differ until a later save
    // succeeds.
    EXPECT_EQ(c->dataOnServer.UpgradedArmor, 1) << "kept in memory";
    EXPECT_EQ(c->currentCharacterData.Armor, 203.0f);
    EXPECT_EQ(Stored("Character")["UpgradedArmor"], 0);
    // The save sends the record as it stands in memory, so the armor upgrade goes along without
    // being bought again.
    ASSERT_TRUE(s.Await([&](auto ok, auto fail) { c->SaveDataOnServer(ok, fail); }));
    EXPECT_EQ(Stored("Character")["UpgradedArmor"], 1);
}

TEST_F(CharacterRecords, AHealthBuffSwitchedOnRaisesTheMatchRecord) {
    auto* items = ItemDataController::Instance();
    s.Load([&](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); });
    s.Load([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); });
    ASSERT_TRUE(s.Await([&](auto ok, auto fail) { items->AddBuffItem("BuffItem_Health", 1, true, ok, fail); }));
    // Read from the table so the expectation follows the shipped value. It must be above zero, or
    // the checks below would pass with a buff that does nothing.
    const float percent = items->GetBuffItemDataByID("BuffItem_Health")->FirstParameter();
    ASSERT_GT(percent, 0.0f);
    ASSERT_TRUE(s.Await([&](auto ok, auto fail) { items->UseItem("BuffItem_Health", ok, fail); }));
    // A reference is enough across the switches, because rebuilds refill this record in place.
    auto& m = c->currentCharacterDataInMatch;
    // The percentage is taken of the unbuffed 200; a parameter of 15, for example, would give 230.
    EXPECT_FLOAT_EQ(m.MaxHealth, 200.0f + (percent / 100.0f) * 200.0f);
    EXPECT_EQ(m.CurrentHealth, m.MaxHealth);
    EXPECT_EQ(m.BuffItemsUsing, items->listBuffItemUsing);
    ASSERT_TRUE(s.Await([&](auto ok, auto fail) { items->UnUseItem("BuffItem_Health", ok, fail); }));
    // Switching off rebuilds from the base, so the value returns to exactly 200 with no rounding
    // left over from undoing a percentage.
    EXPECT_EQ(m.MaxHealth, 200.0f);
}

TEST_F(CharacterRecords, ASkinIsBoughtWithGemsChargedFirst) {
    auto* currency = CurrencyController::Instance();
    auto price = skins->GetDataByID("CharacterSkin_03")->Price;
    ASSERT_GT(price, 0);
    // Two boundaries: one gem more than the price, then exactly the price. Each round buys another
    // skin, since the first is already owned by the second round.
    for (int extra : {1, 0}) {
        SCOPED_TRACE(extra);
        const std::string id = extra ? "CharacterSkin_03" : "CharacterSkin_04";
        price = skins->GetDataByID(id)->Price;
        s.SetBalance("GE", price + extra);
        // SetBalance changes only the backend, so the currency component has to load again before
        // it can judge the purchase by the new balance.
        s.Load([&](auto ok, auto fail) { currency->GetAndSetData(ok, fail); });
        EXPECT_TRUE(s.Await([&](auto ok, auto fail) { skins->BuyCharacterSkin(id, ok, fail); }));
        EXPECT_TRUE(skins->GetDataByID(id)->IsBought);
        EXPECT_EQ(currency->Gem(), extra);
        EXPECT_EQ(s.Gem(), extra) << "the backend's balance";
        s.Settle();
        EXPECT_NE(s.Stored("CharacterSkins").find(id), std::string::npos);
    }
    // Too few gems, or gems the backend refuses: nothing is owned.
    const std::string id = "CharacterSkin_05";
    // One gem short is the nearest balance that must be refused.
    s.SetBalance("GE", skins->GetDataByID(id)->Price - 1);
    s.Load([&](auto ok, auto fail) { currency->GetAndSetData(ok, fail); });
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { skins->BuyCharacterSkin(id, ok, fail); }));
    EXPECT_FALSE(skins->GetDataByID(id)->IsBought);
    s.SetBalance("GE", 1000);
    s.Load([&](auto ok, auto fail) { currency->GetAndSetData(ok, fail); });
    // Here the backend refuses the request that covers both the record and the gems. Ownership
    // must appear neither in memory nor in storage, and the balance must stay whole.
    s.Client().AddFault("UpdateUserDataAndCurrency",
                        platform::backend::Fault::Failing(platform::backend::ErrorCode::InsufficientFunds, "refused"));
    EXPECT_FALSE(s.Await([&](auto ok, auto fail) { skins->BuyCharacterSkin(id, ok, fail); }));
    EXPECT_FALSE(skins->GetDataByID(id)->IsBought);
    EXPECT_EQ(s.Stored("CharacterSkins").find(id), std::string::npos);
    EXPECT_EQ(s.Gem(), 1000);
}

TEST(CharacterPayload, TheMatchRecordTravelsWholeAndOnlyAsItself) {
    vtest::GameWorld g;
    auto use = g.Use();
    using Rec = CharacterDataController::CharacterDataInMatch;
    Rec r;
    r.ID = "p-1";
    r.Name = "Rin";
    r.MaxHealth = 231.5f;
    r.CountryCode = "VN";
    r.Team = 2;
    r.DefaultWeapon = CharacterDataController::WeaponTypes::SecondWeapon;
    // An empty list here and a null BuffItemsUsing let the round trip show that the two states are
    // kept apart.
    r.ItemsHaving = std::make_shared<ItemDataController::ItemList>();
    r.Stats->Kills = 4;
    {
        auto back = game::Master::ByteArrayToObject<Rec>(game::Master::ObjectToByteArray(r));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ID, "p-1");
        EXPECT_EQ(back->Name, "Rin");
        EXPECT_EQ(back->MaxHealth, 231.5f);
        EXPECT_EQ(back->Team, 2);
        EXPECT_EQ(back->DefaultWeapon, CharacterDataController::WeaponTypes::SecondWeapon);
        EXPECT_FALSE(back->BuffItemsUsing) << "absent stays absent";
        ASSERT_TRUE(back->ItemsHaving) << "empty stays empty";
        EXPECT_TRUE(back->ItemsHaving->empty());
        EXPECT_EQ(back->Stats->Kills, 4);
    }
    auto buff = std::make_shared<ItemDataController::BuffItemData>();
    buff->ID = "BuffItem_Dodge";
    buff->IsUsing = true;
    buff->Parameters = std::make_shared<std::vector<float>>(std::vector<float>{10});
    r.BuffItemsUsing = std::make_shared<ItemDataController::BuffItemList>(ItemDataController::BuffItemList{buff});
    auto back = game::Master::ByteArrayToObject<Rec>(game::Master::ObjectToByteArray(r));
    // The order of the conditions matters: the result, then the list, then its size, so nothing
    // null is dereferenced.
    ASSERT_TRUE(back && back->BuffItemsUsing && back->BuffItemsUsing->size() == 1);
    EXPECT_EQ((*back->BuffItemsUsing)[0]->ID, "BuffItem_Dodge");
    EXPECT_TRUE((*back->BuffItemsUsing)[0]->IsUsing);
    const Rec copy = game::Master::CloneObject(r);
    // Compares the pointers, not the contents: changing a buff list in the clone must not reach
    // the original.
    EXPECT_NE(copy.BuffItemsUsing, r.BuffItemsUsing) << "a copy shares no list";

    // A weapon record is not a match record.
    game::weapons::GunDataController::GunData gun;
    std::string error;
    // The bytes carry enough to tell which record they came from; asking for another type gives an
    // empty result and fills the error text.
    EXPECT_FALSE(game::Master::ByteArrayToObject<Rec>(game::Master::ObjectToByteArray(gun), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
