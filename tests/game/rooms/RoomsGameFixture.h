#pragma once
// Players side by side: one world each, with the foundation's screens, the match screens, the
// match configuration as shipped and a match record of its own, all on one rooms service.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "game/backend/PlayFabManager.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/rooms/JoinMatchDialog.h"
#include "game/rooms/MatchMatchingManager.h"
#include "game/rooms/MatchScreens.h"
#include "game/rooms/PhotonNetworkManager.h"
#include "game/rooms/RoomManager.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"
#include "support/GameFixture.h"

namespace roomsgame {

using platform::rooms::RoomsClient;

struct Player {
    Player(const std::string& name, const std::shared_ptr<platform::rooms::RoomsService>& service)
        : f(std::make_unique<vtest::GameWorld>(Options(name))), name(name) {
        auto use = Use();
        engine::World& w = W();
        RoomsClient::Of(w).UseService(service);
        game::MatchScreens::Install(w);
        auto text = w.GetResources().LoadText("titledata/MatchBaseData_2.0");
        EXPECT_TRUE(text.has_value());
        auto data = game::MatchDataController::Parse(text.value_or("{}"));
        EXPECT_TRUE(data.has_value());
        if (data) game::MatchDataController::Instance()->baseData = *data;
        auto& me = game::character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        me.ID = "id-" + name;
        me.Name = name;
        // The same identity as a signed-in profile, so the record keeps it when a match start
        // rebuilds it.
        game::PlayFabManager::Instance()->playerProfile = game::PlayFabManager::PlayerProfileModel{me.ID, name};
        game::PhotonNetworkManager::Instance();
        game::RoomManager::Instance();
    }

    // Each player's random source seeded by its own name, as real devices draw apart: a test
    // cannot pass only because every client drew the same numbers, and still replays the same.
    static engine::WorldOptions Options(const std::string& name) {
        engine::WorldOptions o = vtest::DefaultOptions(name);
        uint32_t seed = 2166136261u;
        for (unsigned char c : name) seed = (seed ^ c) * 16777619u;
        o.seed = seed ? seed : 1;
        return o;
    }

    engine::World& W() { return f->tw.W(); }
    vtest::TestWorld& TW() { return f->tw; }
    vtest::Ui& UI() { return f->ui; }
    engine::World::Scope Use() { return f->tw.Use(); }
    RoomsClient& Client() { return RoomsClient::Of(W()); }
    game::RoomManager& Rooms() {
        auto use = Use();
        return *game::RoomManager::Instance();
    }
    game::MatchController::Statics& Match() { return W().StaticsOf<game::MatchController>(); }
    std::string Scene() { return W().Scenes().ActiveName(); }
    std::vector<std::string> Dialogs() {
        auto use = Use();
        return UI().ShowingDialogs();
    }
    bool Press(const std::string& path) { return f->Press(path); }
    std::string Read(const std::string& path) { return f->Read(path); }
    // Names in PlayersInThisRoom, in order.
    std::vector<std::string> Roster() {
        std::vector<std::string> out;
        for (auto& r : Rooms().PlayersInThisRoom) out.push_back(r.Name);
        return out;
    }

    std::unique_ptr<vtest::GameWorld> f;
    std::string name;
};

class RoomsGame : public ::testing::Test {
protected:
    RoomsGame() { service = MakeService(); }
    // The service as the game runs it: a player's identity in a room is its backend identity,
    // here the ID of its match record (these players sign in to no backend).
    static std::shared_ptr<platform::rooms::RoomsService> MakeService() {
        platform::rooms::ServiceSettings settings;
        settings.identityOf = [](engine::World& w) {
            engine::World::Scope scope(w);
            return game::character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID;
        };
        return std::make_shared<platform::rooms::RoomsService>(settings);
    }
    ~RoomsGame() override {
        while (!players.empty()) players.pop_back();
    }

    Player& Add(const std::string& name) {
        players.push_back(std::make_unique<Player>(name, service));
        if (players.size() == 1) {
            engine::World* w = &players.front()->W();
            service->SetClock([w] { return w->GetTime().realtimeSinceStartup; });
        }
        return *players.back();
    }

    // One frame for every player in turn.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            for (auto& p : players) p->TW().Step();
    }
    void StepSeconds(float seconds) { Step(int(seconds * 30) + 1); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Through the battle dialog, as the player does it: open it, then press Create Match and
    // fill in the form.
    void CreateThroughForm(Player& p, const std::string& password) {
        auto use = p.Use();
        game::DialogController::Show("GoToBattleDialog");
        Step(15);
        ASSERT_TRUE(p.Press("GoToBattleDialog/Main/CreateMatchButton"));
        Step(15);
        if (!password.empty()) {
            ASSERT_TRUE(p.UI().TypeInto("CreateMatchDialog/Main/Password", password));
        }
        ASSERT_TRUE(p.Press("CreateMatchDialog/Main/CreateButton"));
    }

    std::shared_ptr<platform::rooms::RoomsService> service;
    std::vector<std::unique_ptr<Player>> players;
};

}  // namespace roomsgame
