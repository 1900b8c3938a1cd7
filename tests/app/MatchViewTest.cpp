// The match through its camera: each fighter without a model is a figure in its team's colour
// where the map puts it, its head element (name and health bar) drawn over it, the HUD above the
// map; a thrown bomb flies on its arc; pickups and coins lie on the ground.
#include <cstdlib>
#include <string>

#include "MatchViewFixture.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/foundation/GameContrants.h"

using namespace engine;

namespace {

using vtest::MatchOnScreen;
using vtest::Pixel;

TEST_F(MatchOnScreen, EachFighterIsDrawnWhereItStandsInItsTeamColourUnderItsHeadElement) {
    const Vec3 start = OwnAt();
    struct Placed {
        int team;
        Vec3 offset;
        game::CharacterControllerInMatch* fighter = nullptr;
    };
    // A team-mate, and enemies of two teams, left, right, above and below the own fighter.
    // Far enough apart that no head element covers another figure.
    std::vector<Placed> bots{{1, {-5, 0, 0}}, {2, {5, 0, 0}}, {3, {0, 0, 5}}, {2, {-2.5f, 0, -3.5f}}};
    for (size_t i = 0; i < bots.size(); ++i)
        bots[i].fighter = Bot(bots[i].team, "Bot" + std::to_string(i), start + bots[i].offset);
    screen.Frames(3);
    ASSERT_TRUE(screen.Snap());

    auto check = [&](game::CharacterControllerInMatch* f, int team, Color bar, const std::string& what) {
        Vec3 at;
        {
            auto use = screen.tw.Use();
            at = f->GetTransform().Position();
        }
        const Vec2 p = screen.view.MapPoint(at);
        ASSERT_GT(p.x, 0) << what;
        ASSERT_LT(p.x, float(screen.width)) << what;
        ASSERT_GT(p.y, 100) << what;
        ASSERT_LT(p.y, float(screen.height)) << what;
        // The figure's top faces the sky: lit, it shows the colour itself.
        const Vec2 top = screen.view.MapPoint(at + Vec3(0, frontend::kFighterMarkHeight, 0));
        EXPECT_TRUE(Near(screen.AtWindow(int(top.x), int(top.y)), Rgb(frontend::TeamColour(team))))
            << what << " drawn in its team's colour at its place";
        // The health bar of its head element: 58 pixels above the figure, over the map.
        EXPECT_TRUE(Near(screen.AtWindow(int(p.x), int(p.y) - 58), Rgb(bar))) << what << "'s health bar over it";
    };
    check(own, 1, game::GameContrants::Colors::Green, "the own fighter");
    check(bots[0].fighter, 1, game::GameContrants::Colors::Green, "the team-mate");
    for (size_t i = 1; i < bots.size(); ++i)
        check(bots[i].fighter, bots[i].team, game::GameContrants::Colors::Red, "enemy " + std::to_string(i));

    // A bot walks: its figure and head element go along, the old place shows the street.
    const Vec2 before = screen.view.MapPoint(start + bots[1].offset);
    {
        auto use = screen.tw.Use();
        Vec3 to = start + bots[1].offset + Vec3(0, 0, -2);
        bots[1].fighter->GetTransform().SetPosition(to);
        bots[1].fighter->navMeshAgent->Warp(to);
    }
    screen.Frames(2);
    ASSERT_TRUE(screen.Snap());
    check(bots[1].fighter, 2, game::GameContrants::Colors::Red, "the bot that walked");
    const Vec2 beforeTop = screen.view.MapPoint(start + bots[1].offset + Vec3(0, frontend::kFighterMarkHeight, 0));
    EXPECT_FALSE(Near(screen.AtWindow(int(beforeTop.x), int(beforeTop.y)), Rgb(frontend::TeamColour(2))));
    (void)before;
    ASSERT_TRUE(screen.Screenshot(dir.File("match.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_MATCH_SCREENSHOT")) screen.Screenshot(keep);
}

TEST_F(MatchOnScreen, PickupsCoinsAndABombOnItsArcAreDrawn) {
    const Vec3 start = OwnAt();
    {
        auto use = screen.tw.Use();
        game::ItemShowInMatchController::SpawnItem("Item_Health", start + Vec3(3, 0, 0));
        game::GoldDropController::DropGold(start + Vec3(-3, 0, 0), 1);
    }
    screen.Seconds(1.5f);  // the coin falls onto the street
    ASSERT_TRUE(screen.Snap());
    // The pickup lies on the street as a pale drum; the trigger's box is not drawn.
    const Vec2 pickup = screen.view.MapPoint(start + Vec3(3, 0.25f, 0));
    const Pixel top = screen.AtWindow(int(pickup.x), int(pickup.y));
    EXPECT_GT(top[0] + top[1] + top[2], 500) << "the pickup's top";
    const Vec2 beside = screen.view.MapPoint(start + Vec3(3, 0, 1.5f));
    EXPECT_LT(screen.AtWindow(int(beside.x), int(beside.y))[0] + 0, top[0]) << "the street beside it";
    Vec3 coinAt;
    {
        auto use = screen.tw.Use();
        auto coins = screen.tw->FindObjectsOfType<game::GoldDropController>();
        ASSERT_EQ(coins.size(), 1u);
        coinAt = coins[0]->GetTransform().Position();
    }
    const Vec2 coin = screen.view.MapPoint({coinAt.x, std::max(coinAt.y, 0.0f) + 0.08f, coinAt.z});
    EXPECT_TRUE(Near(screen.AtWindow(int(coin.x), int(coin.y)), Rgb(Color(1.0f, 0.8f, 0.1f)), 10)) << "the coin in gold";

    // A bomb thrown to the right: mid-flight it is drawn where it flies, its shadow under it.
    {
        auto use = screen.tw.Use();
        own->HoldItem("Item_Bomb");
        own->ThrowItem(start + Vec3(8, 0, 0));
    }
    game::ItemInMatchController* bomb = nullptr;
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            for (auto* i : screen.tw->FindObjectsOfType<game::ItemInMatchController>())
                if (i->forThrowableItem.isThrow && i->GetTransform().Position().y > 2) bomb = i;
            return bomb != nullptr;
        },
        60, "the bomb high on its arc"));
    ASSERT_TRUE(screen.Snap());
    Vec3 at;
    {
        auto use = screen.tw.Use();
        at = bomb->GetTransform().Position();
    }
    const Vec2 high = screen.view.MapPoint(at);
    EXPECT_TRUE(Near(screen.AtWindow(int(high.x), int(high.y)), Rgb(Color(0.12f, 0.12f, 0.14f)), 10)) << "the bomb in flight";
    const Vec2 shadow = screen.view.MapPoint({at.x, 0, at.z});
    const Vec2 lit = screen.view.MapPoint({at.x, 0, at.z - 1.5f});
    EXPECT_LT(screen.AtWindow(int(shadow.x), int(shadow.y))[1], screen.AtWindow(int(lit.x), int(lit.y))[1])
        << "its shadow on the street";
    if (const char* keep = std::getenv("VEXMORA_KEEP_MATCH_SCREENSHOT")) screen.Screenshot(std::string(keep) + ".items.png");
}

}  // namespace
