#pragma once
// The wave director of a zombie level. Its statics carry the player's choice (level,
// difficulty, number of fighters) from the selection dialog into the level scene. In the
// scene it takes the energy, finds the spawn points, creates the player's fighter and the bot
// team-mates, sizes the spawn groups to the team, counts in the start, then runs the level
// clock, the waves, the item drops and the end of the level with its reports.
//
// Timers by name: "TimeInterval" (the clock), "CheckNextWave", "StartInitZombie", "MatchOver",
// "SpawnItem".
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/zombie/ZombieMatchDataController.h"

namespace engine {
class GameObject;
class Scene;
class World;
struct MapDefinition;
}  // namespace engine

namespace game::zombie {

class ZombieMatchController : public engine::Component, public MatchContext {
    VEX_COMPONENT(ZombieMatchController, engine::Component)

public:
    using DifficultMode = ZombieMatchDataController::DifficultMode;
    using LevelData = ZombieMatchDataController::LevelData;
    using DetailData = ZombieMatchDataController::DetailData;

    static constexpr const char* kOwnFighter = "CharacterInZombieMatch";
    static constexpr const char* kBot = "CharacterAIInZombieMatch";
    static constexpr const char* kZombieBundle = "Zombie";
    static constexpr const char* kMusic = "bg_gameplay_2";
    static constexpr int kSpawnSearchCost = 130000;
    static constexpr int kSpawnNodeStep = 60;
    static constexpr float kWaveLeadIn = 3;
    static constexpr float kFirstCheckDelay = 5;
    static constexpr float kCheckPeriod = 3;
    static constexpr float kNextWaveDelay = 1;
    static constexpr float kVictoryDelay = 3;

    struct Statics {
        std::string levelID = "Zombie_Level_Desert";
        DifficultMode difficultMode = DifficultMode::Easy;
        int maxPlayer = 1;
    };
    static Statics& S() { return StaticsOf<ZombieMatchController>(); }

    // The level scene's controller; none outside a zombie level.
    static ZombieMatchController* Instance();
    // What a zombie level scene needs besides its ground: the director and the camera rig.
    static void SetUpScene(engine::World& world, engine::Scene& scene, const engine::MapDefinition& map);
    // The fighter templates of a zombie level (the battle's offline fighters until the zombie
    // mode's own arrive).
    static void RegisterTemplates(engine::Resources& resources);

    static void RegisterOps(engine::OpRegistrar<ZombieMatchController>& ops);

    std::vector<engine::Vec3> listSpawnPoint;
    LevelData levelData;  // the director's own copy, its group sizes fitted to the team
    std::vector<engine::Ref<engine::GameObject>> listZombieAlive;
    std::vector<engine::Ref<CharacterControllerInMatch>> listPlayer;
    engine::Ref<CharacterControllerInMatch> characterController;
    int currentWaveIndex = 0;
    int currentTime = 300;
    bool isCheckNextWave = false;
    bool isVictory = false;
    bool isClearedAllZombies = false;
    engine::Vec3 overHeadPosition{0, 0, 0};
    // "rank_1_icon" and "rank_2_icon", for the fighter panels of the match screen.
    std::vector<const engine::Sprite*> rankSprites;
    // Spawn groups of each wave still waiting for their time.
    std::vector<int> pendingGroups;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The played difficulty of the director's copy; none before the first frame.
    const DetailData* Detail() const;
    int NumberOfWaves() const;

    CharacterControllerInMatch* GetPlayerByID(const std::string& playerID);
    // Orders listPlayer by match score, highest first; equal scores keep their order.
    void SortPlayerRank();
    // 1-based place of the fighter by score; 0 when no fighter has that ID. Does not reorder
    // listPlayer, so callers walking it keep their place.
    int GetPlayerRank(const std::string& playerID) const;
    // A zombie of `zombieID` at `position` given `level`, counted alive; none once the level is
    // over or when the kind has no template.
    engine::GameObject* InitZombie(const std::string& zombieID, int level, const engine::Vec3& position);
    // Zombies alive right now (a destroyed or deactivated one no longer counts).
    int ZombiesAlive();

    // Timers.
    void TimeInterval();
    void CheckNextWave();
    void StartInitZombie();
    void MatchOver();
    void SpawnItem();

    // MatchContext
    Master::GameMode Mode() const override { return Master::GameMode::Zombie; }
    std::string LevelName() const override { return levelData.LevelName; }
    int LevelPlayers() const override { return S().maxPlayer; }
    const std::vector<engine::Vec3>& SpawnPoints() const override { return listSpawnPoint; }
    std::vector<CharacterControllerInMatch*> Players() override;
    CharacterControllerInMatch* OwnFighter() override { return characterController.Get(); }
    float RespawnTime() const override;
    engine::Vec3 OverHeadPosition() const override { return overHeadPosition; }
    engine::GameObject* AddUIGameplayElement(const std::string& templateName, engine::GameObject& target) override;
    engine::Vec2 GameplayUiSize() const override;
    void ShowTextAlert(const std::string& text) override;
    void OwnFighterStarted(CharacterControllerInMatch& fighter) override;
    void ShowRespawning(bool isShow) override;
    void ItemPickedUp(const std::string& itemID) override;
    void EnergyIncreased() override;
    void PowerUpEnded() override;

    // Opens what follows the end alert: the bonus cards after a win, the match-over screen
    // after a defeat (both filled when the level ended).
    void OpenEndScreen();
    // Loads this level again, at the same difficulty and team size.
    void ReplayLevel();

    // The texts and announcements the level showed, oldest first.
    std::vector<std::string> alerts;

private:
    bool TakeEnergy(const DetailData& detail);
    void LeaveLevel(const std::string& why);
    void SpawnPointsFound(const std::vector<engine::Vec3>& reachable);
    void SetUpLevel();
    void CreateFighters();
    void LoadZombieTemplates();
    void SizeSpawnGroups();
    void ReadyCount(int left);
    void StartLevel();
    void EndLeadIn();
    void InitZombieGroup(int wave, std::string zombieID, int level, int amount);
    void ScheduleItem();
    void ReportScore();
    void PrepareEndScreen();
    engine::Vec3 RandomSpawnPoint();

    std::map<std::string, engine::Template> zombieTemplates;
    bool matchOverRan = false;
};

}  // namespace game::zombie
