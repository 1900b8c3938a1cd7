// The simpler zombie-level fighter, placed in a level directly (nothing in the game makes one):
// its hit record, its death and its respawn at a spawn point after the level's respawn time, its
// one emoji object, its alerts, the rocket's mark, the held item and the axe, and the waits it
// runs in real time.
#include <gtest/gtest.h>

#include <any>

#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/ItemRocketController.h"
#include "game/character/CharacterDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/zombie/CharacterControllerInZombieMatch1.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

// The only group is due 1000 s after the lead-in, far beyond the 300 s limit. No zombie disturbs
// the fighter, and the wave cannot be won early because its group is still to come.
const std::string kQuiet = R"([{"ListSequence":[{"Time":1000,"ZombieID":"Walker","Amount":1}]}])";

// Starts a quiet solo level and adds the fighter under test beside the player's own, which remains
// the director's characterController.
struct VariantLevel : ZombieLevel {
    VariantLevel() : ZombieLevel(TestLevel(300, kQuiet)) {}
    // Returns null if the level does not start or the template gives no such component, so each
    // test asserts the result before using it.
    CharacterControllerInZombieMatch1* Place() {
        if (!Play(1)) return nullptr;
        auto use = Use();
        // Set after the level has started and before the fighter exists. The respawn checks at 3.8
        // s and 4.2 s after a death rest on this 4.
        ZombieMatchDataController::Instance()->baseData->PlayerRespawnTime = 4;
        engine::GameObject* go = W()->GetResources().Instantiate(CharacterControllerInZombieMatch1::kTemplate);
        auto* f = go ? go->GetComponent<CharacterControllerInZombieMatch1>() : nullptr;
        if (f) go->GetTransform().SetPosition(Director()->listSpawnPoint.front());
        // Runs one frame, so that a test does not receive a fighter that has only just been
        // created.
        W().Step();
        return f;
    }
};

}  // namespace

// The hit arrives as a list of std::any: the damage as a float, an element that is ignored, and a
// flag for the hit reaction.
TEST(ZombieMatchPlayFighterVariant, AHitReadsTheDamageAndTheReactionFlagOnly) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    EXPECT_TRUE(f->isMine);
    ASSERT_NE(f->data, nullptr);
    const float full = f->data->MaxHealth;
    f->data->CurrentHealth = full;

    // The second element is never read, whatever it holds.
    f->GetHit(std::vector<std::any>{30.0f, 12345, false});
    // The flag was false, so health falls by 30 without a reaction.
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 30);
    EXPECT_FALSE(f->status.GettingHit);
    // The ignored element is now a string where it was an int before; the damage still counts, and
    // this time the flag starts the reaction.
    f->GetHit(std::vector<std::any>{10.0f, std::string("anyone"), true});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
    EXPECT_TRUE(f->status.GettingHit);
    // The reaction ends by itself within 0.8 s.
    z.W().StepSeconds(0.8f);
    EXPECT_FALSE(f->status.GettingHit);

    // A hit without a number for its damage changes nothing.
    f->GetHit(std::vector<std::any>{std::string("30"), 0, true});
    // An empty list has no damage to read and has to be ignored, like the text "30" above, which
    // is not converted to a number.
    f->GetHit(std::vector<std::any>{});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
    // Bullets do not reach it.
    BulletDataController::BulletData bullet;
    bullet.Damage = 50;
    // Another team's number, so that belonging to the same team cannot be the reason why health
    // stays the same.
    bullet.PlayerTeam = f->data->Team + 1;
    f->GetGameObject().SendMessage("HitByPlayerBullet", bullet);
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
}

TEST(ZombieMatchPlayFighterVariant, ItDiesOnTheNextFrameAndRespawnsAtASpawnPointAfterTheRespawnTime) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    auto* screen = ZombieUIMatchController::Instance();
    // Moves the fighter off the spawn point it was placed on. Otherwise the position check after
    // the respawn would pass even if the fighter had never been moved.
    f->GetTransform().SetPosition(f->GetTransform().Position() + engine::Vec3(0.37f, 0, 0.21f));
    // Five more than the health left, so the hit is deadly whatever the maximum is.
    f->GetHit(std::vector<std::any>{f->data->CurrentHealth + 5, 0, false});
    EXPECT_FALSE(f->IsDead()) << "the frame's check finds the death";
    // GetHit only lowers the health; death is noticed in the frame that follows, which also turns
    // off movement and shows the respawn display.
    z.W().Step();
    ASSERT_TRUE(f->IsDead());
    EXPECT_FALSE(f->moveControllerEnabled);
    EXPECT_TRUE(screen->assignObjects.respawningRoot->ActiveSelf());
    // Dead is dead: a further hit or death changes nothing.
    const float health = f->data->CurrentHealth;
    f->GetHit(std::vector<std::any>{10.0f, 0, false});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, health);
    // 3.8 s of the 4 s have passed, and the next step goes to 4.2 s, so the respawn has to fall
    // between the two.
    z.W().StepSeconds(3.8f);
    EXPECT_TRUE(f->IsDead());
    z.W().StepSeconds(0.4f);
    ASSERT_FALSE(f->IsDead());
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, f->data->MaxHealth);
    EXPECT_TRUE(f->moveControllerEnabled);
    const auto& points = z.Director()->listSpawnPoint;
    // Compares exactly: the fighter must stand on one of the listed points, and which one does not
    // matter.
    EXPECT_NE(std::find(points.begin(), points.end(), f->GetTransform().Position()), points.end());
    EXPECT_FALSE(screen->assignObjects.respawningRoot->ActiveSelf());
}

TEST(ZombieMatchPlayFighterVariant, NobodyDiesOrComesBackOnceTheLevelIsOver) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    f->GetHit(std::vector<std::any>{f->data->CurrentHealth + 5, 0, false});
    z.W().Step();
    ASSERT_TRUE(f->IsDead());
    const engine::Vec3 where = f->GetTransform().Position();
    // The level ends while the four-second wait is still running, so the respawn is already
    // pending at this moment.
    z.Director()->MatchOver();
    // Longer than the respawn time, so a respawn that ignored the end of the level would have
    // happened by now.
    z.W().StepSeconds(5);
    EXPECT_TRUE(f->IsDead());
    EXPECT_TRUE(f->GetTransform().Position() == where);
}

TEST(ZombieMatchPlayFighterVariant, EveryEmojiShowsOnItsOneEmojiObjectAndGoesInRealTime) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    engine::GameObject* emoji = f->emoji.Get();
    ASSERT_NE(emoji, nullptr);
    // Both lists, for being killed and for killing, are joined, so all eight names go through the
    // same object and each must find its sprite.
    std::vector<std::string> names = f->emojisWhenWereKilled;
    names.insert(names.end(), f->emojisWhenKilledEnemy.begin(), f->emojisWhenKilledEnemy.end());
    ASSERT_EQ(names.size(), 8u);
    // A paused game: the emoji still goes after its time.
    z.W()->GetTime().timeScale = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string shouted = name;
        shouted[0] = 'E';  // "Emoji_cool" names the sprite "emoji_cool"
        f->AddEmoji(shouted, 0);
        EXPECT_TRUE(emoji->ActiveSelf());
        EXPECT_EQ(emoji->GetComponent<engine::Image>()->SpriteName(), name);
        // 2.9 s and then 3.1 s enclose the three-second default that a duration of 0 stands for.
        z.W().StepSeconds(2.9f);
        EXPECT_TRUE(emoji->ActiveSelf()) << "0 means 3 s";
        z.W().StepSeconds(0.2f);
        EXPECT_FALSE(emoji->ActiveSelf());
    }
    // Ten seconds is far past the default, so an emoji still showing proves that a negative
    // duration is not treated like 0.
    f->AddEmoji("emoji_cool", -1);
    z.W().StepSeconds(10);
    EXPECT_TRUE(emoji->ActiveSelf()) << "a negative time keeps it";
    z.W()->GetTime().timeScale = 1;
}

TEST(ZombieMatchPlayFighterVariant, AlertsAreFoundByNameUnderTheAlertRootAndShowAtFullSize) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    engine::Transform* icon = f->alertRoot->GetTransform().Find("UsingMagnetAlert");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->GetGameObject().ActiveSelf());
    // This fighter's alert map stays empty, so the icon can only be found by its name below the
    // alert root.
    EXPECT_TRUE(f->alerts.empty()) << "no alert map";
    // Shrinks the icon first, so that the scale of 1 checked below must have been set when the
    // alert was shown.
    icon->SetLocalScale({0.2f, 0.2f, 0.2f});
    f->UseMagnet(4);
    EXPECT_TRUE(icon->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(icon->LocalScale().x, 1);
    f->UnUseMagnet();
    EXPECT_FALSE(icon->GetGameObject().ActiveSelf());
    // An icon added later is found too; an unknown one is nothing.
    engine::GameObject* late = z.W()->CreateObject("LateAlert", &f->alertRoot->GetTransform());
    // Hidden at first, since a new object that was already active would make the check below pass
    // without ShowAlert doing anything.
    late->SetActive(false);
    f->ShowAlert("LateAlert", true);
    EXPECT_TRUE(late->ActiveSelf());
    // Nothing is checked afterwards: the call only has to return although no child has that name.
    f->ShowAlert("NoSuchAlert", true);
}

TEST(ZombieMatchPlayFighterVariant, TheRocketMarksTheFighterOfThatIdentityAndFiresTwoRealSecondsLater) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    // The target is the player's own fighter, found by its identity. Its alerts do sit in a map,
    // unlike those of the fighter that fires.
    CharacterControllerInMatch* target = z.Director()->characterController.Get();
    ASSERT_TRUE(target && target->data);
    engine::GameObject* mark = target->lockedTarget.Get();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->ActiveSelf());
    f->FireRocket("nobody");  // no fighter of that identity: nothing marked
    EXPECT_FALSE(mark->ActiveSelf());
    z.W()->GetTime().timeScale = 0;
    f->FireRocket(target->data->ID);
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_TRUE(target->alerts.at("LockedTargetByRocket")->ActiveSelf());
    auto rockets = [&] { return z.W()->FindObjectsOfType<ItemRocketController>().size(); };
    // The mark appears at once, while the rocket follows after two seconds of real time; 1.9 s and
    // 2.1 s enclose that moment.
    z.W().StepSeconds(1.9f);
    EXPECT_EQ(rockets(), 0u);
    z.W().StepSeconds(0.2f);
    EXPECT_EQ(rockets(), 1u) << "fired although the game is paused";
    z.W()->GetTime().timeScale = 1;
}

TEST(ZombieMatchPlayFighterVariant, AHeldItemKeepsItsScaleAndTheAxeStandsAsItsTemplate) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    // The template's scale differs from 1, so both a reset to full size and a change on attaching
    // would show.
    z.W()->GetResources().RegisterTemplate("Item_Test", [](engine::GameObject& root) {
        root.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
        root.AddComponent<ItemInMatchController>();
    });
    f->HoldItem("Item_Test");
    engine::GameObject* item = f->holdingItemGO.Get();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTransform().Parent(), &f->itemRoot->GetTransform());
    EXPECT_FLOAT_EQ(item->GetTransform().LocalScale().x, 1.5f);
    EXPECT_EQ(item->GetComponent<ItemInMatchController>()->player, nullptr) << "no holder";
    EXPECT_TRUE(f->status.HoldingItem);
    // The fighter still holds an item here, which has put the weapons away. A name without a
    // template must not leave it with neither item nor weapon.
    f->HoldItem("Item_Nothing");
    EXPECT_TRUE(f->weaponRoot.Root->ActiveSelf()) << "no template: the weapons come back";

    weapons::SecondWeaponDataController::SecondWeaponData axe;
    axe.ID = "Axe_01";
    axe.AttackSpeed.Final = 60;
    axe.Damage.Final = 30;
    // The weapon arrives as it would in a remote call: its kind as an int and its data as an
    // encoded payload.
    f->RPC_SetWeapon(int(GameContrants::WeaponTypes::SecondWeapon), EncodePayload(axe));
    ASSERT_EQ(f->weaponRoot.Axe->GetTransform().ChildCount(), 1u);
    engine::Transform* model = f->weaponRoot.Axe->GetTransform().Children()[0];
    // rfind with position 0 tests only the beginning of the name, so a suffix such as "(Clone)"
    // does no harm.
    EXPECT_EQ(model->GetGameObject().Name().rfind("Axe_01", 0), 0u);
    const engine::Quat q = model->LocalRotation();
    // For a unit quaternion w = 1 means no rotation at all, so the axe model has not been turned
    // in the hand.
    EXPECT_FLOAT_EQ(q.w, 1);
    EXPECT_FLOAT_EQ(model->LocalPosition().x, 0);
    EXPECT_FLOAT_EQ(model->LocalPosition().y, 0);
    EXPECT_TRUE(f->weaponRoot.Axe->ActiveSelf());
}

TEST(ZombieMatchPlayFighterVariant, ThePowerUpTheThrowAndTheLockOnSoundWaitInRealTime) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    z.W()->GetTime().timeScale = 0;
    const int seconds = character::CharacterDataController::Instance()->baseData.PowerUpTime;
    // With a duration of 0 the two steps below would no longer enclose the end of the power-up.
    ASSERT_GT(seconds, 0);
    f->PowerUp();
    ASSERT_TRUE(f->status.UsingPowerUp);
    // Stops 0.2 s before the end, and the next step goes 0.2 s past it: a duration of 10 would be
    // looked at after 9.8 s and 10.2 s.
    z.W().StepSeconds(float(seconds) - 0.2f);
    EXPECT_TRUE(f->status.UsingPowerUp);
    z.W().StepSeconds(0.4f);
    EXPECT_FALSE(f->status.UsingPowerUp) << "the power-up ended in real time";

    f->HoldItem("Item_Bomb");
    ASSERT_TRUE(f->status.HoldingItem);
    // Aims five units along z from the fighter. Time is still stopped, so the throw has to finish
    // by real time as well.
    f->ThrowItem(f->GetTransform().Position() + engine::Vec3(0, 0, 5));
    EXPECT_TRUE(f->status.ThrowingItem);
    z.W().StepSeconds(0.8f);
    EXPECT_FALSE(f->status.ThrowingItem) << "the throw finished in real time";

    for (const char* clip : {"snd_lockedTarget", "snd_countdownTarget"})
        z.W()->GetResources().RegisterClip(std::string("Audio/Sounds/") + clip);
    auto& recorder = z.W()->Service<engine::AudioRecorder>();
    // Removes earlier records, so that the clips found below can only have been played after this
    // point.
    recorder.Clear();
    f->LockedTarget("LockedTargetByRocket");
    auto heard = [&](const char* clip) {
        for (const auto& r : recorder.Records())
            if (r.clip == std::string("Audio/Sounds/") + clip) return true;
        return false;
    };
    EXPECT_TRUE(heard("snd_lockedTarget"));
    // The first sound comes at once and the countdown one second later; 0.9 s and 1.1 s enclose
    // it.
    z.W().StepSeconds(0.9f);
    EXPECT_FALSE(heard("snd_countdownTarget"));
    z.W().StepSeconds(0.2f);
    EXPECT_TRUE(heard("snd_countdownTarget"));
    z.W()->GetTime().timeScale = 1;
}
