#pragma once
// The controller of a battle-map scene. Its statics carry the match settings from the menu to
// the map: which map (also its scene name), which sub-mode, and how bots are made; the battle
// dialog, the room layer and matchmaking write them before the map loads.
//
// In the scene it is the battle match's MatchContext: the spawn points found on the map's
// walkable graph, the fighters, the gameplay-element layer of the screen, and the own fighter,
// which stands on a spawn point once the search is done. The clock, bots, teams, countdown and
// match over join it later.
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

    static constexpr const char* kOwnFighterOffline = "CharacterInMatchOffline";
    static constexpr const char* kBotOffline = "CharacterAIInMatchOffline";
    static constexpr int kSpawnSearchCost = 130000;
    static constexpr int kSpawnNodeStep = 60;

    struct Statics {
        std::string currentMapID = "Map_City";
        GameMode currentGameMode = GameMode::FreeKilling;
        bool useAI = false;
        bool isCreateAIFromStartMatch = false;
    };
    static Statics& S() { return StaticsOf<MatchController>(); }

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

    std::vector<engine::Vec3> listSpawnPoint;
    std::vector<engine::Ref<CharacterControllerInMatch>> ListPlayer;
    engine::Ref<CharacterControllerInMatch> characterController;
    engine::Vec3 overHeadPosition{0, 0, 0};
    engine::Ref<engine::RectTransform> uiGameplayRoot;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Rebuilds ListPlayer from every fighter in the scene, most kills first (stable).
    void GetListPlayer();
    // Creates the own fighter at a random spawn point (offline rooms and no room at all).
    void CreatePlayer();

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

private:
    void SpawnPointsFound(std::vector<engine::Vec3> reachable);
    engine::Vec3 RandomSpawnPoint();
};

}  // namespace game
