#pragma once
// The controller of a battle-map scene. Its statics carry the match settings from the menu to
// the map: which map (also its scene name), which sub-mode, and how bots are made; the battle
// dialog, the room layer and matchmaking write them before the map loads.
//
// In the scene it runs the battle match and is its MatchContext: it charges the match's energy,
// finds spawn points on the map's walkable graph, makes the opening bots, gives the player a
// team, counts down and puts the own fighter on the map; it then runs the match clock, the bots
// that join and the item drops, and ends the match when the clock runs out. It keeps the fighters
// in kill order and answers teams, kill tallies and places.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace engine {
class GameObject;
class RectTransform;
class Scene;
struct MapDefinition;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class MatchController : public engine::Component, public MatchContext {
    VEX_COMPONENT(MatchController, engine::Component)

public:
    // The value names are the texts of the room property "GameMode" and the mode list's IDs.
    enum class GameMode { Random = 0, FreeKilling = 1, TeamDeathmatch = 2 };
    VEX_ENUM_RANGE(GameMode, Random, TeamDeathmatch)
    // The match status is shared with the training map and the zombie mode (MatchContext).
    using Status = MatchContext::Status;
    enum class PlayerRole { Me = 0, Teammate = 1, Enemy = 2 };
    VEX_ENUM_RANGE(PlayerRole, Me, Enemy)

    static constexpr const char* kOwnFighterOffline = "CharacterInMatchOffline";
    static constexpr const char* kBotOffline = "CharacterAIInMatchOffline";
    static constexpr int kViewId = 123;
    static constexpr float kTeamChoiceDelay = 2.5f;
    static constexpr int kCountDownFrom = 3;
    // Free-for-all teams of online players start here, clear of the bots' draws.
    static constexpr int kActorTeamBase = 100000;
    static constexpr float kCountDownVolume = 4;
    static constexpr float kGoVolume = 2;
    static constexpr float kMatchOverAlertSeconds = 1.7f;
    static constexpr float kDefaultAimScatter = 3.5f;
    // The bot joiner looks again after a whole number of seconds from 20 to 59.
    static constexpr int kJoinerWaitMin = 20;
    static constexpr int kJoinerWaitEnd = 60;
    static constexpr const char* kMusic = "bg_battle_gameplay";
    static constexpr int kSpawnSearchCost = 130000;
    static constexpr int kSpawnNodeStep = 60;

    struct Statics {
        std::string currentMapID = "Map_City";
        GameMode currentGameMode = GameMode::FreeKilling;
        bool useAI = false;
        bool isCreateAIFromStartMatch = false;
    };
    static Statics& S() { return StaticsOf<MatchController>(); }

    // The colour a player's name is written in on the player rows.
    static engine::Color PlayerRoleColors(PlayerRole role) {
        switch (role) {
            case PlayerRole::Me: return {1.0f, 0.92156863f, 0.015686275f, 1.0f};
            case PlayerRole::Teammate: return {0.0f, 1.0f, 0.0f, 1.0f};
            default: return {1.0f, 0.0f, 0.0f, 1.0f};
        }
    }

    static const char* GameModeName(GameMode mode) {
        switch (mode) {
            case GameMode::FreeKilling: return "FreeKilling";
            case GameMode::TeamDeathmatch: return "TeamDeathmatch";
            default: return "Random";
        }
    }
    // Exact names only: a text from another client or from title data that names no mode is none.
    static std::optional<GameMode> ParseGameMode(std::string_view name) {
        if (name == "Random") return GameMode::Random;
        if (name == "FreeKilling") return GameMode::FreeKilling;
        if (name == "TeamDeathmatch") return GameMode::TeamDeathmatch;
        return std::nullopt;
    }
    static const char* StatusName(Status s) {
        switch (s) {
            case Status::Started: return "Started";
            case Status::Over: return "Over";
            default: return "Ready";
        }
    }

    // The scene's controller; none outside a battle map.
    static MatchController* Instance();
    // What a battle map needs besides its ground and walls: the controller, the stick
    // controller, the gameplay layer of the screen and the camera rig that follows the fighter.
    static void SetUpScene(engine::World& world, engine::Scene& scene, const engine::MapDefinition& map);
    // The spawn points the search keeps from the reachable nodes it returned, in their order:
    // the last, then every 60th before it.
    static std::vector<engine::Vec3> PickSpawnPoints(const std::vector<engine::Vec3>& reachable);

    static void RegisterOps(engine::OpRegistrar<MatchController>& ops);

    std::vector<engine::Vec3> listSpawnPoint;
    // The match clock in whole seconds.
    int remainingTimeOfThisMatch = 0;
    std::vector<engine::Ref<CharacterControllerInMatch>> ListPlayer;
    engine::Ref<CharacterControllerInMatch> characterController;
    std::function<void()> onGetSpawnPointCompleted;
    engine::Vec3 overHeadPosition{0, 0, 0};
    // The two kill tallies of the screen, the player's side on the left.
    int totalKillsLeft = 0;
    int totalKillsRight = 0;
    // A map opened without the login scene goes back to it.
    bool isAutoNavigateToLogin = false;
    // The ready countdown as the screen shows it: "3", "2", "1", "GO!!!", then empty.
    std::string readyCountdown;
    engine::Ref<engine::RectTransform> uiGameplayRoot;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- the fighters: teams, kills and places ----
    // Rebuilds ListPlayer from every fighter in the scene, most kills first (stable).
    void GetListPlayer();
    // The first fighter of ListPlayer with that record ID (not refreshed first), or none.
    CharacterControllerInMatch* GetPlayerById(const std::string& characterID);
    // The members of one team, most kills first.
    std::vector<CharacterControllerInMatch*> GetListPlayerByTeam(int team);
    // The team of a fighter about to be made. Free-for-all: a number no listed fighter has.
    // `ownFighter`: the draw is the player's own. In a free-for-all the player's team is drawn
    // among those that show in the first of the match view's fighter colours, every other
    // fighter's among the rest, so the player keeps one colour and no enemy wears it.
    int GetTeam(bool ownFighter = false);
    static constexpr int kFighterColours = 8;
    // The team of the player's own fighter: online in free-for-all one per player, else GetTeam(true).
    int OwnTeam();
    // Recomputes totalKillsLeft and totalKillsRight.
    void GetKills();
    // A player's place from 1; 0 when it has no kill or is not in the list. With
    // `onlyInRankCondition`: 1 for the first, 2 for the second of a match of 6 or more, else 0.
    int GetPlayerRank(const std::string& playerID, bool onlyInRankCondition);

    // ---- set-up ----
    // Once the spawn points exist: the opening bots and the bot joiner (the master with bots
    // on), then 2.5 s later the team, the countdown and the own fighter.
    void CreatePlayer();
    // One bot at a random spawn point; `isOnline` for one that joins during play.
    CharacterControllerInMatch* CreateAIPlayer(bool isOnline);
    // The aim scatter of bots for the player's level: the last matching rating row, else 3.5.
    static float AimScatterForLevel(int level);

    // ---- the clock, the bot joiner, item drops, match over ----
    // The clock tick, by name every second: only a client that is not in an online room, or
    // its master, counts.
    void SetRemainingTime();
    void GetRemainingTime(int time);
    void SendCurrentRemainingTime(int newNemainingTime);
    void CheckAndCreateAI();
    void StartSpawnItem(int seconds);
    void SpawnItem(const std::string& itemID, engine::Vec3 position);
    // Ends the match on this client; a second call (or one after the end) does nothing.
    void MatchOver();
    void PlayerJoinedMatch(const std::string& playerID);
    // Whole seconds from `ItemSpawnTime`.
    int NextItemDelay();

    // MatchContext
    Master::GameMode Mode() const override { return Master::GameMode::Classic; }
    const std::vector<engine::Vec3>& SpawnPoints() const override { return listSpawnPoint; }
    std::vector<CharacterControllerInMatch*> Players() override;
    void RefreshPlayers() override { GetListPlayer(); }
    CharacterControllerInMatch* OwnFighter() override { return characterController.Get(); }
    float RespawnTime() const override;
    engine::Vec3 OverHeadPosition() const override { return overHeadPosition; }
    engine::GameObject* AddUIGameplayElement(const std::string& templateName, engine::GameObject& target) override;
    engine::Vec2 GameplayUiSize() const override;
    void ShowTextAlert(const std::string& text) override;
    void OwnFighterStarted(CharacterControllerInMatch& fighter) override;
    void ShowRespawning(bool isShow) override;
    void ShowKilledEnemyAlert(const std::string& enemyName, float exp, int gold) override;
    void ShowWereKilledByEnemyAlert(const std::string& enemyName) override;
    void RefreshMatchStats() override;
    void RefreshMiniMap() override;
    void EnergyIncreased() override;
    void PowerUpEnded() override;
    void ItemPickedUp(const std::string& itemID) override;
    void AddKillEvent(const std::string& killerID, const std::string& victimID) override;

private:
    void SpawnPointsFound(std::vector<engine::Vec3> reachable);
    engine::Vec3 RandomSpawnPoint();
    // Charges the match's energy, never below nothing.
    void ChargeEnergy();
    void ChooseTeamAndCountDown();
    void CountDown(int step);
    void CreateOwnFighter();
    // The online room's master sends; offline and without a room nothing goes out.
    bool SendsToOthers() const;
    bool TicksClock() const;
    void ReportMatchEnd(int kills);
    // The screen's rows rebuilt after a fighter came or went.
    void RefreshHudPlayers();

    bool setUpDone = false;
    bool matchOverRun = false;
};

}  // namespace game
