#pragma once
// Players of one online battle match, one world each on one rooms service: the first makes the
// room, the others join it by name, and each loads the map as the match start does.
#include <algorithm>
#include <string>
#include <vector>

#include "RoomsGameFixture.h"
#include "engine/Engine.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/CharacterControllerInMatchOnline.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchNetwork.h"
#include "game/economy/ItemDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/foundation/Payload.h"
#include "platform/rooms/NetworkView.h"

namespace onlinematch {

using game::CharacterControllerInMatch;
using game::MatchController;
using roomsgame::Player;

class OnlineMatch : public roomsgame::RoomsGame {
protected:
    // A player with the match configuration shipped, a shorter clock, and the match record linked
    // to the statistics and items as a match start links them.
    Player& Join(const std::string& name, int maxTime = 60) {
        Player& p = Add(name);
        auto use = p.Use();
        auto& config = game::MatchDataController::Instance()->baseData;
        config.MaxTime = maxTime;
        config.PlayerRespawnTime = 3;
        auto& record = game::character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        record.ItemsHaving = std::make_shared<game::economy::ItemDataController::ItemList>();
        record.Stats = game::StatsDataController::Instance()->statsInMatch;
        // The weapon catalogues the login loads: a peer's weapon is mounted from them.
        LoadCatalogue(p, game::weapons::GunDataController::Instance()->baseData, "titledata/GunBaseData_2.0");
        LoadCatalogue(p, game::weapons::SecondWeaponDataController::Instance()->baseData,
                      "titledata/SecondWeaponBaseData_2.0");
        return p;
    }
    template <class BaseData>
    static void LoadCatalogue(Player& p, BaseData& into, const char* name) {
        auto text = p.W().GetResources().LoadText(name);
        ASSERT_TRUE(text.has_value()) << name;
        into = game::ReadRecord<BaseData>(*text);
    }

    void MakeRoom(Player& host) {
        {
            auto use = host.Use();
            game::RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", 4, 0, true);
        }
        ASSERT_TRUE(RunUntil([&] { return host.Client().InRoom(); })) << host.name << " made no room";
        roomName = host.Client().CurrentRoom()->name;
    }
    void JoinRoom(Player& p) {
        {
            auto use = p.Use();
            PlayingProperties(p);
            game::PhotonNetworkManager::Instance()->JoinRoom(roomName);
        }
        ASSERT_TRUE(RunUntil([&] { return p.Client().InRoom(); })) << p.name << " joined no room";
    }
    // What the room screens publish before a join: "PlayerID" and "Status".
    static void PlayingProperties(Player& p) {
        platform::rooms::Properties props;
        props.Set("PlayerID", "id-" + p.name);
        props.Set("Status", std::string("Playing"));
        p.Client().SetLocalPlayerProperties(props);
    }
    // The map as the match start loads it: incoming calls held until it stands.
    void EnterMap(Player& p) {
        auto use = p.Use();
        p.Match().useAI = false;
        p.Match().isCreateAIFromStartMatch = false;
        p.Match().currentGameMode = MatchController::GameMode::FreeKilling;
        p.Client().LoadLevel("Map_City");
    }
    // Waits until every player's own fighter stands and every player sees `fighters` fighters.
    void AwaitFighters(size_t fighters, int frames = 900) {
        ASSERT_TRUE(RunUntil(
            [&] {
                for (auto& p : players)
                    if (!Match(*p) || !Match(*p)->characterController || Fighters(*p).size() != fighters) return false;
                return true;
            },
            frames))
            << "not every player sees " << fighters << " fighters";
    }
    // Room, map and own fighters for every player, in order.
    void StartAll() {
        MakeRoom(*players.front());
        if (HasFatalFailure()) return;
        for (size_t i = 1; i < players.size(); ++i) {
            JoinRoom(*players[i]);
            if (HasFatalFailure()) return;
        }
        for (auto& p : players) EnterMap(*p);
        AwaitFighters(players.size());
    }

    static MatchController* Match(Player& p) {
        auto use = p.Use();
        return MatchController::Instance();
    }
    static std::vector<CharacterControllerInMatch*> Fighters(Player& p) {
        auto use = p.Use();
        return p.W().FindObjectsOfType<CharacterControllerInMatch>();
    }
    // `owner`'s fighter as `viewer` holds it.
    static CharacterControllerInMatch* FighterOf(Player& viewer, Player& owner) {
        for (CharacterControllerInMatch* f : Fighters(viewer))
            if (f->data && f->data->ID == "id-" + owner.name) return f;
        return nullptr;
    }
    static int Kills(CharacterControllerInMatch* f) { return f && f->data && f->data->Stats ? f->data->Stats->Kills : -1; }
    static int Deaths(CharacterControllerInMatch* f) { return f && f->data && f->data->Stats ? f->data->Stats->Dead : -1; }
    static bool Over(Player& p) { return p.W().StaticsOf<game::MatchContext>().status == game::MatchContext::Status::Over; }

    // A remote call as `sender` makes it through its copy of `owner`'s fighter.
    template <class... A>
    void CallAs(Player& sender, Player& owner, const char* name, platform::rooms::Targets targets, A&&... args) {
        CharacterControllerInMatch* copy = FighterOf(sender, owner);
        ASSERT_NE(copy, nullptr);
        auto use = sender.Use();
        copy->photonView->Rpc(name, targets, std::forward<A>(args)...);
    }

    std::string roomName;
};

}  // namespace onlinematch
