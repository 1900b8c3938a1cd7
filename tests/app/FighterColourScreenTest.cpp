// The own fighter as the player finds it in the window: in the colour of its last match, and in
// none that an enemy wears, in two free-for-all matches on Map_City one after the other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OffscreenView.h"
#include "engine/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/battle/MatchController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"

using namespace engine;

namespace {

class FighterColour : public vtest::OffscreenFixture {
protected:
    struct Seen {
        vtest::Pixel own;
        std::vector<vtest::Pixel> enemies;
    };
    // A free-for-all on Map_City with its opening bots, looked at once it has started.
    Seen PlayAMatch() {
        Seen seen;
        {
            auto use = screen.tw.Use();
            game::MatchController::S().currentGameMode = game::MatchController::GameMode::FreeKilling;
            auto& record = game::character::CharacterDataController::Instance()->currentCharacterDataInMatch;
            record.ItemsHaving = std::make_shared<game::economy::ItemDataController::ItemList>();
            record.Stats = game::StatsDataController::Instance()->statsInMatch;
            screen.tw->Scenes().Load("Map_City");
        }
        EXPECT_TRUE(screen.FramesUntil(
            [&] {
                auto use = screen.tw.Use();
                auto* m = game::MatchController::Instance();
                return m && m->characterController && game::MatchContext::IsStarted();
            },
            900, "the match under way"));
        screen.Frames(2);
        if (!screen.Snap()) return seen;
        {
            // The player alone first: the bots about to come would soon hit it, and a hit flashes.
            auto use = screen.tw.Use();
            auto* own = game::MatchController::Instance()->characterController.Get();
            const Vec2 p = screen.view.MapPoint(own->GetTransform().Position());
            seen.own = screen.AtWindow(int(p.x), int(p.y));
        }
        {
            // Bots joining as the match brings them in, put around the player to be on screen.
            auto use = screen.tw.Use();
            auto* match = game::MatchController::Instance();
            const Vec3 at = match->characterController->GetTransform().Position();
            const Vec3 offsets[] = {{-3, 0, 0}, {3, 0, 0}, {0, 0, 3}, {0, 0, -3}, {-2, 0, 2}};
            for (const Vec3& o : offsets)
                if (auto* bot = match->CreateAIPlayer(false)) {
                    bot->GetTransform().SetPosition(at + o);
                    if (bot->navMeshAgent) bot->navMeshAgent->Warp(at + o);
                }
        }
        screen.Frames(2);
        if (!screen.Snap()) return seen;
        auto use = screen.tw.Use();
        for (auto* f : screen.tw->FindObjectsOfType<game::CharacterControllerInMatch>()) {
            const Vec2 p = screen.view.MapPoint(f->GetTransform().Position());
            if (p.x < 2 || p.y < 2 || p.x > float(screen.width - 2) || p.y > float(screen.height - 2)) continue;
            const vtest::Pixel colour = screen.AtWindow(int(p.x), int(p.y));
            if (!f->isMine) seen.enemies.push_back(colour);
        }
        return seen;
    }
    static bool Near(const vtest::Pixel& a, const vtest::Pixel& b) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 12) return false;
        return true;
    }
};

TEST_F(FighterColour, TheOwnFighterKeepsItsColourAndNoEnemyWearsIt) {
    screen.StartGame(dir.Path());
    screen.Frames(2);
    const Seen first = PlayAMatch();
    ASSERT_FALSE(HasFailure());
    const Seen second = PlayAMatch();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(Near(first.own, second.own)) << "the same colour in both matches";
    size_t enemies = 0;
    for (const Seen* s : {&first, &second})
        for (const auto& e : s->enemies) {
            ++enemies;
            EXPECT_FALSE(Near(e, s->own)) << "an enemy drawn in the player's colour";
        }
    EXPECT_GT(enemies, 0u) << "enemies on screen to compare with";
}

}  // namespace
