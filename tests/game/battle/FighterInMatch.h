#pragma once
// A battle map with the game's start-up and the own fighter standing on it: the fighter tests'
// one fixture.
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "support/GameFixture.h"
#include "support/Harness.h"

namespace fightertest {

class FighterInMatch : public ::testing::Test {
protected:
    vtest::TestWorld tw;
    game::CharacterControllerInMatch* own = nullptr;

    void SetUp() override {
        vtest::StartGame(tw.W());
        // What the stats rebuild of a match start links: the record's lists and statistics are
        // the item controller's and the statistics controller's own.
        auto& record = game::character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        record.ItemsHaving = std::make_shared<game::economy::ItemDataController::ItemList>();
        record.Stats = game::StatsDataController::Instance()->statsInMatch;
        tw->Scenes().Load("Map_City");
        // The team choice (2.5 s) and the ready countdown come before the own fighter.
        ASSERT_TRUE(tw.RunUntil([&] { return Match() && Match()->characterController; }, 300))
            << "the own fighter never stood on the map";
        own = Match()->characterController.Get();
    }
    void TearDown() override { ReleaseSticks(); }

    game::MatchController* Match() { return game::MatchController::Instance(); }
    engine::Input& In() { return tw->Service<engine::Input>(); }
    void Sticks(engine::Vec3 move, engine::Vec3 aim) {
        In().SetAxis("Horizontal_Movement", move.x);
        In().SetAxis("Vertical_Movement", move.z);
        In().SetAxis("Horizontal_Shoot", aim.x);
        In().SetAxis("Vertical_Shoot", aim.z);
    }
    void ReleaseSticks() { Sticks({0, 0, 0}, {0, 0, 0}); }
    // A fighter placed on the map, straight on its walkable ground.
    void Place(game::CharacterControllerInMatch& f, engine::Vec3 at) {
        f.GetTransform().SetPosition(at);
        if (f.navMeshAgent) f.navMeshAgent->Warp(at);
    }
    // A bot fighter of the given team, created as the match would.
    game::CharacterControllerInMatch* Bot(int team, const std::string& name) {
        engine::GameObject* go = tw->GetResources().Instantiate(game::MatchController::kBotOffline);
        auto* bot = go->GetComponent<game::CharacterControllerInMatch>();
        game::CharacterControllerInMatch::CharacterDataInMatch record;
        record.ID = "Bot_" + name;
        record.Name = name;
        record.Team = team;
        bot->SetOwnedData(record);
        bot->SetInfoByData();
        return bot;
    }
};

}  // namespace fightertest
