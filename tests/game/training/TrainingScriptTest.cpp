// The training script step by step on the manual clock: each step's overlay, what moves it on,
// the locks over the controls, the rewards granted once and the way to the menu.
#include "TrainingFixture.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/training/UITrainingController.h"

#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/MatchContext.h"
#include "game/battle/WeaponItemInWeaponSelection.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/foundation/Master.h"
#include "game/rewards/CongratulationDialog.h"
#include "platform/attribution/Attribution.h"

namespace trainingtest {
namespace {

using game::MatchContext;
using WeaponTypes = game::GameContrants::WeaponTypes;

constexpr const char* kCloseRewards = "DialogRoot/CongratulationDialog/Main/CloseButton";

// Uses the script's bare delays and checks both sides of most of them, so a changed delay shows up
// here first. The fixture's own walk to a step adds a margin instead.
TEST_F(TrainingMap, OpensLockedThenTeachesMovingToEachMarkerInTurn) {
    Enter();
    EXPECT_EQ(game::Master::S().currentGameMode, game::Master::GameMode::Training);
    EXPECT_EQ(MatchContext::GetStatus(), MatchContext::Status::Started);
    EXPECT_TRUE(Active(script->welcomeAlert));
    for (auto* block : {&script->blockMove, &script->blockAttack, &script->blockChangeWeaponButton,
                        &script->blockWeaponSelectionButton})
        EXPECT_TRUE(Active(*block));
    EXPECT_TRUE(own->lockedMove);
    EXPECT_TRUE(own->lockedAttack);
    ASSERT_EQ(script->targetLocations.size(), 3u);
    for (auto& marker : script->targetLocations) EXPECT_FALSE(Active(marker));
    for (auto& target : script->attackTargets) EXPECT_FALSE(Active(target));
    for (auto* named : {&script->usingItemTarget, &script->secondWeaponTarget, &script->changedGunTarget}) {
        // Active() is also false for an unset reference, so a target missing from the scene would
        // pass as hidden without this check.
        ASSERT_TRUE(*named);
        EXPECT_FALSE(Active(*named));
    }

    // A press before movement is taught does not use up the first press.
    TapMove();
    Seconds(2.3f);
    EXPECT_FALSE(Active(script->welcomeAlert));
    EXPECT_EQ(Current(), TutorialID::Tutorial_YourCharacter);
    // Still false after the early press, which leaves the first press free to be used once
    // movement is unlocked.
    EXPECT_FALSE(script->isFirstTouchMove);
    Seconds(2.5f);
    EXPECT_FALSE(Shown(TutorialID::Tutorial_YourCharacter));
    EXPECT_EQ(Current(), TutorialID::Tutorial_MoveCharacter);
    EXPECT_FALSE(Active(script->blockMove));
    EXPECT_FALSE(own->lockedMove);

    TapMove();
    EXPECT_FALSE(Shown(TutorialID::Tutorial_MoveCharacter));
    // The press hides the hint at once, but the marker follows half a second later; checking
    // before and after the wait pins that delay.
    EXPECT_FALSE(Active(script->targetLocations[0]));
    Seconds(0.5f);
    EXPECT_TRUE(Active(script->targetLocations[0]));
    EXPECT_EQ(Current(), TutorialID::Tutorial_MoveCharacterToTheLocation);
    Seconds(2.5f);
    EXPECT_FALSE(Shown(TutorialID::Tutorial_MoveCharacterToTheLocation)) << "hidden by itself after 2.5 s";

    // A marker not on show counts for nothing; the one on show brings up the next.
    Walk(script->targetLocations[1]);
    // The index names the marker on show. Standing on the second one leaves it at 0, so the first
    // still has to be reached.
    EXPECT_EQ(script->currentTargetLocation, 0);
    Walk(script->targetLocations[0]);
    EXPECT_FALSE(Active(script->targetLocations[0]));
    EXPECT_TRUE(Active(script->targetLocations[1]));
    // A second press does not start the location step again.
    TapMove();
    // Longer than the half second the first press needed to bring up its marker, so a restarted
    // step would have shown itself by now: the index would be back at 0 and the first marker
    // visible.
    Seconds(0.6f);
    EXPECT_EQ(script->currentTargetLocation, 1);
    EXPECT_FALSE(Active(script->targetLocations[0]));
    Walk(script->targetLocations[1]);
    EXPECT_TRUE(Active(script->targetLocations[2]));
    // Reaching the first two markers earns no praise; it comes with the last one only.
    EXPECT_TRUE(Alert().empty());
    Walk(script->targetLocations[2]);
    EXPECT_FALSE(Active(script->targetLocations[2]));
    // The last marker takes movement away again. It returns with the first attack press, which the
    // next test checks.
    EXPECT_TRUE(own->lockedMove);
    EXPECT_EQ(Alert(), "Good job!");
    EXPECT_TRUE(Active(script->blockAttack));
    // Attack stays blocked for these two seconds, while the praise is up.
    Seconds(2);
    EXPECT_FALSE(Active(script->blockAttack));
    EXPECT_FALSE(own->lockedAttack);
    EXPECT_EQ(Current(), TutorialID::Tutorial_Attack);
}

TEST_F(TrainingMap, DummiesComeOneAfterAnotherAndTheLastLeadsToTheBombPickup) {
    ToAttack();
    TapAttack();
    EXPECT_FALSE(Shown(TutorialID::Tutorial_Attack));
    // The first attack press gives back the movement that the last marker locked.
    EXPECT_FALSE(own->lockedMove);
    Seconds(0.5f);
    ASSERT_EQ(script->attackTargets.size(), 2u);
    engine::GameObject* first = script->attackTargets[0].Get();
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(Current(), TutorialID::Tutorial_AttackTarget);
    // The first hit hides the hint; a 100-health dummy falls to the fourth 30-damage bullet.
    auto* dummy = first->GetComponent<game::TrainingTargetController>();
    // 100 falls to 70, 40 and then 10, so the dummy outlives three hits and the fourth takes it
    // past zero.
    for (int hit = 1; hit <= 3; ++hit) {
        Shoot(*first, 30);
        EXPECT_FALSE(dummy->IsDead()) << hit;
    }
    EXPECT_FALSE(Shown(TutorialID::Tutorial_AttackTarget));
    EXPECT_FLOAT_EQ(dummy->currentHealth, 10);
    Shoot(*first, 30);
    EXPECT_TRUE(dummy->IsDead());
    // A late hit on the dead dummy reports nothing more: the second is not skipped.
    Shoot(*first, 30);
    first->SendMessage("HitByBomb", std::any(50.0f));
    Seconds(1);
    EXPECT_FALSE(first->ActiveSelf());
    // Each death moves the index by one. Had the late bullet or bomb counted as another death, it
    // would stand beyond 1 and the second dummy would have been passed over.
    EXPECT_EQ(script->currentAttackTarget, 1);
    EXPECT_TRUE(Active(script->attackTargets[1]));

    Kill(*script->attackTargets[1]);
    EXPECT_EQ(Alert(), "Good job!");
    EXPECT_TRUE(own->lockedMove);
    // The pickup is not there at the moment of the kill; it comes a second later, together with
    // its hint and the unlocked movement.
    EXPECT_TRUE(g.tw->FindObjectsOfType<game::ItemShowInMatchController>().empty());
    Seconds(1);
    EXPECT_FALSE(own->lockedMove);
    EXPECT_EQ(Current(), TutorialID::Tutorial_PickItem);
    auto pickups = g.tw->FindObjectsOfType<game::ItemShowInMatchController>();
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]->itemID, "Item_Bomb");
    // The pickup lies exactly on the position object, which is why the fixture can collect it by
    // placing the fighter there.
    EXPECT_EQ(pickups[0]->GetTransform().Position(), script->itemShowPosition->GetTransform().Position());
}

// The bomb step ends with the dummy's death, whatever kills it.
void BombStep(TrainingMap& t, bool bomb) {
    // The bomb flag picks how the dummy dies: true throws the real bomb through its button, false
    // holds the bomb and shoots. The checks before and after are shared, so both ways must leave
    // the script in the same state.
    t.ToUsingItem();
    // A failed ASSERT inside the helper returns only from the helper. Without this line the code
    // would go on to use a fighter or script that may be null.
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_FALSE(t.Shown(TutorialID::Tutorial_PickItem));
    EXPECT_EQ(t.Current(), TutorialID::Tutorial_UsingItem);
    EXPECT_TRUE(t.own->lockedMove);
    ASSERT_TRUE(t.Active(t.script->usingItemTarget));
    engine::GameObject& target = *t.script->usingItemTarget;
    // The picked-up bomb has its button on the bar, with its one unit.
    engine::GameObject* bar = game::UITrainingController::Instance()->assignObjects.listItemInMatchRoot.Get();
    ASSERT_NE(bar, nullptr);
    // The button's object is named after the item's ID, so the lookup works by that name.
    engine::Transform* slot = bar->GetTransform().Find("Item_Bomb");
    ASSERT_NE(slot, nullptr) << "the bar has no bomb button";
    auto* button = slot->GetGameObject().GetComponent<game::ItemInMatchUI>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->quantity, 1);
    if (bomb) {
        // Pressed, dragged onto the dummy and let go: the bomb flies and the dummy dies of it.
        const engine::Vec3 at = target.GetTransform().Position();
        // Replaces the camera's ray with one that starts 100 above the dummy and points straight
        // down, so the aim lands on it whatever the pointer position. The point is captured by
        // value and does not depend on the dummy afterwards.
        game::ItemInMatchUI::S().screenRay = [at](engine::Vec2) {
            return std::optional<engine::Ray>(engine::Ray{at + engine::Vec3(0, 100, 0), engine::Vec3(0, -1, 0)});
        };
        engine::PointerEventData e;
        button->OnPointerDown(e);
        t.g.tw.Step(1);
        EXPECT_FALSE(t.Shown(TutorialID::Tutorial_UsingItem)) << "the press hides the hint";
        button->OnPointerDrag(e);
        t.g.tw.Step(1);
        button->OnPointerUp(e);
        // The hook is reached through S() and not through this button, so it is cleared before the
        // test goes on. Only EXPECTs stand between setting and clearing it, so a failed check
        // cannot skip this line.
        game::ItemInMatchUI::S().screenRay = nullptr;
        // The unit is spent on release, before the bomb has landed.
        EXPECT_EQ(button->quantity, 0);
        // The flight takes time, so the death is polled for. The wait is bounded, and a throw that
        // misses ends the test here.
        ASSERT_TRUE(t.g.tw.RunUntil([&] { return target.GetComponent<game::TrainingTargetController>()->IsDead(); }, 30 * 5))
            << "the thrown bomb never reached the dummy";
        // One more hit after the death, which must not upset the end of the step checked below.
        target.SendMessage("HitByBomb", std::any(1.0f));
    } else {
        // The bomb in the hand hides the hint; the gun may finish the dummy all the same.
        t.own->HoldItem("Item_Bomb");
        t.g.tw.Step(1);
        EXPECT_FALSE(t.Shown(TutorialID::Tutorial_UsingItem));
        t.Kill(target);
    }
    // Unlike the earlier dummies, whose last kill is praised at once, this one is praised a second
    // after its death. The weapon button opens two seconds after that, three in all.
    t.Seconds(1);
    EXPECT_EQ(t.Alert(), "Good job!");
    EXPECT_TRUE(t.Active(t.script->blockChangeWeaponButton));
    t.Seconds(2);
    EXPECT_EQ(t.Current(), TutorialID::Tutorial_ChangeDefaultWeapon);
    EXPECT_FALSE(t.Active(t.script->blockChangeWeaponButton));
}

TEST_F(TrainingMap, TheBombStepEndsWithABombKill) { BombStep(*this, true); }
TEST_F(TrainingMap, TheBombStepEndsAsWellWithAGunKill) { BombStep(*this, false); }

TEST_F(TrainingMap, TheWeaponSwitchCountsOnlyInItsStep) {
    ToUsingItem();
    // Switched before its step: the fighter switches, the script does not move on.
    script->ChangedDefaultWeapon();
    // A switch that counts brings up its dummy after one second, so 1.1 s without it means it is
    // not coming, not that it is late.
    Seconds(1.1f);
    EXPECT_FALSE(Active(script->secondWeaponTarget));
    // The early call must not mark the step as done, or the real switch below would have nothing
    // left to move on.
    EXPECT_FALSE(script->Done(Step::ChangedDefaultWeapon));

    Kill(*script->usingItemTarget);
    Seconds(3.1f);
    ASSERT_TRUE(g.Press("UITraining/UITrainingController/ChangeWeaponButton"));
    EXPECT_EQ(own->data->DefaultWeapon, WeaponTypes::SecondWeapon);
    // The switch also frees the fighter, who has been locked since picking up the bomb.
    EXPECT_FALSE(own->lockedMove);
    EXPECT_FALSE(Shown(TutorialID::Tutorial_ChangeDefaultWeapon));
    Seconds(1);
    EXPECT_TRUE(Active(script->secondWeaponTarget));
    EXPECT_EQ(Current(), TutorialID::Tutorial_SecondWeaponAttackTarget);

    Kill(*script->secondWeaponTarget);
    EXPECT_EQ(Alert(), "Good job!");
    EXPECT_FALSE(Shown(TutorialID::Tutorial_SecondWeaponAttackTarget));
    EXPECT_TRUE(Active(script->blockWeaponSelectionButton));
    // The panel's button follows the same pattern as the other controls: praise first, then two
    // seconds until the block lifts and the hint appears.
    Seconds(2);
    EXPECT_EQ(Current(), TutorialID::Tutorial_WeaponSelection);
    EXPECT_FALSE(Active(script->blockWeaponSelectionButton));
}

// The fighter enters with the second weapon in hand, so finding the gun armed afterwards is the
// work of the close and not a leftover.
TEST_F(TrainingMap, EveryCloseOfTheWeaponPanelArmsTheGunAndShowsTheLastDummy) {
    ToWeaponSelection();
    ASSERT_EQ(own->data->DefaultWeapon, WeaponTypes::SecondWeapon);
    ASSERT_TRUE(g.Press("UITraining/UITrainingController/GunSelectionButton"));
    auto* panel = game::WeaponSelectionDialog::Instance();
    ASSERT_TRUE(panel && panel->IsShown());
    EXPECT_FALSE(Shown(TutorialID::Tutorial_WeaponSelection));
    Seconds(0.4f);
    EXPECT_EQ(Current(), TutorialID::Tutorial_SelectWeapon);
    // Equipping a gun says so; closing the panel moves the script on a second later.
    std::string gun;
    // Keeps the last unlocked gun among the tiles. Its ID is also the tile's name in the grid,
    // which is how the press below finds it.
    for (auto* tile : panel->Tiles())
        if (!tile->isLocked && tile->weaponType == WeaponTypes::Gun) gun = tile->weaponID;
    ASSERT_FALSE(gun.empty());
    ASSERT_TRUE(g.Press(kGunGrid + gun));
    EXPECT_EQ(Current(), TutorialID::Tutorial_SelectWeapon_OK);
    ASSERT_TRUE(g.Press(std::string(kPanel) + "CloseButton"));
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(Shown(TutorialID::Tutorial_SelectWeapon_OK));
    // Earlier steps have already been praised, so only the difference from this count says
    // anything.
    const int before = GoodJobs();
    Seconds(0.9f);
    EXPECT_EQ(GoodJobs(), before);
    // 0.9 s and then 0.15 s put the check on either side of the one-second delay: nothing before
    // it, exactly one praise after it.
    Seconds(0.15f);
    EXPECT_EQ(GoodJobs(), before + 1);
    EXPECT_EQ(Alert(), "Good job!");
    EXPECT_EQ(own->data->DefaultWeapon, WeaponTypes::Gun);
    auto* characters = game::character::CharacterDataController::Instance();
    // The choice is held in two places, the match record and the player's own data; both must
    // change, or the next match would start with the old weapon.
    EXPECT_EQ(characters->dataOnServer.DefaultWeapon, WeaponTypes::Gun);
    EXPECT_FALSE(Active(script->changedGunTarget));
    Seconds(1);
    EXPECT_TRUE(Active(script->changedGunTarget));
    EXPECT_EQ(Current(), TutorialID::Tutorial_ChangedGunAttackTarget);
    g.Settle();
    // The weapon type is stored as its number, so the expected value is the enum cast to int.
    EXPECT_EQ(g.StoredJson("Character")["DefaultWeapon"], nlohmann::json(int(WeaponTypes::Gun))) << g.Stored("Character");
    EXPECT_EQ(g.StoredJson("Guns_2.0")["EquippedGunID"], gun) << "the choice is stored as made";

    // Opened again and closed without a choice: the same end of the step once more.
    Seconds(2);
    // The other selection button opens the same panel, and closing it must run the same ending.
    ASSERT_TRUE(g.Press("UITraining/UITrainingController/SecondWeaponSelectionButton"));
    Seconds(0.5f);
    EXPECT_FALSE(Shown(TutorialID::Tutorial_SelectWeapon)) << "the choosing hint comes with the first press only";
    ASSERT_TRUE(g.Press(std::string(kPanel) + "CloseButton"));
    Seconds(1.05f);
    EXPECT_EQ(GoodJobs(), before + 2);
    Seconds(1);
    // The repeat shows the same hint and leaves the same dummy standing, so the player can still
    // finish.
    EXPECT_EQ(Current(), TutorialID::Tutorial_ChangedGunAttackTarget);
    EXPECT_TRUE(Active(script->changedGunTarget));
}

TEST_F(TrainingMap, TheLastDummyEndsTheTrainingWithTheRewardsOnceThenTheMenu) {
    ToLastTarget();
    const int goldBefore = g.Gold();
    engine::GameObject& last = *script->changedGunTarget;
    ASSERT_TRUE(last.ActiveSelf());
    Kill(last);
    // Reported twice (two bullets in one step): the end runs once.
    script->AttackTargetDead(last);
    EXPECT_EQ(Alert(), "Good job!");
    Seconds(3);
    EXPECT_TRUE(Active(script->completedAlert));
    EXPECT_TRUE(own->lockedMove);
    EXPECT_TRUE(g.Congratulations().empty());
    // Not done before the rewards are granted: a game closed now plays the training again.
    EXPECT_FALSE(game::liveops::TutorialDataController::Instance()->IsTutorialDone(TutorialID::Tutorial_Training));
    // Five seconds from the kill in all: three to the completed alert, two more to the rewards.
    Seconds(2);
    EXPECT_FALSE(Active(script->completedAlert));
    ASSERT_EQ(g.Congratulations().size(), 1u);
    g.Settle();
    EXPECT_EQ(g.Gold(), goldBefore + 150);
    // The game's count and the backend's balance are compared separately, so gold shown but never
    // granted would fail here.
    EXPECT_EQ(g.Balances()["GO"], goldBefore + 150);
    // The done mark is stored with the grant, not before it.
    EXPECT_EQ(g.StoredJson("TutorialData")["ListTutorialDone"], nlohmann::json::array({"Tutorial_Training"}));
    auto& events = g.Events();
    // The completion event waits for the player to close the rewards, as does the move to the
    // menu.
    EXPECT_EQ(events.Count("af_tutorial_completion"), 0);
    EXPECT_EQ(g.tw->Scenes().ActiveName(), "Map_Training");

    ASSERT_TRUE(g.Press(kCloseRewards));
    ASSERT_TRUE(g.tw.RunUntil([&] { return g.tw->Scenes().ActiveName() == "Menu"; }, 300));
    ASSERT_EQ(events.Count("af_tutorial_completion"), 1);
    const std::map<std::string, std::string> values{
        {"af_success", "true"}, {"af_tutorial_id", "1"}, {"af_tutorial_content", "Training Map"}};
    // The whole map is compared, so a missing, changed or additional value fails.
    EXPECT_EQ(events.Last("af_tutorial_completion")->values, values);
    EXPECT_EQ(g.Gold(), goldBefore + 150) << "granted once";
}

TEST_F(TrainingMap, WithoutRewardsTheTrainingStillEndsInTheMenu) {
    // Must come before the walk, because Enter hands this list to the reward data.
    rewards.clear();
    ToLastTarget();
    Kill(*script->changedGunTarget);
    // Nothing is pressed here: with no dialog to close, the script has to reach the menu by
    // itself.
    ASSERT_TRUE(g.tw.RunUntil([&] { return g.tw->Scenes().ActiveName() == "Menu"; }, 400));
    EXPECT_TRUE(g.Congratulations().empty());
    EXPECT_EQ(g.Events().Count("af_tutorial_completion"), 1);
    g.Settle();
    // The done mark does not depend on there being something to grant; without it the training
    // would be played again.
    EXPECT_EQ(g.StoredJson("TutorialData")["ListTutorialDone"], nlohmann::json::array({"Tutorial_Training"}));
}

TEST_F(TrainingMap, ADummyKeepsItsHealthWhileHiddenAndAHitWithoutItsHintOnlyHurts) {
    Enter();
    auto* dummy = script->attackTargets[1]->GetComponent<game::TrainingTargetController>();
    // The dummy is still inactive, yet the message reaches it: 100 less 40 leaves 60.
    Shoot(*script->attackTargets[1], 40);
    EXPECT_FLOAT_EQ(dummy->currentHealth, 60);
    EXPECT_EQ(Current(), TutorialID::None);
    script->attackTargets[1]->SetActive(true);
    // The dummy first starts during these steps, which is where a refill to full health would
    // happen.
    g.tw.Step(2);
    EXPECT_FLOAT_EQ(dummy->currentHealth, 60) << "the first start does not refill a hurt dummy";
    EXPECT_FLOAT_EQ(dummy->healthBar->FillAmount(), 0.6f);
    EXPECT_FALSE(dummy->IsDead());
}

TEST_F(TrainingMap, ADummyShowsItsHealthBarAsAHeadElementOfTheScreen) {
    ToAttack();
    TapAttack();
    Seconds(0.6f);
    ASSERT_FALSE(script->attackTargets.empty());
    engine::GameObject& dummy = *script->attackTargets[0];
    ASSERT_TRUE(dummy.ActiveSelf());
    g.tw.Step(2);
    auto* target = dummy.GetComponent<game::TrainingTargetController>();
    engine::GameObject* head = target->headElement.Get();
    ASSERT_NE(head, nullptr) << "no head element";
    engine::RectTransform* layer = game::UITrainingController::Instance()->assignObjects.uiGameplayRoot.Get();
    ASSERT_NE(layer, nullptr);
    // The bar hangs under the screen's layer and not under the dummy, so hiding the dummy would
    // not hide it. That is why its own disappearance is checked at the end.
    EXPECT_EQ(head->GetTransform().Parent(), &layer->GetTransform()) << "on the screen's gameplay layer";
    EXPECT_TRUE(head->ActiveInHierarchy());
    Shoot(dummy, target->maxHealth * 0.3f);
    g.tw.Step(1);
    ASSERT_NE(target->healthBar.Get(), nullptr);
    // Three tenths of the maximum are gone, so 0.7 of the bar is left; the tolerance absorbs float
    // rounding.
    EXPECT_NEAR(target->healthBar.Get()->FillAmount(), 0.7f, 1e-4);
    // Ties the bar to this head element: its parent must be the very background found beneath the
    // head.
    EXPECT_EQ(&target->healthBar.Get()->GetGameObject().GetTransform().Parent()->GetGameObject().GetTransform(),
              head->GetTransform().Find("HealthBarBackground"));
    Kill(dummy);
    g.tw.Step(1);
    // Checked one step after the kill, so the bar must go with the death itself and not with a
    // later step of the script.
    EXPECT_FALSE(head->ActiveSelf()) << "a dead dummy's bar goes";
}

}  // namespace
}  // namespace trainingtest
