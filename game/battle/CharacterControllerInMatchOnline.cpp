/*
 * Replicates a fighter across a room: the client that runs it plays an operation through the base
 * class and sends the same call to the others, whose copies replay it. Most outgoing calls pass
 * through Send, which is silent before OnStart and on a copy, so a replay does not echo. Incoming
 * calls land in handlers that check the sender, and often the values, before the operation runs.
 * Health is not sent: each client works it out from the hits it replays, and hitsHere keeps the
 * times of those hits to back up a reported death.
 */
#include "game/battle/CharacterControllerInMatchOnline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/MatchContext.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchEventsLogNetwork.h"
#include "game/battle/MatchNetwork.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/economy/ItemDataController.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::Quat;
using engine::Vec3;
using platform::rooms::NetworkView;
using platform::rooms::RoomsClient;
using platform::rooms::Targets;

namespace {

using Online = CharacterControllerInMatchOnline;

using Simulating = Online::Simulating;

// True while a Simulating mark stands. It is one count, not one per fighter, so a mark set by one
// fighter also quiets the calls it causes on another, and marks can nest. The lock-on, slow, emoji
// and animation operations read it to stay local when every client produces the effect by itself.
bool Simulated() { return Online::S().simulating > 0; }

// A negative cap means no upper limit. With a cap of 5, 12 becomes 5 and -3 becomes 0; with a cap
// of -1, 12 stays 12.
int Capped(int count, int cap) { return std::clamp(count, 0, cap < 0 ? INT_MAX : cap); }

// A peer's weapon record as this client mounts it: a weapon of this client's catalogue only, its
// damage the catalogue's at the weapon's upgrade and breakthrough counts (within the caps), never
// the number the record carries.
template <class Controller, class Item>
std::optional<Bytes> FromCatalogue(const Bytes& bytes, engine::Log& log, const std::string& sender) {
    // A record that does not decode is dropped here, before any field of it is read.
    std::string error;
    std::optional<Item> item = DecodePayload<Item>(bytes, &error);
    if (!item) {
        log.Warning("CharacterControllerInMatchOnline: weapon record from actor " + sender + " dropped: " + error);
        return std::nullopt;
    }
    const auto& catalogue = Controller::Instance()->baseData;
    const auto& rows = catalogue.*Controller::Schema::kCatalogue;
    // The catalogue row is found by exact ID; from here on it supplies the values that the sender
    // does not get to choose.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.ID == item->ID; });
    if (row == rows.end()) {
        log.Warning("CharacterControllerInMatchOnline: <" + item->ID + "> from actor " + sender +
                    " is no weapon of the catalogue; refused");
        return std::nullopt;
    }
    // Only the first upgrade count enters the damage; a missing or empty list counts as no
    // upgrades.
    const int upgrades =
        Capped(item->UpgradedTimes && !item->UpgradedTimes->empty() ? item->UpgradedTimes->front() : 0, catalogue.MaxUpgradeTimes);
    const int breakthroughs = Capped(item->BreakthroughTimes, catalogue.MaxBreakthroughTimes);
    // The gun's own values (a slow's strength and time among them) are the catalogue's too.
    item->OtherParameters = row->OtherParameters ? std::make_shared<std::vector<float>>(*row->OtherParameters) : nullptr;
    // Overwrites whatever damage the sender wrote. A record claiming 12 upgrades where the
    // catalogue allows 5 gets the damage of 5 upgrades.
    item->Damage = Controller::GetValueDetailUpgraded(row->Damage, catalogue.percentIncreasePerUpgrade.Damage, upgrades,
                                                      catalogue.percentIncreasePerBreakthrough.Damage,
                                                      static_cast<float>(breakthroughs));
    // Encoded again because RPC_SetWeapon takes bytes; what it mounts and stores is therefore the
    // corrected record, not the one that arrived.
    return EncodePayload(*item);
}

// The one record a peer's call carries, or none (logged).
template <class T>
std::optional<T> PeerRecord(const platform::rooms::RemoteCall& call, engine::Log& log, const char* what) {
    // Two failures end in none: arguments that are not a single byte block, logged as "not a
    // record", and bytes that do not decode, logged with the decoder's own error.
    auto a = call.Unpack<Bytes>();
    std::string error;
    std::optional<T> record = a ? DecodePayload<T>(std::get<0>(*a), &error) : std::nullopt;
    if (!record)
        log.Warning(std::string("CharacterControllerInMatchOnline: ") + what + " dropped: " +
                    (a ? error : std::string("not a record")));
    return record;
}

}  // namespace

// The names are what travels, so each must match the string given to Send or Rpc. They are bound
// to checking handlers rather than to the operations themselves, so a peer's call meets the sender
// check first. The last seven handlers do not take the RemoteCall, so they look up the sender
// through the view instead.
void Online::RegisterOps(engine::OpRegistrar<Online>& ops) {
    ops.Add("RPC_SetWeapon", &Online::RemoteSetWeapon);
    ops.Add("SetAction", &Online::RemoteSetAction);
    ops.Add("EndAttack", &Online::RemoteEndAttack);
    ops.Add("doShoot", &Online::RemoteDoShoot);
    ops.Add("doSecondWeaponAttack", &Online::RemoteDoSecondWeaponAttack);
    ops.Add("Dead", &Online::RemoteDead);
    ops.Add("PowerUp", &Online::RemotePowerUp);
    ops.Add("HoldItem", &Online::RemoteHoldItem);
    ops.Add("ThrowItem", &Online::RemoteThrowItem);
    ops.Add("FireRocket", &Online::RemoteFireRocket);
    ops.Add("GetHeal", &Online::RemoteGetHeal);
    ops.Add("GetShield", &Online::RemoteGetShield);
    ops.Add("UseMagnet", &Online::RemoteUseMagnet);
    ops.Add("SlowMovement", &Online::RemoteSlowMovement);
    ops.Add("Respawn", &Online::RemoteRespawn);
    ops.Add("RPC_AddEmoji", &Online::RemoteAddEmoji);
    ops.Add("ChangeFullData", &Online::RemoteChangeFullData);
    ops.Add("ChangeStatus", &Online::RemoteChangeStatus);
    ops.Add("SendChangeDeadCount", &Online::RemoteDeadCount);
    ops.Add("SendChangeKillCount", &Online::RemoteKillCount);
    ops.Add("RPC_PlayAnimation", &Online::RemotePlayAnimation);
    ops.Add("LockedTarget", &Online::LockedTargetByName);
    ops.Add("UnlockedTarget", &Online::UnlockedTargetByName);
    ops.Add("FootStep", &Online::GuardedFootStep);
    ops.Add("DoneAnimation", &Online::GuardedDoneAnimation);
    ops.Add("ToNormalMoveSpeed", &Online::GuardedToNormalMoveSpeed);
    ops.Add("UnUseMagnet", &Online::GuardedUnUseMagnet);
    ops.Add("EnableColliderSecondWeapon", &Online::GuardedEnableCollider);
}

// Both halves are needed: the view must belong to this client, and the fighter must be its player
// or a bot it runs. On a copy this is false, which is what stops a replayed call from being sent
// out again.
bool Online::SendsCalls() const {
    NetworkView* view = photonView.Get();
    return view && view->IsMine() && (isMine || useAI);
}

template <class... A>
void Online::Send(const char* name, Targets targets, A&&... args) {
    // Before OnStart has finished its base part nothing leaves; OnStart then sends the state built
    // up so far in one go.
    if (!started || !SendsCalls()) return;
    photonView->Rpc(name, targets, std::forward<A>(args)...);
}

// Lets through calls made on this client and calls from the actor that owns the view; a handler
// that gets true must return without touching the fighter.
bool Online::Refused(const RemoteCall& call) const {
    if (call.Info().local || call.Info().senderOwnsView) return false;
    GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: \"" + call.Name() + "\" from actor " +
                                std::to_string(call.Info().senderActor) + ", who does not run " +
                                (data ? data->ID : std::string("this fighter")) + "; refused");
    return true;
}

// The same rule as Refused for handlers that get plain arguments. With no message being handled,
// or one meant for another view, the call came from this client's own code and passes; so one
// fighter's replayed call may still act on a different fighter here.
bool Online::RefusedRemote() const {
    NetworkView* view = photonView.Get();
    const platform::rooms::MessageInfo* m = view ? view->CurrentMessage() : nullptr;
    if (!m || m->local || m->viewId != view->ViewId() || m->senderOwnsView) return false;
    GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: a call from actor " + std::to_string(m->senderActor) +
                                ", who does not run this fighter; refused");
    return true;
}

// Game time, with the limit included: a hit exactly kHitProofSeconds old still counts. A shooter
// with no recorded hit gives false.
bool Online::HitHereRecently(const std::string& shooterID) const {
    auto it = hitsHere.find(shooterID);
    return it != hitsHere.end() && GetWorld().GetTime().time - it->second <= kHitProofSeconds;
}

// Gives 0 when there is no match, the ID is empty or unknown, or the fighter has no view, so
// callers need no null checks.
int Online::OwnerOfFighter(const std::string& id) {
    MatchContext* match = MatchContext::Current();
    CharacterControllerInMatch* f = match && !id.empty() ? match->PlayerById(id) : nullptr;
    NetworkView* view = f ? f->photonView.Get() : nullptr;
    return view ? view->OwnerActor() : 0;
}

// ---- start and state ----

void Online::OnStart() {
    CharacterControllerInMatch::OnStart();
    // A bot is run by the master that made it; everywhere else its copy only replays.
    NetworkView* view = photonView.Get();
    // Clearing the flag makes IsOwned and SendsCalls false here, so the copy neither thinks for
    // itself nor sends.
    if (useAI && !(view && view->IsMine())) useAI = false;
    // Must be set before the state goes out below, since Send drops everything while it is false.
    started = true;
    if (!SendsCalls() || !data) return;
    // What was mounted while the view's creation was still on its way.
    SendStateToNewcomer();
    if (MatchNetwork* net = MatchNetwork::Instance()) net->AnnounceJoin(data->ID);
}

// Sends the weapon first and the full record after it. It goes to all the others, not just to the
// client that joined, so copies that already exist take it as a repeat and hold its counts to the
// one-step rule.
void Online::SendStateToNewcomer() {
    if (!SendsCalls() || !data) return;
    // Only the default weapon's record is sent, and only if one was mounted; the range test keeps
    // an odd enum value from indexing past lastWeapon.
    const int type = int(data->DefaultWeapon);
    if (type >= 0 && type < int(lastWeapon.size()) && !lastWeapon[size_t(type)].empty())
        Send("RPC_SetWeapon", Targets::Others, type, lastWeapon[size_t(type)]);
    Send("ChangeFullData", Targets::Others, EncodePayload(FullData{*data, status, action}));
}

// A fighter without a view has no owner elsewhere to wait for, so it mounts its weapon from this
// client's records like the base does.
void Online::SetWeapon(WeaponTypes weaponType) {
    // A copy mounts the owner's weapon record when it arrives, never this player's own record
    // of that identifier (another level, other stats, or none at all).
    if (photonView && !SendsCalls()) return;
    CharacterControllerInMatch::SetWeapon(weaponType);
}

void Online::RPC_SetWeapon(int weaponType, const Bytes& weaponData) {
    CharacterControllerInMatch::RPC_SetWeapon(weaponType, weaponData);
    // The base sees any type, but only one that fits the array is stored and sent on.
    if (weaponType < 0 || weaponType >= int(lastWeapon.size())) return;
    // Kept per weapon type so that SendStateToNewcomer can repeat it later. A copy stores it as
    // well, though its Send stays silent.
    lastWeapon[size_t(weaponType)] = weaponData;
    Send("RPC_SetWeapon", Targets::Others, weaponType, weaponData);
}

void Online::ChangeFullData(const Bytes& fullData) {
    CharacterControllerInMatch::ChangeFullData(fullData);
    Send("ChangeFullData", Targets::Others, fullData);
}

// Also the last step of RemoteChangeStatus on a copy, where the Send does nothing.
void Online::ChangeStatus(const Bytes& statusData) {
    CharacterControllerInMatch::ChangeStatus(statusData);
    Send("ChangeStatus", Targets::Others, statusData);
}

// ---- attacks ----

void Online::EndAttack() {
    CharacterControllerInMatch::EndAttack();
    Send("EndAttack", Targets::Others);
}

void Online::doShoot(Vec3 position, Quat rotation, std::vector<Vec3> spawnPositions, float randomNumberForCritical,
                     float randomNumberForDodge) {
    // Read before the base call, because the shot itself may change these answers; a shot fired
    // while alive must still reach the others.
    const bool fires = !IsDead() && !MatchContext::IsOver();
    // Copied because the list is moved into the base call and would be empty afterwards. The two
    // random numbers travel too, so the critical and dodge rolls are the same on each client.
    std::vector<Vec3> sent = spawnPositions;
    CharacterControllerInMatch::doShoot(position, rotation, std::move(spawnPositions), randomNumberForCritical,
                                        randomNumberForDodge);
    if (fires) Send("doShoot", Targets::Others, position, rotation, std::move(sent), randomNumberForCritical, randomNumberForDodge);
}

void Online::doSecondWeaponAttack(Vec3 position, Quat rotation, float randomNumberForCritical, float randomNumberForDodge) {
    // Taken before the swing for the same reason as in doShoot.
    const bool swings = !IsDead() && !MatchContext::IsOver();
    CharacterControllerInMatch::doSecondWeaponAttack(position, rotation, randomNumberForCritical, randomNumberForDodge);
    if (swings) Send("doSecondWeaponAttack", Targets::Others, position, rotation, randomNumberForCritical, randomNumberForDodge);
}

// ---- health, death, counts ----

void Online::CheckHealth() {
    // A fighter can exist before its record does, and a MaxHealth of 0 would make the bar divide
    // by zero.
    if (!data) return;
    if (auto* bar = healthBar.Get(); bar && data->MaxHealth > 0) bar->SetFillAmount(data->CurrentHealth / data->MaxHealth);
    // A fighter already dead or a finished match stops here, so one death is not announced again
    // on later checks.
    if (data->CurrentHealth > 0 || IsDead() || MatchContext::IsOver()) return;
    // Every client that sees the fighter fall says so; the first word that reaches a client
    // kills its copy there, the rest find it dead already.
    if (started && photonView) photonView->Rpc("Dead", Targets::Others, lastHitByPlayerID);
    Dead("");
}

void Online::Dead(const std::string& lastHitByPlayer) {
    // Each client runs the death for itself, so the emoji, animation and alert changes it causes
    // must not be sent as well.
    Simulating mark;
    CharacterControllerInMatch::Dead(lastHitByPlayer);
}

void Online::GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation) {
    // Every client applies every hit, so a hit here is what lets the shooter's client claim the kill.
    if (data && !IsDead() && !MatchContext::IsOver() && !status.UsingShield && !playerHitID.empty() &&
        std::isfinite(damage) && damage > 0)
        hitsHere[playerHitID] = GetWorld().GetTime().time;
    Simulating mark;
    CharacterControllerInMatch::GetHit(damage, playerHitID, playGetHitAnimation);
}

void Online::KilledEnemy(const std::string& enemyWereKilledID) {
    MatchContext* match = MatchContext::Current();
    {
        // The mark covers only the base call; its inner block ends it before the kill line is
        // sent.
        Simulating mark;
        CharacterControllerInMatch::KilledEnemy(enemyWereKilledID);
    }
    // The owner wrote the line here; the others hear it once from the owner.
    if (started && SendsCalls() && data && match && match->Mode() == Master::GameMode::Classic)
        if (MatchEventsLogNetwork* feed = MatchEventsLogNetwork::Instance()) feed->SendKill(data->ID, enemyWereKilledID);
}

// Overridden to do nothing: each copy gets its health from replayed hits and heals, and from the
// full record when one arrives.
void Online::SendChangeHealth(float) {
    // Health never travels.
}

void Online::ChangeDeadCount(int count) {
    // Only the owner's count counts: it reaches every client, this one included.
    if (!SendsCalls()) return;
    // Without a room, or before the start, no message would come back, so the count is written
    // directly.
    if (!started || !RoomsClient::Of(GetWorld()).InRoom()) {
        SendChangeDeadCount(count);
        return;
    }
    // The count is not written here. The call also comes back to this client as a local one, and
    // RemoteDeadCount writes it then, along the same path as on the others.
    photonView->Rpc("SendChangeDeadCount", Targets::All, count);
}

// Works like ChangeDeadCount: a copy ignores it, and in a room the value is written only when the
// call returns through RemoteKillCount.
void Online::ChangeKillCount(int count) {
    if (!SendsCalls()) return;
    if (!started || !RoomsClient::Of(GetWorld()).InRoom()) {
        SendChangeKillCount(count);
        return;
    }
    photonView->Rpc("SendChangeKillCount", Targets::All, count);
}

// Despite its name this is the receiving end: it writes the count and refreshes the match table. A
// negative count, or a fighter without stats, changes nothing.
void Online::SendChangeDeadCount(int count) {
    if (!data || !data->Stats || count < 0) return;
    data->Stats->Dead = count;
    if (MatchContext* match = MatchContext::Current()) match->RefreshMatchStats();
}

void Online::SendChangeKillCount(int count) {
    if (!data || !data->Stats || count < 0) return;
    data->Stats->Kills = count;
    if (MatchContext* match = MatchContext::Current()) match->RefreshMatchStats();
}

// ---- actions, items, effects ----

bool Online::SetAction(const std::string& actionName, bool sendToOthers) {
    // An action the base turns down is not sent, so repeating the current action each frame costs
    // no traffic.
    if (!CharacterControllerInMatch::SetAction(actionName, sendToOthers) || !sendToOthers) return false;
    Send("SetAction", Targets::Others, actionName, true);
    return true;
}

void Online::PowerUp() {
    // Only the change from off to on is sent. A power-up refused because one is already running
    // leaves the flag set before and after, and the others hear nothing.
    const bool was = status.UsingPowerUp;
    CharacterControllerInMatch::PowerUp();
    if (!was && status.UsingPowerUp) Send("PowerUp", Targets::Others);
}

void Online::HoldItem(const std::string& itemID) {
    CharacterControllerInMatch::HoldItem(itemID);
    // Checks the result rather than the request: if the base did not end up holding this item,
    // there is nothing for the others to copy.
    if (status.HoldingItem && status.HoldingItemID == itemID) Send("HoldItem", Targets::Others, itemID);
}

void Online::ThrowItem(Vec3 position) {
    // A position with a NaN or infinite part is not sent; the state is read before the base call
    // because throwing may change it.
    const bool throws = !IsDead() && !MatchContext::IsOver() && std::isfinite(position.x) && std::isfinite(position.y) &&
                        std::isfinite(position.z);
    CharacterControllerInMatch::ThrowItem(position);
    if (throws) Send("ThrowItem", Targets::Others, position);
}

void Online::FireRocket(const std::string& targetPlayerID) {
    {
        // Every client locks the target on by itself.
        Simulating mark;
        // The mark keeps LockedTarget on the target from sending its own call while this client
        // replays or fires the rocket.
        CharacterControllerInMatch::FireRocket(targetPlayerID);
    }
    Send("FireRocket", Targets::Others, targetPlayerID);
}

void Online::GetHeal(float percent) {
    // Sampled first so that the message depends on the fighter's state when the heal was given.
    const bool alive = data && !IsDead();
    CharacterControllerInMatch::GetHeal(percent);
    if (alive) Send("GetHeal", Targets::Others, percent);
}

void Online::GetShield(float seconds) {
    const bool alive = data && !IsDead();
    CharacterControllerInMatch::GetShield(seconds);
    // Sends the duration as asked for, so -1 travels as -1 and each client looks up the item's
    // time itself.
    if (alive) Send("GetShield", Targets::Others, seconds);
}

void Online::UseMagnet(float seconds) {
    const bool alive = data && !IsDead();
    CharacterControllerInMatch::UseMagnet(seconds);
    if (alive) Send("UseMagnet", Targets::Others, seconds);
}

void Online::LockedTarget(const std::string& alertName) {
    CharacterControllerInMatch::LockedTarget(alertName);
    // A lock-on that comes from a rocket is already repeated on each client by FireRocket; only
    // one started on its own needs sending.
    if (!Simulated()) Send("LockedTarget", Targets::Others, alertName);
}

void Online::UnlockedTarget(const std::string& alertName) {
    CharacterControllerInMatch::UnlockedTarget(alertName);
    if (!Simulated()) Send("UnlockedTarget", Targets::Others, alertName);
}

void Online::SlowMovement(float percent, float seconds) {
    CharacterControllerInMatch::SlowMovement(percent, seconds);
    if (!Simulated()) Send("SlowMovement", Targets::Others, percent, seconds);
}

void Online::Respawn(Vec3 newPosition) {
    // Hits of the last life prove no kill in this one.
    hitsHere.clear();
    CharacterControllerInMatch::Respawn(newPosition);
    // Before the match has started, or with a position that is not finite, the respawn stays on
    // this client.
    if (MatchContext::IsStarted() && std::isfinite(newPosition.x) && std::isfinite(newPosition.y) &&
        std::isfinite(newPosition.z))
        Send("Respawn", Targets::Others, newPosition);
}

void Online::RPC_AddEmoji(const std::string& emojiName, float timeToDestroy) {
    CharacterControllerInMatch::RPC_AddEmoji(emojiName, timeToDestroy);
    if (!Simulated()) Send("RPC_AddEmoji", Targets::Others, emojiName, timeToDestroy);
}

void Online::RPC_PlayAnimation(const std::string& animationName, int layer, bool crossFade, bool playEvenPlaying,
                               float normalizedTime) {
    // Sent before playing, so any animation that the base call starts in turn would leave after
    // this one and the copies see them in the same order.
    if (!Simulated()) Send("RPC_PlayAnimation", Targets::Others, animationName, layer, crossFade, playEvenPlaying, normalizedTime);
    CharacterControllerInMatch::RPC_PlayAnimation(animationName, layer, crossFade, playEvenPlaying, normalizedTime);
}

// ---- receiving ----

void Online::RemoteSetWeapon(const RemoteCall& call) {
    if (Refused(call)) return;
    auto a = call.Unpack<int, Bytes>();
    auto& log = GetWorld().GetLog();
    if (!a) {
        log.Warning("CharacterControllerInMatchOnline: \"RPC_SetWeapon\" with the wrong arguments; dropped");
        return;
    }
    const auto& [type, bytes] = *a;
    // This client's own call is mounted as it is; the catalogue check is for records from peers.
    if (call.Info().local) {
        RPC_SetWeapon(type, bytes);
        return;
    }
    const std::string sender = std::to_string(call.Info().senderActor);
    std::optional<Bytes> checked;
    if (type == int(WeaponTypes::Gun))
        checked = FromCatalogue<weapons::GunDataController, weapons::GunDataController::GunData>(bytes, log, sender);
    else if (type == int(WeaponTypes::SecondWeapon))
        checked = FromCatalogue<weapons::SecondWeaponDataController, weapons::SecondWeaponDataController::SecondWeaponData>(
            bytes, log, sender);
    else
        log.Warning("CharacterControllerInMatchOnline: no weapon type " + std::to_string(type) + "; dropped");
    // Stays empty for an unknown type or a rejected record, and the copy then keeps the weapon it
    // has.
    if (checked) RPC_SetWeapon(type, *checked);
}

void Online::RemoteSetAction(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::SetAction);
}

void Online::RemoteEndAttack(const RemoteCall& call) {
    // The qualified call runs the base directly, without passing through the sending override.
    if (!Refused(call)) CharacterControllerInMatch::EndAttack();
}

void Online::RemoteDoShoot(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::doShoot);
}

void Online::RemoteDoSecondWeaponAttack(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::doSecondWeaponAttack);
}

void Online::RemoteDead(const RemoteCall& call) {
    auto a = call.Unpack<std::string>();
    if (!a) return;
    // The killer's name comes from the sender, so it is used below as a claim to be checked: the
    // sender must run that fighter, and hitsHere must hold a recent hit by it.
    const std::string& killer = std::get<0>(*a);
    const auto& info = call.Info();
    const auto* room = RoomsClient::Of(GetWorld()).CurrentRoom();
    // The fighter's owner, the master, or the client that runs the killer it names when that
    // killer really hit the fighter here lately: a third client can neither kill a fighter nor
    // hand its kill to someone else.
    const bool trusted = info.local || info.senderOwnsView || (room && room->masterActor == info.senderActor) ||
                         (!killer.empty() && OwnerOfFighter(killer) == info.senderActor && HitHereRecently(killer));
    if (!trusted) {
        GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: \"Dead\" from actor " +
                                    std::to_string(info.senderActor) + ", who runs neither " +
                                    (data ? data->ID : std::string("the fighter")) +
                                    " nor a killer that hit it here; refused");
        return;
    }
    // Goes through the override so that the Simulating mark is set while the copy dies.
    Dead(killer);
}

void Online::RemotePowerUp(const RemoteCall& call) {
    if (!Refused(call)) CharacterControllerInMatch::PowerUp();
}

void Online::RemoteHoldItem(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::HoldItem);
}

void Online::RemoteThrowItem(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::ThrowItem);
}

void Online::RemoteFireRocket(const RemoteCall& call) {
    if (Refused(call)) return;
    // Calls the override, not the base, because the copy needs the Simulating mark that FireRocket
    // sets around the lock-on.
    if (auto a = call.Unpack<std::string>()) FireRocket(std::get<0>(*a));
}

void Online::RemoteGetHeal(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::GetHeal);
}

namespace {

// How long a peer may make an item's effect last on its copy: no longer than the item
// catalogue's time for it (-1 asks for that time).
float PeerEffectSeconds(const char* itemID, float seconds) {
    auto item = economy::ItemDataController::Instance()->GetItemDataByID(itemID);
    // With no such item, or no parameters for it, there is no limit to apply and the time passes
    // as sent.
    if (!item || !item->Parameters || item->Parameters->empty()) return seconds;
    const float longest = (*item->Parameters)[0];
    // If the catalogue says 10 seconds, 25 and NaN become 10, while 4 stays 4 and -1 passes
    // unchanged to ask for the default.
    if (!std::isfinite(seconds) || seconds > longest) return longest;
    return seconds;
}

}  // namespace

void Online::RemoteGetShield(const RemoteCall& call) {
    if (Refused(call)) return;
    if (auto a = call.Unpack<float>()) GetShield(PeerEffectSeconds("Item_Shield", std::get<0>(*a)));
}

void Online::RemoteUseMagnet(const RemoteCall& call) {
    if (Refused(call)) return;
    if (auto a = call.Unpack<float>()) UseMagnet(PeerEffectSeconds("Item_Magnet", std::get<0>(*a)));
}

void Online::RemoteSlowMovement(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::SlowMovement);
}

void Online::RemoteRespawn(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::Respawn);
}

void Online::RemoteAddEmoji(const RemoteCall& call) {
    if (!Refused(call)) call.Apply(this, &CharacterControllerInMatch::RPC_AddEmoji);
}

void Online::RemoteChangeFullData(const RemoteCall& call) {
    if (Refused(call)) return;
    std::optional<FullData> full = PeerRecord<FullData>(call, GetWorld().GetLog(), "full data");
    if (!full) return;
    // The identity and team are the creation's: a record for someone else changes nothing.
    if (data && !data->ID.empty() && full->Data.ID != data->ID) {
        GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: full data for " + full->Data.ID + " sent to " +
                                    data->ID + "; dropped");
        return;
    }
    if (data) full->Data.Team = data->Team;
    // The first record tells a newcomer the counts so far; after it they move by one at most, as
    // the count calls do.
    if (fullDataReceived && data && data->Stats) {
        // A record without stats would wipe the counts, so it is given a copy of the ones held
        // here and both fields then compare equal.
        if (!full->Data.Stats) full->Data.Stats = std::make_shared<StatsDataController::StatsInMatch>(*data->Stats);
        for (auto field : {&StatsDataController::StatsInMatch::Kills, &StatsDataController::StatsInMatch::Dead}) {
            const int now = (*data->Stats).*field;
            int& next = (*full->Data.Stats).*field;
            // With 4 kills held here, 4 or 5 is taken and 9 or 3 goes back to 4. The INT_MAX test
            // keeps now + 1 from overflowing.
            if (next != now && !(now < INT_MAX && next == now + 1)) next = now;
        }
    } else if (full->Data.Stats) {
        // Nobody can have more than every fighter of the match once a second for the whole match.
        const auto& table = MatchDataController::Instance()->baseData;
        // Multiplied in 64 bits so that large table values cannot overflow. For example, 180
        // seconds and 10 players give a cap of 1800: 1800 is kept, while 1801 or -1 becomes 0.
        const int64_t cap = int64_t(std::max(table.MaxTime, 0)) * std::max(table.MaxPlayers, 1);
        for (auto field : {&StatsDataController::StatsInMatch::Kills, &StatsDataController::StatsInMatch::Dead}) {
            int& next = (*full->Data.Stats).*field;
            if (next >= 0 && next <= cap) continue;
            GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: a first full record's count " +
                                        std::to_string(next) + " from actor " +
                                        std::to_string(call.Info().senderActor) + " is out of 0.." +
                                        std::to_string(cap) + "; taken as 0");
            next = 0;
        }
    }
    // Set only after the checks above, so a record that was dropped does not use up the first
    // one's wider limit.
    fullDataReceived = true;
    // A record the owner sent before this copy died here does not bring it back: only the
    // owner's "Respawn" does.
    if (IsDead()) {
        // The fresh Status clears the flags, as at a death here, so the late record cannot leave
        // the fallen copy shooting or holding an item.
        full->Action = Actions::Dead;
        full->FighterStatus = Status{};
    }
    // Comes after the dead case so that the effect flags are the copy's own in both cases.
    KeepOwnEffects(full->FighterStatus);
    ChangeFullData(EncodePayload(*full));
}

void Online::RemoteChangeStatus(const RemoteCall& call) {
    if (Refused(call)) return;
    std::optional<Status> next = PeerRecord<Status>(call, GetWorld().GetLog(), "status");
    if (!next) return;
    // The merge must precede ChangeStatus, which takes the encoded record whole.
    KeepOwnEffects(*next);
    ChangeStatus(EncodePayload(*next));
}

void Online::KeepOwnEffects(Status& incoming) const {
    // Shield, magnet, power-up and slow run here on the replayed calls, each with its own timer
    // (a peer's time capped): a status from the owner neither ends one early nor makes one endless.
    incoming.UsingShield = status.UsingShield;
    incoming.UsingMagnet = status.UsingMagnet;
    incoming.UsingPowerUp = status.UsingPowerUp;
    incoming.IsSlowingMovement = status.IsSlowingMovement;
}

// With 3 held, a peer may send 3 or 4; 2 or 5 is logged and refused.
bool Online::CountStep(const RemoteCall& call, int now, int next) const {
    // The owner's own call runs here as sent; from a peer a count moves by one at a time.
    if (call.Info().local || next == now || (now < INT_MAX && next == now + 1)) return true;
    GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: \"" + call.Name() + "\" " + std::to_string(next) +
                                " from actor " + std::to_string(call.Info().senderActor) + " after " + std::to_string(now) +
                                "; refused");
    return false;
}

void Online::RemoteDeadCount(const RemoteCall& call) {
    if (Refused(call)) return;
    auto a = call.Unpack<int>();
    // The stats are checked before CountStep reads them; a refused step leaves the count as it
    // was.
    if (a && data && data->Stats && CountStep(call, data->Stats->Dead, std::get<0>(*a))) SendChangeDeadCount(std::get<0>(*a));
}

void Online::RemoteKillCount(const RemoteCall& call) {
    if (Refused(call)) return;
    auto a = call.Unpack<int>();
    if (a && data && data->Stats && CountStep(call, data->Stats->Kills, std::get<0>(*a))) SendChangeKillCount(std::get<0>(*a));
}

void Online::RemotePlayAnimation(const RemoteCall& call) {
    if (Refused(call)) return;
    auto a = call.Unpack<std::string, int, bool, bool, float>();
    if (!a) return;
    const std::string& name = std::get<0>(*a);
    // A peer names states of this fighter's animator only.
    if (name != kNoAnimation && !listAnimationClipInfo.count(name)) {
        GetWorld().GetLog().Warning("CharacterControllerInMatchOnline: no animation state \"" + name + "\"; dropped");
        return;
    }
    CharacterControllerInMatch::RPC_PlayAnimation(name, std::get<1>(*a), std::get<2>(*a), std::get<3>(*a), std::get<4>(*a));
}

// Calls the override: on the owner's client it still sends the lock-on to the others, while on a
// copy it only shows it.
void Online::LockedTargetByName(const std::string& alertName) {
    if (!RefusedRemote()) LockedTarget(alertName);
}

void Online::UnlockedTargetByName(const std::string& alertName) {
    if (!RefusedRemote()) UnlockedTarget(alertName);
}

// This and the four handlers below add just the sender check; the operation can still be started
// by this client at any time.
void Online::GuardedFootStep() {
    if (!RefusedRemote()) FootStep();
}
void Online::GuardedDoneAnimation() {
    if (!RefusedRemote()) DoneAnimation();
}
void Online::GuardedToNormalMoveSpeed() {
    if (!RefusedRemote()) ToNormalMoveSpeed();
}
void Online::GuardedUnUseMagnet() {
    if (!RefusedRemote()) UnUseMagnet();
}
void Online::GuardedEnableCollider() {
    if (!RefusedRemote()) EnableColliderSecondWeapon();
}

}  // namespace game
