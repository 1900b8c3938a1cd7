#pragma once
// The match a fighter, bullet, item or pickup is in, whatever the mode: the battle match, the
// training map or a zombie level. Each mode's scene controller implements it and registers
// itself while it lives, so the shared match pieces never ask which controller runs the scene.
// The match status lives here too: a zombie scene has no battle controller to keep it.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/foundation/Master.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace engine {
class GameObject;
}

namespace game {

class CharacterControllerInMatch;

class MatchContext {
public:
    enum class Status { Ready = 0, Started = 1, Over = 2 };
    VEX_ENUM_RANGE(Status, Ready, Over)

    struct Statics {
        // Ready at a match's creation, Started from the end of its countdown, Over from its end.
        Status status = Status::Ready;
        MatchContext* current = nullptr;  // the live scene controller, or none
    };
    static Statics& S() { return StaticsOf<MatchContext>(); }

    // The match of the current scene; none outside a match.
    static MatchContext* Current() { return S().current; }
    static Status GetStatus() { return S().status; }
    static void SetStatus(Status s) { S().status = s; }
    static bool IsStarted() { return S().status == Status::Started; }
    static bool IsOver() { return S().status == Status::Over; }

    virtual ~MatchContext();

    virtual Master::GameMode Mode() const = 0;
    bool IsZombie() const { return Mode() == Master::GameMode::Zombie; }
    bool IsTraining() const { return Mode() == Master::GameMode::Training; }

    // A zombie level's name and the number of fighters chosen for it (the in-match settings
    // show them); other modes have none.
    virtual std::string LevelName() const { return {}; }
    virtual int LevelPlayers() const { return 0; }

    // Where fighters appear and respawn; may be empty until the search has run.
    virtual const std::vector<engine::Vec3>& SpawnPoints() const = 0;
    // Every fighter of the match, in the match's order.
    virtual std::vector<CharacterControllerInMatch*> Players() = 0;
    // Rebuilds the player list (a fighter joined, left or changed its kills).
    virtual void RefreshPlayers() {}
    // The fighter with that record ID, or none.
    CharacterControllerInMatch* PlayerById(const std::string& id);
    // The own player's fighter, or none before it exists.
    virtual CharacterControllerInMatch* OwnFighter() = 0;
    // Seconds a dead fighter waits; below 0: fighters do not respawn.
    virtual float RespawnTime() const = 0;
    // Where the rocket flies in from.
    virtual engine::Vec3 OverHeadPosition() const = 0;

    // The HUD's gameplay-element layer: a copy of `templateName` placed there to follow `target`
    // (the fighters' head elements); none when the mode shows none.
    virtual engine::GameObject* AddUIGameplayElement(const std::string& templateName, engine::GameObject& target) = 0;
    // The size of the screen root the elements are placed on.
    virtual engine::Vec2 GameplayUiSize() const = 0;
    // A short text alert on the match screen.
    virtual void ShowTextAlert(const std::string& text) = 0;
    // The own fighter has started: the screen builds its player list, minimap and statistics.
    virtual void OwnFighterStarted(CharacterControllerInMatch& fighter) = 0;
    // The match screen's reactions to kills and deaths; a mode without them shows nothing.
    virtual void ShowKilledEnemyAlert(const std::string& /*enemyName*/, float /*exp*/, int /*gold*/) {}
    virtual void ShowWereKilledByEnemyAlert(const std::string& /*enemyName*/) {}
    virtual void ShowRespawning(bool /*isShow*/) {}
    // The player rows and kill tallies after a count changed.
    virtual void RefreshMatchStats() {}
    // The minimap's centre and marker colours after a fighter's record was replaced.
    virtual void RefreshMiniMap() {}
    // The own fighter's energy rose, or its power-up ended: the power-up button redraws.
    virtual void EnergyIncreased() {}
    virtual void PowerUpEnded() {}
    // The killer's owner reports a kill to the match's event feed; a mode without one ignores it.
    virtual void AddKillEvent(const std::string& /*killerID*/, const std::string& /*victimID*/) {}
    // The own fighter took a pickup (the training script waits for it).
    virtual void OwnFighterPickedItem(const std::string& /*itemID*/) {}
    // The weapon selection panel closed after a choice; the training map's script moves on.
    virtual void DoneWeaponSelection() {}
    // The own fighter picked up a match item: the item bar shows it.
    virtual void ItemPickedUp(const std::string& /*itemID*/) {}

protected:
    // Called by the implementing controller while its scene lives.
    void Register();
    void Unregister();
};

}  // namespace game
