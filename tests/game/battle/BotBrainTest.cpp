// The battle bot's brain on Map_City: whom it picks, when it attacks and where it aims, where it
// walks, and which item it uses first. Operations are called as the brain's timers call them;
// the item order is also played through the timers.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterAIController.h"
#include "game/economy/ItemDataController.h"

using game::CharacterAIController;
using game::CharacterControllerInMatch;
using engine::Vec3;

namespace {

using ItemData = game::economy::ItemDataController::ItemData;

class BotBrain : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        if (HasFatalFailure()) return;
        own->data->Team = 1000;  // nobody's team-mate unless a case says so
        own->data->ID = "Own";
        bot = Bot(1, "Brain");
        brain = bot->GetComponent<CharacterAIController>();
        ASSERT_NE(brain, nullptr);
        tw.Step();  // the brain starts: timers on, range set
        Stand(*bot, {0, 0, 0});
    }

    // Puts a fighter at a point without walking the agent there.
    void Stand(CharacterControllerInMatch& f, Vec3 at) {
        if (f.navMeshAgent) f.navMeshAgent->SetEnabled(false);
        f.GetTransform().SetPosition(at);
    }
    CharacterControllerInMatch* Enemy(const std::string& name, Vec3 at, int team = 7) {
        CharacterControllerInMatch* e = Bot(team, name);
        // A fighter without a brain of its own: it only stands there.
        e->GetGameObject().GetComponent<CharacterAIController>()->SetEnabled(false);
        e->GetGameObject().GetComponent<CharacterAIController>()->canControl = false;
        Stand(*e, at);
        return e;
    }
    void List(std::vector<CharacterControllerInMatch*> fighters) {
        Match()->ListPlayer.clear();
        for (auto* f : fighters) Match()->ListPlayer.emplace_back(f);
    }
    std::shared_ptr<ItemData> GiveItem(CharacterControllerInMatch& f, const std::string& id, int quantity) {
        if (!f.data->ItemsHaving) f.data->ItemsHaving = std::make_shared<game::economy::ItemDataController::ItemList>();
        auto item = std::make_shared<ItemData>();
        item->ID = id;
        item->Quantity = quantity;
        f.data->ItemsHaving->push_back(item);
        return item;
    }

    CharacterControllerInMatch* bot = nullptr;
    CharacterAIController* brain = nullptr;
};

TEST_F(BotBrain, PicksTheNearestEnemySkippingTeamMatesTheDeadAndItself) {
    struct Case {
        const char* what;
        std::vector<Vec3> at;     // the candidates, in list order
        std::vector<int> teams;   // 1 is the bot's own team
        std::vector<bool> dead;
        int expected;             // index of the chosen candidate, -1 none
    };
    const std::vector<Case> cases = {
        {"the nearest of three", {{5, 0, 0}, {0, 0, 3}, {8, 0, 0}}, {7, 8, 9}, {false, false, false}, 1},
        {"a tie goes to the earlier", {{4, 0, 0}, {0, 0, -4}}, {7, 8}, {false, false}, 0},
        {"a nearer team-mate is skipped", {{1, 0, 0}, {6, 0, 0}}, {1, 8}, {false, false}, 1},
        {"a nearer dead enemy is skipped", {{1, 0, 0}, {6, 0, 0}}, {7, 8}, {true, false}, 1},
        {"only team-mates and the dead: none", {{1, 0, 0}, {2, 0, 0}}, {1, 8}, {false, true}, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<CharacterControllerInMatch*> candidates;
        for (size_t i = 0; i < c.at.size(); ++i) {
            auto* e = Enemy("C" + std::to_string(n++), c.at[i], c.teams[i]);
            if (c.dead[i]) e->action = CharacterControllerInMatch::Actions::Dead;
            candidates.push_back(e);
        }
        // The bot itself stands first in the list, at distance 0.
        std::vector<CharacterControllerInMatch*> list{bot};
        list.insert(list.end(), candidates.begin(), candidates.end());
        List(list);
        brain->ScanEnemy();
        engine::GameObject* expected = c.expected < 0 ? nullptr : &candidates[size_t(c.expected)]->GetGameObject();
        EXPECT_EQ(brain->target.Get(), expected) << c.what;
        for (auto* e : candidates) tw->DestroyImmediate(&e->GetGameObject());
    }
}

TEST_F(BotBrain, AttacksWithinRangeAndAimsExactlyWithoutDeflection) {
    brain->deflectionValue = 0;
    struct Case {
        const char* what;
        float range;
        float distance;
        bool attacks;
    };
    const Case cases[] = {
        {"gun at 18", 18, 18, true},
        {"gun at 18.01", 18, 18.01f, false},
        {"melee at 3", 3, 3, true},
        {"melee at 3.01", 3, 3.01f, false},
    };
    CharacterControllerInMatch* enemy = Enemy("Target", {0, 0, 0});
    List({bot, enemy});
    for (const Case& c : cases) {
        Stand(*bot, {-9, 0, 0});
        Stand(*enemy, {-9 + c.distance, 0, 0});
        ASSERT_FLOAT_EQ(glm::distance(bot->GetTransform().Position(), enemy->GetTransform().Position()), c.distance);
        brain->rangeCanAttack = c.range;
        brain->target = &enemy->GetGameObject();
        brain->isStartAttack = !c.attacks;  // the check must change it
        brain->targetPosition = {0, 0, 0};
        brain->CheckAttack();
        EXPECT_EQ(brain->isStartAttack, c.attacks) << c.what;
        if (c.attacks) {
            const Vec3 aim = brain->targetPosition, at = enemy->GetTransform().Position();
            EXPECT_EQ(aim.x, at.x) << c.what;
            EXPECT_EQ(aim.y, at.y) << c.what;
            EXPECT_EQ(aim.z, at.z) << c.what;
        }
    }
    // The start-up range is the gun's.
    auto* fresh = Bot(2, "Fresh");
    tw.Step();
    EXPECT_EQ(fresh->GetComponent<CharacterAIController>()->rangeCanAttack, 18);
}

TEST_F(BotBrain, ArrivingWithinPointSevenChoosesANewPointAtOnce) {
    List({bot});  // nobody to fight: the new point is a spawn point
    const auto& spawns = Match()->listSpawnPoint;
    ASSERT_FALSE(spawns.empty());
    const Vec3 here = bot->GetTransform().Position();
    auto isSpawn = [&](Vec3 p) {
        for (const Vec3& s : spawns)
            if (s.x == p.x && s.z == p.z && p.y == here.y) return true;
        return false;
    };

    brain->goToPosition = here + Vec3(0.71f, 0, 0);
    brain->CheckMove();
    EXPECT_EQ(brain->goToPosition.x, here.x + 0.71f) << "not there yet: the point stays";
    ASSERT_TRUE(bot->navMeshAgent->Enabled());
    EXPECT_TRUE(bot->navMeshAgent->HasPath());
    EXPECT_EQ(bot->navMeshAgent->angularSpeed, 1000);

    Stand(*bot, here);
    brain->goToPosition = here + Vec3(0.7f, 0, 0);
    brain->CheckMove();
    EXPECT_TRUE(isSpawn(brain->goToPosition)) << brain->goToPosition.x << ", " << brain->goToPosition.z;

    // With a gun and a target, the new point is a reachable node near the target, a frame later.
    CharacterControllerInMatch* enemy = Enemy("Far", {0, 0, 8});
    brain->target = &enemy->GetGameObject();
    bot->data->DefaultWeapon = game::GameContrants::WeaponTypes::Gun;
    brain->goToPosition = here + Vec3(0, 0, 0.5f);
    brain->CheckMove();
    tw.Step(2);
    const Vec3 p = brain->goToPosition;
    EXPECT_NE(p.z, here.z + 0.5f) << "the search answered no point";
    EXPECT_EQ(p.y, here.y);
    EXPECT_LE(glm::distance(Vec3(p.x, 0, p.z), Vec3(0, 0, 8)), 15.01f);
    // A melee bot walks straight to its target.
    bot->data->DefaultWeapon = game::GameContrants::WeaponTypes::SecondWeapon;
    brain->GetGoToPosition();
    EXPECT_EQ(brain->goToPosition, enemy->GetTransform().Position());
}

TEST_F(BotBrain, HealsAtHalfHealthNotAtFiftyFivePercent) {
    auto potion = GiveItem(*bot, "Item_Health", 1);
    bot->data->MaxHealth = 200;
    bot->data->CurrentHealth = 110;
    brain->CheckUsingItems();
    EXPECT_EQ(potion->Quantity, 1);
    EXPECT_EQ(bot->data->CurrentHealth, 110);
    bot->data->CurrentHealth = 100;
    brain->CheckUsingItems();
    EXPECT_EQ(potion->Quantity, 0);
    EXPECT_EQ(bot->data->ItemsHaving->size(), 1u) << "a used-up entry stays in the list";
    brain->CheckUsingItems();
    EXPECT_EQ(potion->Quantity, 0);
}

TEST_F(BotBrain, ThrowsTheBombBeforeFiringTheRocket) {
    auto bomb = GiveItem(*bot, "Item_Bomb", 1);
    auto rocket = GiveItem(*bot, "Item_Rocket", 1);
    // The own fighter stands in range as the enemy, tough enough to last.
    own->data->MaxHealth = own->data->CurrentHealth = 1e9f;
    Stand(*own, {5, 0, 0});
    List({bot, own});
    brain->target = &own->GetGameObject();
    brain->isStartAttack = true;
    brain->CheckUsingItems();
    EXPECT_TRUE(brain->isUsingItem);
    EXPECT_TRUE(bot->status.HoldingItem) << "the bomb is in the hand";
    EXPECT_EQ(rocket->Quantity, 1);
    // The timers go on from here: the bomb flies first, the rocket only once the bomb's
    // cool-down has ended.
    ASSERT_TRUE(tw.RunUntil([&] { return bomb->Quantity == 0 || rocket->Quantity == 0; }, 60));
    EXPECT_EQ(bomb->Quantity, 0);
    EXPECT_EQ(rocket->Quantity, 1);
    EXPECT_TRUE(brain->isUsingItem);
    ASSERT_TRUE(tw.RunUntil([&] { return rocket->Quantity == 0; }, 30 * 8)) << "the rocket never followed";
}

TEST_F(BotBrain, ARunningPowerUpEndsTheItemCheck) {
    auto bomb = GiveItem(*bot, "Item_Bomb", 1);
    auto rocket = GiveItem(*bot, "Item_Rocket", 1);
    List({bot, own});
    Stand(*own, {5, 0, 0});
    brain->target = &own->GetGameObject();
    brain->isStartAttack = true;
    bot->data->CurrentEnergy = bot->data->MaxEnergyToPowerUp;
    bot->status.UsingPowerUp = true;
    brain->CheckUsingItems();
    EXPECT_FALSE(brain->isUsingItem);
    EXPECT_FALSE(bot->status.HoldingItem);
    EXPECT_EQ(bomb->Quantity, 1);
    EXPECT_EQ(rocket->Quantity, 1);
}

TEST_F(BotBrain, ABotThatDiesHoldingItsBombKeepsIt) {
    auto bomb = GiveItem(*bot, "Item_Bomb", 1);
    Stand(*own, {5, 0, 0});
    List({bot, own});
    brain->target = &own->GetGameObject();
    brain->isStartAttack = true;
    brain->CheckUsingItems();
    ASSERT_TRUE(bot->status.HoldingItem);
    bot->Dead(own->data->ID);
    tw.StepSeconds(0.75f);  // past the longest hold, before the respawn
    EXPECT_EQ(bomb->Quantity, 1);
    EXPECT_FALSE(brain->isUsingItem);
}

TEST_F(BotBrain, WithNobodyToFightAndNowhereToGoTheBotStandsIdle) {
    List({bot});
    Match()->listSpawnPoint.clear();
    tw.StepSeconds(6);  // every timer fires several times
    EXPECT_EQ(brain->target.Get(), nullptr);
    EXPECT_FALSE(brain->isStartAttack);
    EXPECT_EQ(brain->goToPosition, Vec3(0, 0, 0));
    EXPECT_FALSE(bot->IsDead());
    int warnings = 0;
    for (const auto& line : tw.Log().Lines())
        warnings += line.text == "CharacterAIController: no spawn point to walk to, the bot stands still";
    EXPECT_EQ(warnings, 1) << "one line, not one a scan";
}

}  // namespace
