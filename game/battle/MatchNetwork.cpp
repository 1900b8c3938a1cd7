/*
 * Carries a battle match through an online room: calls between the clients, room and player
 * properties, and what follows when a player joins, leaves or loses focus. It works beside the
 * MatchController on its own object and keeps the fighter list and the clock there. The sending
 * methods go out through the NetworkView; the receiving ones check the sender, unpack the
 * arguments and hand them to the controller. A leave takes two steps, the feed line at once in
 * OnPlayerLeft and the recount later in PlayerLeftMatch. The room's player count is published by
 * the master alone.
 */
#include "game/battle/MatchNetwork.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterAIController.h"
#include "game/battle/CharacterControllerInMatchOnline.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchEventsLog.h"
#include "game/battle/UIMatchController.h"
#include "game/character/CharacterDataController.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using platform::rooms::NetworkView;
using platform::rooms::RoomsClient;
using platform::rooms::Targets;

namespace {

// CheckFocusGame writes this property on the local player, and OnPlayerLeft reads it from the
// departed one to find the fighter.
constexpr const char* kPlayerIDProperty = "PlayerID";
constexpr const char* kStatusProperty = "Status";
constexpr const char* kCurrentPlayersProperty = "CurrentPlayers";

void RebuildHud() {
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->FirstSetListPlayers();
        hud->SetMiniMap();
        hud->SetMatchStats();
    }
}

}  // namespace

void MatchNetwork::RegisterOps(engine::OpRegistrar<MatchNetwork>& ops) {
    ops.Add("GetRemainingTime", &MatchNetwork::RemoteGetRemainingTime);
    ops.Add("SendCurrentRemainingTime", &MatchNetwork::RemoteSendCurrentRemainingTime);
    ops.Add("SpawnItem", &MatchNetwork::RemoteSpawnItem);
    ops.Add("PlayerJoinedMatch", &MatchNetwork::RemotePlayerJoinedMatch);
    ops.Add("PlayerLeftMatch", &MatchNetwork::PlayerLeftMatch);
    ops.Add("OnApplicationFocus", &MatchNetwork::OnApplicationFocus);
    ops.Add("OnApplicationPause", &MatchNetwork::OnApplicationPause);
}

MatchNetwork* MatchNetwork::Instance() { return engine::CurrentWorld().FindObjectOfType<MatchNetwork>(); }

// A room in offline mode does not count, so callers skip the work that is meant for other clients.
bool MatchNetwork::Online(engine::World& world) {
    auto& rooms = RoomsClient::Of(world);
    return rooms.InRoom() && !rooms.OfflineMode();
}

// For code that has no RemoteCall at hand: it asks the rooms client which message is being
// handled. With no message, a local one, one for another view or one whose sender owns the view,
// the answer is false. True means the caller has to drop the call, and the warning is already
// logged.
bool MatchNetwork::RefusesRemote(engine::World& world) {
    const platform::rooms::MessageInfo* info = RoomsClient::Of(world).CurrentMessage();
    if (!info || info->local || info->viewId != MatchController::kViewId || info->senderOwnsView) return false;
    world.GetLog().Warning("MatchController: a call from actor " + std::to_string(info->senderActor) +
                           ", who is not the master; refused");
    return true;
}

void MatchNetwork::Awake() {
    auto* view = GetComponent<NetworkView>();
    if (!view) view = GetGameObject().AddComponent<NetworkView>();
    // RefusesRemote compares a message's view with this same ID, so the two must stay equal.
    view->SetViewId(MatchController::kViewId);
}

MatchController* MatchNetwork::Controller() const { return GetComponent<MatchController>(); }
NetworkView* MatchNetwork::View() const { return GetComponent<NetworkView>(); }

// The scene view's owner stands for the master here. A call this client made itself passes without
// that test.
bool MatchNetwork::FromMaster(const RemoteCall& call) const {
    if (call.Info().local || call.Info().senderOwnsView) return true;
    GetWorld().GetLog().Warning("MatchController: \"" + call.Name() + "\" from actor " +
                                std::to_string(call.Info().senderActor) + ", who is not the master; refused");
    return false;
}

// ---- sending ----

void MatchNetwork::SendRemainingTime(int seconds) {
    if (NetworkView* view = View()) view->Rpc("GetRemainingTime", Targets::Others, seconds);
}

void MatchNetwork::SendSpawnItem(const std::string& itemID, engine::Vec3 position) {
    if (NetworkView* view = View()) view->Rpc("SpawnItem", Targets::Others, itemID, position);
}

void MatchNetwork::SendMatchOver() {
    auto& rooms = RoomsClient::Of(GetWorld());
    platform::rooms::Properties status;
    status.Set(kStatusProperty, std::string(MatchController::StatusName(MatchController::Status::Over)));
    // The status is stored on the room as well as sent, so it can also be read from the room's
    // properties and not just by the clients that get the call.
    rooms.SetRoomProperties(status);
    if (NetworkView* view = View()) view->Rpc("MatchOver", Targets::Others);
}

void MatchNetwork::AnnounceJoin(const std::string& playerID) {
    // Targets::All includes this client, so its own join also comes through
    // RemotePlayerJoinedMatch, marked as local.
    if (NetworkView* view = View()) view->Rpc("PlayerJoinedMatch", Targets::All, playerID);
}

void MatchNetwork::JoinedMatch(const std::string& playerID) {
    MatchController* match = Controller();
    if (!match) return;
    // Everyone already here tells the newcomer what it cannot know: the weapons and records of
    // the fighters this client runs, the bots included.
    for (auto& p : match->ListPlayer)
        if (auto* f = dynamic_cast<CharacterControllerInMatchOnline*>(p.Get()); f && f->SendsCalls() && f->data &&
                                                                          f->data->ID != playerID)
            f->SendStateToNewcomer();
    auto& rooms = RoomsClient::Of(GetWorld());
    // Each client has sent its own fighters above, but the count and the clock must come from one
    // source, so the others stop here.
    if (!Online(GetWorld()) || !rooms.IsMasterClient()) return;
    PublishPlayerCount();
    // The time goes to all other clients, not just the newcomer, so the ones already here receive
    // the master's clock again.
    if (NetworkView* view = View()) view->Rpc("SendCurrentRemainingTime", Targets::Others, match->remainingTimeOfThisMatch);
}

void MatchNetwork::PublishPlayerCount() {
    MatchController* match = Controller();
    auto& rooms = RoomsClient::Of(GetWorld());
    if (!match || !rooms.CurrentRoom()) return;
    // The fighters actually in the match, so a room that players left does not look full.
    int count = 0;
    // Entries whose fighter is gone read as empty and are left out: a list of four with one such
    // entry publishes "3". The new value comes from this count and not from the old property, so
    // an earlier error does not carry on.
    for (auto& p : match->ListPlayer)
        if (p) ++count;
    const std::string old = rooms.CurrentRoom()->properties.Text(kCurrentPlayersProperty);
    GetWorld().GetLog().Info("Add Player: " + (old.empty() ? std::string("0") : old) + " - " + std::to_string(count));
    platform::rooms::Properties change;
    change.Set(kCurrentPlayersProperty, std::to_string(count));
    rooms.SetRoomProperties(change);
}

GameObject* MatchNetwork::InstantiateFighter(const std::string& templateName,
                                             const CharacterControllerInMatch::CharacterDataInMatch& record,
                                             engine::Vec3 position) {
    std::vector<platform::rooms::Value> data;
    // The encoded record travels with the instantiation itself, so a client that creates the
    // fighter has its data from the start and needs no second call.
    data.emplace_back(EncodePayload(record));
    return RoomsClient::Of(GetWorld()).Instantiate(templateName, position, engine::Quat(1, 0, 0, 0), 0, std::move(data));
}

// ---- receiving ----

void MatchNetwork::RemoteGetRemainingTime(const RemoteCall& call) {
    if (!FromMaster(call)) return;
    // A call whose arguments do not unpack to the expected type, or that arrives with no
    // controller on this object, is dropped silently.
    if (auto t = call.Unpack<int>(); t && Controller()) Controller()->GetRemainingTime(std::get<0>(*t));
}

void MatchNetwork::RemoteSendCurrentRemainingTime(const RemoteCall& call) {
    if (!FromMaster(call)) return;
    if (auto t = call.Unpack<int>(); t && Controller()) Controller()->SendCurrentRemainingTime(std::get<0>(*t));
}

void MatchNetwork::RemoteSpawnItem(const RemoteCall& call) {
    if (!FromMaster(call)) return;
    if (auto a = call.Unpack<std::string, engine::Vec3>(); a && Controller())
        Controller()->SpawnItem(std::get<0>(*a), std::get<1>(*a));
}

void MatchNetwork::RemotePlayerJoinedMatch(const RemoteCall& call) {
    auto a = call.Unpack<std::string>();
    MatchController* match = Controller();
    if (!a || !match) return;
    const std::string& id = std::get<0>(*a);
    if (!call.Info().local) {
        // Only the client that runs a fighter announces it.
        match->GetListPlayer();
        CharacterControllerInMatch* f = match->GetPlayerById(id);
        NetworkView* view = f ? f->photonView.Get() : nullptr;
        // A fighter without a view has no owner to compare with and is refused like one that
        // belongs to somebody else.
        if (f && (!view || view->OwnerActor() != call.Info().senderActor)) {
            GetWorld().GetLog().Warning("MatchController: \"PlayerJoinedMatch\" for " + id + " from actor " +
                                        std::to_string(call.Info().senderActor) + ", who does not run it; refused");
            return;
        }
    }
    match->PlayerJoinedMatch(id);
}

// ---- leaving, focus ----

void MatchNetwork::OnPlayerLeft(const platform::rooms::Player& player) {
    MatchController* match = Controller();
    // Once the match is over a departure changes nothing here: no feed line, no new list and no
    // new count.
    if (!match || MatchContext::IsOver()) return;
    GetWorld().GetLog().Info("Player Left: " + player.ToString());
    const std::string id = player.properties.Text(kPlayerIDProperty);
    if (id.empty()) return;
    CharacterControllerInMatch* f = match->GetPlayerById(id);
    // A fighter with a CharacterAIController is a bot, and a player's departure writes no leave
    // line for it.
    if (!f || f->GetComponent<CharacterAIController>()) return;
    // A "PlayerID" its player wrote names nobody else's fighter: the fighter must be the
    // departed player's own.
    NetworkView* view = f->photonView.Get();
    if (view && view->OwnerActor() != player.actorNumber) return;
    match->GetListPlayer();
    // The line is written now and not after the delay, because LineText shows nothing for a
    // fighter that can no longer be found in the match.
    if (MatchEventsLog* feed = MatchEventsLog::Instance()) feed->AddEvent(MatchEventsLog::EventType::PlayerLeftMatch, {id});
    Invoke("PlayerLeftMatch", kLeftMatchDelay);
}

void MatchNetwork::PlayerLeftMatch() {
    MatchController* match = Controller();
    // The match may have ended during the delay, so the test from OnPlayerLeft is made again.
    if (!match || MatchContext::IsOver()) return;
    GetWorld().GetLog().Info("Player Left Match!");
    // The list comes first, since PublishPlayerCount below counts its entries.
    match->GetListPlayer();
    RebuildHud();
    // The master role is looked up after the delay, so if the departed player held it, the client
    // that has it by now publishes the count.
    if (Online(GetWorld()) && RoomsClient::Of(GetWorld()).IsMasterClient()) PublishPlayerCount();
}

// Publishes whether the local player is playing and, when a master loses focus, passes the role
// on. The properties are set in either case, before the master test, because other clients read
// the status when they choose a successor.
void MatchNetwork::CheckFocusGame(bool isFocus) {
    auto& rooms = RoomsClient::Of(GetWorld());
    if (!rooms.IsConnected() || !rooms.InRoom()) return;
    platform::rooms::Properties props;
    props.Set(kPlayerIDProperty, character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID);
    props.Set(kStatusProperty, std::string(isFocus ? kStatusPlaying : kStatusLostFocus));
    rooms.SetLocalPlayerProperties(props);
    if (isFocus || !rooms.IsMasterClient()) return;
    for (const platform::rooms::Player* other : rooms.OtherPlayers()) {
        // The first active player whose status reads as playing gets the role. One who has not
        // published a status yet is passed over, and if nobody qualifies the role stays with this
        // client.
        if (!other || other->isInactive || other->properties.Text(kStatusProperty) != kStatusPlaying) continue;
        GetWorld().GetLog().Info("SetMasterClient: " + other->ToString());
        rooms.SetMasterClient(other->actorNumber);
        return;
    }
}

// The device's own events only: a peer naming these operations hands nobody the master role.
void MatchNetwork::OnApplicationFocus(bool focused) {
    // While a remote call is being handled there is a current message, and an event of the device
    // has none.
    if (!RoomsClient::Of(GetWorld()).CurrentMessage()) CheckFocusGame(focused);
}
void MatchNetwork::OnApplicationPause(bool paused) {
    // Pause is the reverse of focus: paused as true arrives as a loss of focus, and the return
    // from a pause as regained focus.
    if (!RoomsClient::Of(GetWorld()).CurrentMessage()) CheckFocusGame(!paused);
}

void MatchNetwork::DestroyPlayer(const std::string& id) {
    GetWorld().GetLog().Info("Destroy Player: " + id);
    MatchController* match = Controller();
    CharacterControllerInMatch* f = match ? match->GetPlayerById(id) : nullptr;
    if (!f) return;
    // The rooms client does the destroying, not the world, so that the removal goes through the
    // room. A false result means this client may not remove the fighter, which is logged and
    // leaves it in place.
    if (!RoomsClient::Of(GetWorld()).Destroy(&f->GetGameObject()))
        GetWorld().GetLog().Warning("MatchController: fighter " + id + " is not this client's to destroy");
}

}  // namespace game
