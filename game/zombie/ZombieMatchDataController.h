#pragma once
// The zombie level table: the levels, their scenes and, per difficulty, the unlock level, the
// clock, the energy costs, the waves of spawn groups and the bonus cards of a completed level.
// It is the text asset "ZombieMatchBaseData" of the downloaded bundle "JSON", read once at
// login; nothing writes it afterwards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::zombie {

class ZombieMatchDataController : public Singleton<ZombieMatchDataController> {
    VEX_COMPONENT(ZombieMatchDataController, Singleton<ZombieMatchDataController>)

public:
    using Action = std::function<void()>;

    static constexpr const char* KEYBASEDATAONSERVER = "ZombieMatchBaseData";
    static constexpr const char* kBundleName = "JSON";

    enum class DifficultMode { Easy = 0, Normal = 1, Hard = 2 };
    VEX_ENUM_RANGE(DifficultMode, Easy, Hard)
    // "Easy", "Normal", "Hard": also the difficulty's localisation term.
    static std::string DifficultModeName(DifficultMode mode);

    struct BaseData {
        struct LevelData {
            struct DetailData {
                struct ZombieWave {
                    struct Sequence {
                        float Time = 0;
                        std::string ZombieID;
                        int ZombieLevel = 1;
                        int Amount = 0;
                        // A sequence's zombies rise in one frame.
                        VEX_RECORD(Sequence, VEX_FIELD(Time).In(0, sane::kSeconds), VEX_FIELD(ZombieID),
                                   VEX_FIELD(ZombieLevel).In(0, sane::kLevel), VEX_FIELD(Amount).In(0, 50))
                    };
                    std::vector<Sequence> ListSequence;
                    VEX_RECORD(ZombieWave, VEX_FIELD(ListSequence).Rows(0, sane::kRows))
                };
                int UnlockAtLevel = 1;
                int LimitTime = 300;
                int EnergyRequireForSOLO = 10;
                int EnergyRequireForTeam = 15;
                std::vector<ZombieWave> ListZombieWave;
                rewards::RewardDataController::BonusRewardsInMatchOver bonusRewardsWhenComplete;
                VEX_RECORD(DetailData, VEX_FIELD(UnlockAtLevel).In(0, sane::kLevel),
                           VEX_FIELD(LimitTime).In(0, sane::kSeconds), VEX_FIELD(EnergyRequireForSOLO).In(0, sane::kPrice),
                           VEX_FIELD(EnergyRequireForTeam).In(0, sane::kPrice),
                           VEX_FIELD(ListZombieWave).Rows(0, sane::kRows),
                           VEX_FIELD(bonusRewardsWhenComplete))
            };
            std::string LevelID = "Zombie_Level_Forest";
            std::string LevelName = "The Demon Forest";
            std::string MapID;
            std::vector<DetailData> ListDetailData;
            VEX_RECORD(LevelData, VEX_FIELD(LevelID), VEX_FIELD(LevelName), VEX_FIELD(MapID),
                       VEX_FIELD(ListDetailData).Rows(0, sane::kRows))

            // The entry of `mode`, or none when the level has no such difficulty.
            const DetailData* Detail(DifficultMode mode) const;
            DetailData* Detail(DifficultMode mode);
        };
        int PlayerRespawnTime = 10;
        std::vector<int> ItemSpawnTimes{5, 10};
        int MaxPlayersInTeam = 5;
        std::vector<LevelData> ListLevelData;
        VEX_RECORD(BaseData, VEX_FIELD(PlayerRespawnTime).In(0, 3600), VEX_FIELD(ItemSpawnTimes).In(0, sane::kSeconds),
                   VEX_FIELD(MaxPlayersInTeam).In(1, 10), VEX_FIELD(ListLevelData).Rows(0, sane::kRows))
    };
    using LevelData = BaseData::LevelData;
    using DetailData = LevelData::DetailData;

    static void RegisterOps(engine::OpRegistrar<ZombieMatchDataController>&) {}

    // None until the login has read the table.
    std::optional<BaseData> baseData;

    // Reads the table, then `onComplete`; `onFail` with the reason when the bundle, the text or
    // the table is missing or malformed (the table in force stays). A login that waited for a
    // table that never came would hang on its loading bar.
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // The level with exactly that identifier (the table's record), or none.
    LevelData* GetLevelDataByLevelID(const std::string& levelID);
    // The distinct kinds of a level's difficulty, over its waves and groups in order, each at
    // its first appearance; empty for an unknown level or difficulty.
    std::vector<std::string> GetZombieIDAtLevel(const std::string& levelID, DifficultMode difficultMode);

    // The table read from text: none (with the reason) when it is not a valid level table.
    static std::optional<BaseData> Parse(const std::string& text, std::string* error = nullptr);
};

}  // namespace game::zombie
