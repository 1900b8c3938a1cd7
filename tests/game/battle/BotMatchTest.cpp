// Ten bots play three minutes of a free-for-all on Map_City, headless, as the speed benchmark
// plays it: kills land on the board and every fighter ends on the map, alive or back from death.
#include <cmath>

#include <gtest/gtest.h>

#include "bench/BotMatch.h"
#include "engine/nav/Navigation.h"

using game::CharacterControllerInMatch;

TEST(BotMatch, TenBotsPlayThreeMinutesWithKillsAndEveryoneStaysOnTheMap) {
    botmatch::BotMatch match;
    std::string error;
    ASSERT_TRUE(match.Open(error)) << error;
    match.RunSeconds(180);

    engine::World::Scope scope(match.W());
    const engine::NavGraph* graph = match.W().Service<engine::Navigation>().Graph().get();
    ASSERT_NE(graph, nullptr);
    auto fighters = match.Fighters();
    ASSERT_EQ(fighters.size(), size_t(botmatch::kFighters));
    int kills = 0, deaths = 0;
    for (CharacterControllerInMatch* f : fighters) {
        ASSERT_TRUE(f->data && f->data->Stats);
        kills += f->data->Stats->Kills;
        deaths += f->data->Stats->Dead;
    }
    EXPECT_GT(kills, 0) << "three minutes of bots and nobody was killed";
    EXPECT_LE(kills, deaths) << "a kill without a death";

    // A fighter dead at the end is waiting for its respawn: it comes back.
    const float respawn = game::MatchContext::Current()->RespawnTime();
    for (CharacterControllerInMatch* f : fighters) {
        for (int i = 0; f->IsDead() && i < int((respawn + 2) * 30); ++i) match.Step(1);
        EXPECT_FALSE(f->IsDead()) << f->data->Name << " never came back";
    }
    for (CharacterControllerInMatch* f : match.Fighters()) {
        const engine::Vec3 p = f->GetTransform().Position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << f->data->Name;
        EXPECT_GE(graph->CellOf(p), 0) << f->data->Name << " left the map at " << p.x << ", " << p.z;
        EXPECT_NEAR(p.y, graph->GroundHeight(), 1.0f) << f->data->Name;
    }
}
