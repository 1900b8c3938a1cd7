#pragma once
// The battle match's side of an online room, on the "MatchController" object with its scene view
// 123: the master's clock, item drops and match end go out to the other clients; fighters
// announce themselves with "PlayerJoinedMatch"; players that leave the room leave the match;
// losing focus hands the master role on. Only the current master's clock, drops and end are
// accepted, and a join only from the client that owns the fighter it names.
//
// Remote calls received: "GetRemainingTime" (int), "SendCurrentRemainingTime" (int),
// "MatchOver" (none; MatchController's own operation, which asks `RefusesRemote` first),
// "SpawnItem" (text, vector), "PlayerJoinedMatch" (text).
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "platform/rooms/RemoteCall.h"
#include "platform/rooms/RoomsListener.h"
#include "platform/rooms/Value.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace platform::rooms {
class NetworkView;
}

namespace game {

class MatchController;

class MatchNetwork : public platform::rooms::RoomsCallbacks {
    VEX_COMPONENT(MatchNetwork, platform::rooms::RoomsCallbacks)

public:
    using RemoteCall = platform::rooms::RemoteCall;

    static constexpr const char* kOwnFighterOnline = "CharacterInMatchOnline";
    static constexpr const char* kBotOnline = "CharacterAIInMatchOnline";
    static constexpr const char* kStatusPlaying = "Playing";
    static constexpr const char* kStatusLostFocus = "LostFocus";
    // By then the rooms service has removed the departed player's fighter.
    static constexpr float kLeftMatchDelay = 0.5f;

    static void RegisterOps(engine::OpRegistrar<MatchNetwork>& ops);
    // The scene's match network; none outside a battle map.
    static MatchNetwork* Instance();
    // In a room of the real service (not the offline room): fighters and bots are networked.
    static bool Online(engine::World& world);
    // A remote call to the match controller is being delivered from a client that is not the
    // room's master: the controller's own operations refuse it.
    static bool RefusesRemote(engine::World& world);

    void Awake() override;

    // ---- what the controller sends, on the online master ----
    void SendRemainingTime(int seconds);
    void SendSpawnItem(const std::string& itemID, engine::Vec3 position);
    // The room's "Status" becomes "Over" and the others end their match.
    void SendMatchOver();
    // A fighter owned here has started: every client hears it, this one at once.
    void AnnounceJoin(const std::string& playerID);
    // The parts of a join that belong to the room: the fighters owned here tell the newcomer
    // their state; the master publishes the player count and its clock.
    void JoinedMatch(const std::string& playerID);

    // A networked fighter made from a template with its record as creation data; none when the
    // rooms client refuses it.
    engine::GameObject* InstantiateFighter(const std::string& templateName,
                                           const CharacterControllerInMatch::CharacterDataInMatch& record,
                                           engine::Vec3 position);

    // The late part of a leave: the list and the screen without the departed fighter.
    void PlayerLeftMatch();
    // Focus lost: "LostFocus", and a master hands its role to the first other player still
    // "Playing". Focus back: "Playing" again (the role does not come back).
    void CheckFocusGame(bool isFocus);
    // Removes a fighter this client owns for every client.
    void DestroyPlayer(const std::string& id);

    void OnPlayerLeft(const platform::rooms::Player& player) override;

private:
    MatchController* Controller() const;
    platform::rooms::NetworkView* View() const;
    // A master's call, else logged and false.
    bool FromMaster(const RemoteCall& call) const;
    // The master publishes the room's player count: the fighters in the match.
    void PublishPlayerCount();

    void RemoteGetRemainingTime(const RemoteCall& call);
    void RemoteSendCurrentRemainingTime(const RemoteCall& call);
    void RemoteSpawnItem(const RemoteCall& call);
    void RemotePlayerJoinedMatch(const RemoteCall& call);
    void OnApplicationFocus(bool focused);
    void OnApplicationPause(bool paused);
};

}  // namespace game
