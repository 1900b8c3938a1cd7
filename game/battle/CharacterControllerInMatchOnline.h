#pragma once
// The fighter of an online room: the own player's and the online bots'. Each is a networked
// object; the client that owns it (the own player's client, or the master that made a bot) acts
// and then repeats the action to the other clients by remote call, whose copies replay it.
// Hits and health never travel: every client simulates every shot with the shooter's rolls.
//
// A copy accepts a fighter's calls only from the client that owns the fighter's view; "Dead"
// also from the master, and from the owner of the killer it names when that killer's shots hit
// the fighter here within the last seconds. Counts from a peer move by one at a time; a weapon
// record mounts only a weapon of the catalogue, with the catalogue's damage for its level. The
// record's ID and team are those of its creation and never change.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/battle/CharacterControllerInMatch.h"
#include "game/foundation/Singleton.h"
#include "platform/rooms/RemoteCall.h"
#include "platform/rooms/Types.h"
#include "platform/rooms/Value.h"

namespace game {

class CharacterControllerInMatchOnline : public CharacterControllerInMatch {
    VEX_COMPONENT(CharacterControllerInMatchOnline, CharacterControllerInMatch)

public:
    using RemoteCall = platform::rooms::RemoteCall;

    struct Statics {
        // Inside work every client simulates by itself (a death, a kill, a hit, a rocket): the
        // effects, emojis and animations it starts on any fighter are not sent again.
        int simulating = 0;
    };
    static Statics& S() { return StaticsOf<CharacterControllerInMatchOnline>(); }
    // Marks, for its life, work that every client runs by itself (a hit's slow, a death).
    struct Simulating {
        Simulating() { ++S().simulating; }
        ~Simulating() { --S().simulating; }
        Simulating(const Simulating&) = delete;
        Simulating& operator=(const Simulating&) = delete;
    };

    // How long a hit applied here lets its shooter's client claim the kill.
    static constexpr float kHitProofSeconds = 5;

    static void RegisterOps(engine::OpRegistrar<CharacterControllerInMatchOnline>& ops);

    // A shot or blast of `shooterID` hit this fighter here within the last kHitProofSeconds.
    bool HitHereRecently(const std::string& shooterID) const;

    // This client sends the fighter's calls: the own player's fighter, or a bot whose view this
    // client made (a master that takes the role later does not take the bots' calls).
    bool SendsCalls() const;

    void OnStart() override;
    void SetWeapon(WeaponTypes weaponType) override;
    void RPC_SetWeapon(int weaponType, const Bytes& weaponData) override;
    void EndAttack() override;
    void doShoot(engine::Vec3 position, engine::Quat rotation, std::vector<engine::Vec3> spawnPositions,
                 float randomNumberForCritical, float randomNumberForDodge) override;
    void doSecondWeaponAttack(engine::Vec3 position, engine::Quat rotation, float randomNumberForCritical,
                              float randomNumberForDodge) override;
    void CheckHealth() override;
    void PowerUp() override;
    bool SetAction(const std::string& actionName, bool sendToOthers) override;
    void Dead(const std::string& lastHitByPlayer) override;
    void KilledEnemy(const std::string& enemyWereKilledID) override;
    void HoldItem(const std::string& itemID) override;
    void ThrowItem(engine::Vec3 position) override;
    using CharacterControllerInMatch::FireRocket;
    void FireRocket(const std::string& targetPlayerID) override;
    void GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation) override;
    void GetHeal(float percent) override;
    void GetShield(float seconds) override;
    void UseMagnet(float seconds) override;
    void LockedTarget(const std::string& alertName) override;
    void UnlockedTarget(const std::string& alertName) override;
    void SlowMovement(float percent, float seconds) override;
    void Respawn(engine::Vec3 newPosition) override;
    void RPC_AddEmoji(const std::string& emojiName, float timeToDestroy) override;
    void ChangeFullData(const Bytes& fullData) override;
    void ChangeStatus(const Bytes& statusData) override;
    void SendChangeHealth(float health) override;
    void ChangeDeadCount(int count) override;
    void ChangeKillCount(int count) override;
    void RPC_PlayAnimation(const std::string& animationName, int layer, bool crossFade, bool playEvenPlaying,
                           float normalizedTime) override;

    // The receivers of the owner's counts (sent to every client, the owner included).
    void SendChangeDeadCount(int count);
    void SendChangeKillCount(int count);
    // What a client that has just joined needs of a fighter owned here: its weapon, then its
    // full data.
    void SendStateToNewcomer();

private:
    template <class... A>
    void Send(const char* name, platform::rooms::Targets targets, A&&... args);
    // A remote call for this fighter from a client that does not own it (logged); local runs pass.
    bool Refused(const RemoteCall& call) const;
    // The same for a plain named operation reached by a remote call.
    bool RefusedRemote() const;
    // A peer's count call for a count now at `now`: the same, or one more (logged otherwise).
    bool CountStep(const RemoteCall& call, int now, int next) const;
    // A status from the owner, with this copy's own effect flags.
    void KeepOwnEffects(Status& incoming) const;
    // The actor that owns the fighter with this record ID here, or 0.
    static int OwnerOfFighter(const std::string& id);

    void RemoteSetWeapon(const RemoteCall& call);
    void RemoteSetAction(const RemoteCall& call);
    void RemoteEndAttack(const RemoteCall& call);
    void RemoteDoShoot(const RemoteCall& call);
    void RemoteDoSecondWeaponAttack(const RemoteCall& call);
    void RemoteDead(const RemoteCall& call);
    void RemotePowerUp(const RemoteCall& call);
    void RemoteHoldItem(const RemoteCall& call);
    void RemoteThrowItem(const RemoteCall& call);
    void RemoteFireRocket(const RemoteCall& call);
    void RemoteGetHeal(const RemoteCall& call);
    void RemoteGetShield(const RemoteCall& call);
    void RemoteUseMagnet(const RemoteCall& call);
    void RemoteSlowMovement(const RemoteCall& call);
    void RemoteRespawn(const RemoteCall& call);
    void RemoteAddEmoji(const RemoteCall& call);
    void RemoteChangeFullData(const RemoteCall& call);
    void RemoteChangeStatus(const RemoteCall& call);
    void RemoteDeadCount(const RemoteCall& call);
    void RemoteKillCount(const RemoteCall& call);
    void RemotePlayAnimation(const RemoteCall& call);
    // Also the rocket's message by name, so both go through the owner check.
    void LockedTargetByName(const std::string& alertName);
    void UnlockedTargetByName(const std::string& alertName);
    // The base's operations by name, which a peer must not run on this fighter either.
    void GuardedFootStep();
    void GuardedDoneAnimation();
    void GuardedToNormalMoveSpeed();
    void GuardedUnUseMagnet();
    void GuardedEnableCollider();

    // Calls are queued only once the view's creation has gone out (after Awake).
    bool started = false;
    // The last weapon record mounted, by weapon type, for a newcomer.
    std::array<Bytes, 2> lastWeapon;
    // The hits applied here: shooter ID -> the match time of its last hit.
    std::map<std::string, double> hitsHere;
    // The owner's full record has arrived once: later ones move the counts by one at most.
    bool fullDataReceived = false;
};

}  // namespace game
