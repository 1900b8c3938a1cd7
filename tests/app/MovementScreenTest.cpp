// Walking in a match with the window's keys: a fighter at the shipped character table's speed
// crosses Map_City in the few seconds a mobile shooter takes.
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "MatchViewFixture.h"
#include "engine/Resources.h"
#include "game/battle/MatchContext.h"

using namespace engine;

namespace {

using vtest::MatchOnScreen;

float ShippedMoveSpeed() {
    std::ifstream in(engine::DefaultContentDir() + "/titledata/CharacterBaseData.json");
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    return table.is_object() && table.contains("MoveSpeed") ? table["MoveSpeed"].get<float>() : 0.0f;
}

TEST_F(MatchOnScreen, HoldingDCrossesMapCityInAFewSeconds) {
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return game::MatchContext::IsStarted();
        },
        900, "the match started"));
    const float moveSpeed = ShippedMoveSpeed();
    ASSERT_GT(moveSpeed, 0) << "the shipped character table gives a move speed";
    // The open east-west street through the middle of the map, from wall to wall.
    const Vec3 west(-29.5f, 0, 0);
    {
        auto use = screen.tw.Use();
        own->data->MoveSpeed = moveSpeed;
        own->GetTransform().SetPosition(west);
        if (own->navMeshAgent) own->navMeshAgent->Warp(west);
    }
    screen.Frames(2);
    const float startX = OwnAt().x;
    ASSERT_LT(startX, -29);

    screen.Key(SDLK_d, true);
    int frames = 0;
    while (OwnAt().x < 29 && frames < 30 * 25) {
        screen.Frames();
        ++frames;
    }
    screen.Key(SDLK_d, false);
    const float seconds = float(frames) / 30;
    RecordProperty("MapCityCrossingSeconds", std::to_string(seconds));
    std::printf("Map_City crossed (%.1f units) in %.2f s\n", double(OwnAt().x - startX), double(seconds));
    ASSERT_GE(OwnAt().x, 29) << "the fighter reached the east wall before the match clock ran out";
    // 58 units at MoveSpeed x 0.1 units a second, one frame of the stick's latch aside.
    EXPECT_NEAR(seconds, 58.0f / (moveSpeed * 0.1f), 0.2f);
    EXPECT_LT(seconds, 10) << "a crossing in a few seconds";
    EXPECT_NEAR(OwnAt().z, 0, 0.5f) << "the walk keeps to the street";
}

}  // namespace
