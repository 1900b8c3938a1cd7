// The shipped weapons in a fighter's hand: every gun and melee weapon of the catalogues has its
// model, bullet and flash, and a signed-in player's fighter on Map_City stands armed with the
// gun the player equipped and fires it with the attack stick.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/GunController.h"
#include "game/battle/MatchController.h"
#include "game/character/CharacterDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/GameFixture.h"

using namespace game;

namespace {

// Runs in two parts: first the names of all catalogue weapons are looked up among the templates,
// then one of those guns is equipped, carried into the map and fired.
TEST(ShippedWeapons, EveryCatalogueWeaponHasItsTemplatesAndTheFighterFiresTheEquippedGun) {
    vtest::SignedInGame s;
    auto use = s.Use();
    auto* guns = weapons::GunDataController::Instance();
    auto* melee = weapons::SecondWeaponDataController::Instance();
    s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
    s.Load([&](auto ok, auto fail) { melee->GetAndSetData(ok, fail); });
    // An empty list would let the loop below pass without checking anything and would make the
    // later calls to front() undefined.
    ASSERT_FALSE(guns->listGunData.empty());
    engine::Resources& res = s.tw->GetResources();
    // Template names are built from the ID: a gun called Gun_01 needs Gun_01, Bullet_Gun_01 and
    // MuzzleSplash_Gun_01.
    for (const auto& g : guns->listGunData) {
        EXPECT_TRUE(res.HasTemplate(g->ID)) << g->ID;
        EXPECT_TRUE(res.HasTemplate("Bullet_" + g->ID)) << g->ID;
        EXPECT_TRUE(res.HasTemplate("MuzzleSplash_" + g->ID)) << g->ID;
    }
    for (const auto& m : melee->listSecondWeaponData) EXPECT_TRUE(res.HasTemplate(m->ID)) << m->ID;

    // A reference, so the choice is written into the shared match record itself. It has to be made
    // before the map loads, because the fighter is armed from it on arrival.
    auto& record = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    record.EquippedGunID = guns->listGunData.front()->ID;
    record.DefaultWeapon = GameContrants::WeaponTypes::Gun;
    s.tw->Scenes().Load("Map_City");
    // The match controller can exist before its fighter does, so both are awaited.
    ASSERT_TRUE(s.tw.RunUntil([] { return MatchController::Instance() && MatchController::Instance()->characterController; }, 300));
    CharacterControllerInMatch* own = MatchController::Instance()->characterController.Get();
    ASSERT_TRUE(own->weapon.Gun);
    EXPECT_EQ(own->weapon.Gun->gunID, record.EquippedGunID);
    EXPECT_FLOAT_EQ(own->weapon.Gun->gunData.Damage.Final, guns->listGunData.front()->Damage.Final);
    EXPECT_EQ(own->action, CharacterControllerInMatch::Actions::Idle);

    // The stick is held for three frames and then let go for one. The whole gesture must give one
    // shot.
    s.tw->Service<engine::Input>().SetAxis("Vertical_Shoot", 1);
    s.tw.Step(3);
    s.tw->Service<engine::Input>().SetAxis("Vertical_Shoot", 0);
    s.tw.Step();
    int shots = 0;
    // The comparison yields 0 or 1, so the sum counts the recorded sounds that belong to the
    // equipped gun.
    for (const auto& r : s.tw->Service<engine::AudioRecorder>().Records())
        shots += r.clip == "Audio/Sounds/GunShoot/snd_" + record.EquippedGunID;
    EXPECT_EQ(shots, 1);
}

}  // namespace
