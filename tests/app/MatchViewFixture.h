#pragma once
// An offline match on Map_City in the window: the game started as the program starts it, the
// own fighter on its spawn point and bots placed around it, as a match with bots has them.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffscreenView.h"
#include "app/frontend/MatchView.h"
#include "app/frontend/SceneView.h"
#include "engine/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"

namespace vtest {

class MatchOnScreen : public OffscreenFixture {
protected:
    game::CharacterControllerInMatch* own = nullptr;

    void SetUp() override {
        OffscreenFixture::SetUp();
        // No models: every fighter shows as its stand-in figure, whatever content/models holds.
        screen.view.Scene()->SetModelsDir(dir.File("no-models"));
        screen.StartGame(dir.Path());
        screen.Frames(2);
        {
            auto use = screen.tw.Use();
            auto& record = game::character::CharacterDataController::Instance()->currentCharacterDataInMatch;
            record.ItemsHaving = std::make_shared<game::economy::ItemDataController::ItemList>();
            record.Stats = game::StatsDataController::Instance()->statsInMatch;
            screen.tw->Scenes().Load("Map_City");
        }
        ASSERT_TRUE(screen.FramesUntil(
            [&] {
                auto* m = game::MatchController::Instance();
                return m && m->characterController;
            },
            900, "the own fighter on the map"));
        auto use = screen.tw.Use();
        own = game::MatchController::Instance()->characterController.Get();
        // The tests place their own bots around the player of team 1: the match's opening bots go.
        for (auto* f : screen.tw->FindObjectsOfType<game::CharacterControllerInMatch>())
            if (f != own) screen.tw->Destroy(&f->GetGameObject());
        own->data->Team = 1;
        // On the open street the tests' offsets are measured from, wherever the match spawned it.
        const engine::Vec3 street(8.25f, 0, 1.25f);
        own->GetTransform().SetPosition(street);
        if (own->navMeshAgent) own->navMeshAgent->Warp(street);
        screen.Frames(2);
    }

    engine::Vec3 OwnAt() {
        auto use = screen.tw.Use();
        return own->GetTransform().Position();
    }
    // A bot of `team` standing at `at`, made as the match makes its bots.
    game::CharacterControllerInMatch* Bot(int team, const std::string& name, engine::Vec3 at) {
        auto use = screen.tw.Use();
        engine::GameObject* go = screen.tw->GetResources().Instantiate(game::MatchController::kBotOffline);
        auto* bot = go->GetComponent<game::CharacterControllerInMatch>();
        game::CharacterControllerInMatch::CharacterDataInMatch record;
        record.ID = "Bot_" + name;
        record.Name = name;
        record.Team = team;
        bot->SetOwnedData(record);
        bot->SetInfoByData();
        go->GetTransform().SetPosition(at);
        if (bot->navMeshAgent) bot->navMeshAgent->Warp(at);
        return bot;
    }
    // The left button held down (or let go) at a window point, then one frame.
    void Mouse(engine::Vec2 window, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int(window.x);
        e.button.y = int(window.y);
        SDL_PushEvent(&e);
        screen.Frames();
    }
    static Pixel Rgb(engine::Color c) {
        auto byte = [](float v) { return int(v * 255.0f + 0.5f); };
        return {byte(c.r), byte(c.g), byte(c.b)};
    }
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 6) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[size_t(i)] - b[size_t(i)]) > tolerance) return false;
        return true;
    }
};

}  // namespace vtest
