#pragma once
// The zombie kinds, title data "ZombieBaseData": each kind's level-1 values, the growth per
// level and the two percentages that fit a level to the number of fighters. Read once at
// login; every zombie plays its own scaled copy of its kind's row.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"

namespace game::zombie {

class ZombieDataController : public Singleton<ZombieDataController> {
    VEX_COMPONENT(ZombieDataController, Singleton<ZombieDataController>)

public:
    using Action = std::function<void()>;

    static constexpr const char* KEYBASEDATAONSERVER = "ZombieBaseData";

    // Percent of the level-1 value added per level above 1 (the table's "IncreaseValueEachLevel").
    struct IncreaseValueEachLevelData {
        float MaxHealth = 1;
        float Damage = 1;
        float AttackSpeed = 1;
        float MoveSpeed = 1;
        float Armor = 1;
        float Dodge = 1;
        float EXP = 1;
        float Gold = 100;
        VEX_RECORD(IncreaseValueEachLevelData, VEX_FIELD(MaxHealth).In(0, sane::kPercent),
                   VEX_FIELD(Damage).In(0, sane::kPercent), VEX_FIELD(AttackSpeed).In(0, sane::kPercent),
                   VEX_FIELD(MoveSpeed).In(0, sane::kPercent), VEX_FIELD(Armor).In(0, sane::kPercent),
                   VEX_FIELD(Dodge).In(0, sane::kPercent), VEX_FIELD(EXP).In(0, sane::kPercent),
                   VEX_FIELD(Gold).In(0, sane::kPercent))
    };

    struct ZombieData {
        std::string ID = "Zombie_01";
        std::string Name = "Zombie Common";
        std::string Ability = "None";
        float MaxHealth = 100;
        float CurrentHealth = 100;
        float Damage = 10;
        float AttackSpeed = 70;
        float MoveSpeed = 7;
        float Armor = 100;
        float Dodge = 2;
        float MaxAttackRange = 3;
        float EXP = 1;
        std::vector<int> GoldDrop{0, 1};
        VEX_RECORD(ZombieData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Ability),
                   VEX_FIELD(MaxHealth).In(0, sane::kStat), VEX_FIELD(CurrentHealth).In(0, sane::kStat),
                   VEX_FIELD(Damage).In(0, sane::kStat), VEX_FIELD(AttackSpeed).In(0, sane::kStat),
                   VEX_FIELD(MoveSpeed).In(0, sane::kStat), VEX_FIELD(Armor).In(0, sane::kStat),
                   VEX_FIELD(Dodge).In(0, sane::kStat), VEX_FIELD(MaxAttackRange).In(0, sane::kStat),
                   VEX_FIELD(EXP).In(0, sane::kStat), VEX_FIELD(GoldDrop, ToListInt).In(0, 10000))
    };

    struct BaseData {
        IncreaseValueEachLevelData IncreaseValueEachLevel;
        float PercentHealthAdjustByPlayerAmount = 60;
        float PercentAmountByPlayerAmount = 50;
        std::vector<ZombieData> ListZombieData;
        // The amount percent raises the zombies a wave makes at once: kept to a frame's worth.
        VEX_RECORD(BaseData, VEX_FIELD(IncreaseValueEachLevel),
                   VEX_FIELD(PercentHealthAdjustByPlayerAmount).In(0, sane::kPercent),
                   VEX_FIELD(PercentAmountByPlayerAmount).In(0, 100), VEX_FIELD(ListZombieData).Rows(0, sane::kRows))
    };

    static void RegisterOps(engine::OpRegistrar<ZombieDataController>&) {}

    BaseData baseData;

    void Awake() override;

    // Reads the table, then `onComplete`; `onFail` with the reason when it is missing or
    // malformed (the table in force stays).
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // The first kind with exactly that ID: the row itself, or a copy with `cloneToNewObject`;
    // none for the empty text or an unknown ID.
    ZombieData* GetZombieDataByID(const std::string& zombieID);
    std::optional<ZombieData> GetZombieDataByID(const std::string& zombieID, bool cloneToNewObject);
    // A new copy of the kind's row raised to `level`; none for an unknown kind.
    std::optional<ZombieData> GetZombieDataWithLevel(const std::string& zombieID, int level);

    // The row raised to `level` by `growth` (single precision, in the table's order).
    static ZombieData ScaleToLevel(ZombieData row, const IncreaseValueEachLevelData& growth, int level);
    // A spawn group's size for `players` fighters: groups of 2 or more grow by `percent` per
    // fighter beyond the first.
    static int AdjustAmount(int amount, float percent, int players);

    static std::optional<BaseData> Parse(const std::string& text, std::string* error = nullptr);
};

}  // namespace game::zombie
