#pragma once
// The battle match's configuration, title data "MatchBaseData_2.0": the maps and sub-modes the
// battle dialog offers (each list starting with its Random entry), the match time, the player
// limit, the bot settings, the respawn time, the item drop interval and the energy a match
// costs. Loaded once by the login chain; everything else reads it from memory.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game {

class MatchDataController : public Singleton<MatchDataController> {
    VEX_COMPONENT(MatchDataController, Singleton<MatchDataController>)

public:
    using Action = std::function<void()>;

    static constexpr const char* KEYBASEDATAONSERVER = "MatchBaseData_2.0";
    static constexpr const char* kRandomID = "Random";

    struct MapBaseData {
        std::string ID;
        std::string Name;
        VEX_RECORD(MapBaseData, VEX_FIELD(ID, ToString), VEX_FIELD(Name, ToString))
    };
    struct GameModeBaseData {
        std::string ID;
        std::string Name;
        VEX_RECORD(GameModeBaseData, VEX_FIELD(ID, ToString), VEX_FIELD(Name, ToString))
    };
    struct BaseData {
        std::vector<MapBaseData> listMap;
        std::vector<GameModeBaseData> listGameMode;
        int MaxTime = 30;
        int MaxPlayers = 10;
        std::vector<int> InitAIAmount{2, 5};
        bool AllowInitAIDruringMatch = true;
        int PlayerRespawnTime = 5;
        std::vector<int> ItemSpawnTime{10, 20};
        int EnergyRequire = 5;
        // The bonus card table of the match end.
        rewards::RewardDataController::BonusRewardsInMatchOver bonusRewardsInMatchOver;
        VEX_RECORD(BaseData, VEX_FIELD(listMap).Rows(0, sane::kRows), VEX_FIELD(listGameMode).Rows(0, sane::kRows),
                   VEX_FIELD(MaxTime, ToInt).In(0, sane::kSeconds), VEX_FIELD(MaxPlayers, ToInt).In(1, sane::kPlayers),
                   VEX_FIELD(InitAIAmount, ToListInt).In(0, sane::kPlayers),
                   VEX_FIELD(AllowInitAIDruringMatch, ToBool), VEX_FIELD(PlayerRespawnTime, ToInt).In(0, 3600),
                   VEX_FIELD(ItemSpawnTime, ToListInt).In(0, sane::kSeconds),
                   VEX_FIELD(EnergyRequire, ToInt).In(0, sane::kPrice),
                   VEX_FIELD(bonusRewardsInMatchOver))
    };

    static void RegisterOps(engine::OpRegistrar<MatchDataController>&) {}

    struct Statics {
        // The VIP level's respawn time, when the player has one (installed by the shop).
        std::function<std::optional<int>()> vipRespawnTime;
    };
    static Statics& S() { return StaticsOf<MatchDataController>(); }
    // The seconds a dead fighter waits: the VIP level's when it gives one, else the table's.
    int PlayerRespawnTime() const;

    BaseData baseData;

    // Loads the configuration, then `onComplete`; `onFail` when the table is missing or malformed
    // (the configuration in force stays).
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // The first entry with that ID (exact), or none. The pointer stays valid until the next load.
    MapBaseData* GetMapBaseDataByID(const std::string& id);
    GameModeBaseData* GetGameModeBaseDataByID(const std::string& id);
    // With `cloneToNewObject`: a copy, whose changes never reach the list.
    std::optional<MapBaseData> GetMapBaseDataByID(const std::string& id, bool cloneToNewObject);
    std::optional<GameModeBaseData> GetGameModeBaseDataByID(const std::string& id, bool cloneToNewObject);

    // The table read from text: none (with the reason) when it is not a valid configuration.
    static std::optional<BaseData> Parse(const std::string& text, std::string* error = nullptr);
};

}  // namespace game
