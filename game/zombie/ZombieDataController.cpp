/*
 * Loads the table of zombie kinds and hands out rows from it. GetAndSetData passes straight to
 * GetBaseDataOnServer, which parses the title text and stores the result in baseData. The lookups
 * read baseData, so before a load they see its defaults, with no kinds in it. ScaleToLevel and
 * AdjustAmount are pure arithmetic on their arguments.
 */
#include "game/zombie/ZombieDataController.h"

#include <stdexcept>

#include "engine/World.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/foundation/Saturating.h"

namespace game::zombie {

void ZombieDataController::Awake() {
    GetWorld().GetLog().Info("ZombieDataController: " + Extension::SerializeObject(baseData));
}

std::optional<ZombieDataController::BaseData> ZombieDataController::Parse(const std::string& text, std::string* error) {
    return Extension::DeserializeObject<BaseData>(text, error);
}

void ZombieDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    GetBaseDataOnServer(std::move(onComplete), std::move(onFail));
}

void ZombieDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    TableLoad how{"ZombieDataController", KEYBASEDATAONSERVER, TableNeed::Required};
    how.quotedLines = true;
    how.read = Master::S().getTitleData;  // unset: the gateway's cache
    LoadTitleTable(*this, &ZombieDataController::baseData, how, std::move(onComplete), std::move(onFail),
                   [](const std::string& text) {
                       std::string error;
                       std::optional<BaseData> data = Parse(text, &error);
                       // A parse error leaves as an exception because the reader returns a plain
                       // BaseData and has no other way to report failure.
                       if (!data) throw std::runtime_error(error);
                       return std::move(*data);
                   });
}

// The pointer goes into baseData itself: writing through it changes the kind for everyone, and a
// reload of the table can leave it dangling.
ZombieDataController::ZombieData* ZombieDataController::GetZombieDataByID(const std::string& zombieID) {
    if (zombieID.empty()) return nullptr;
    for (ZombieData& row : baseData.ListZombieData)
        if (row.ID == zombieID) return &row;
    return nullptr;
}

std::optional<ZombieDataController::ZombieData> ZombieDataController::GetZombieDataByID(const std::string& zombieID,
                                                                                       bool cloneToNewObject) {
    (void)cloneToNewObject;  // a value is always a copy
    if (ZombieData* row = GetZombieDataByID(zombieID)) return Master::CloneObject(*row);
    return std::nullopt;
}

std::optional<ZombieDataController::ZombieData> ZombieDataController::GetZombieDataWithLevel(const std::string& zombieID,
                                                                                            int level) {
    ZombieData* row = GetZombieDataByID(zombieID);
    if (!row) return std::nullopt;
    return ScaleToLevel(Master::CloneObject(*row), baseData.IncreaseValueEachLevel, level);
}

// Growth is linear, not compound: steps multiplies the level-1 value once. MaxHealth 100 with
// growth 1 at level 5 gives 100 + 1 × 4 × 100 / 100 = 104. MaxAttackRange does not grow.
ZombieDataController::ZombieData ZombieDataController::ScaleToLevel(ZombieData row, const IncreaseValueEachLevelData& growth,
                                                                    int level) {
    if (level < 2) return row;
    const float steps = float(level - 1);
    // v + p × (L − 1) × v / 100, each step rounded to single precision in that order.
    auto raise = [steps](float& v, float p) {
        float t = p * steps;
        t = t * v;
        t = t / 100.0f;
        v = v + t;
    };
    raise(row.MaxHealth, growth.MaxHealth);
    raise(row.Damage, growth.Damage);
    raise(row.AttackSpeed, growth.AttackSpeed);
    raise(row.MoveSpeed, growth.MoveSpeed);
    raise(row.Armor, growth.Armor);
    raise(row.Dodge, growth.Dodge);
    raise(row.EXP, growth.EXP);
    // Must follow the raise of MaxHealth, or the zombie would start below full health.
    row.CurrentHealth = row.MaxHealth;
    // With Gold 100 at level 3, a bound of 1 becomes 1 + 200 × 1 / 100 = 3; a bound of 0 stays 0.
    for (int& g : row.GoldDrop) {
        if (g == 0) continue;
        float t = growth.Gold * steps;
        t = t * float(g);
        t = t / 100.0f;
        g = SaturatingAdd(g, SaturatingInt(t));
    }
    return row;
}

// The division drops the fraction: 3 zombies at 50 percent for 2 fighters give 150 / 100 = 1 more,
// so 4.
int ZombieDataController::AdjustAmount(int amount, float percent, int players) {
    if (amount < 2 || players <= 1) return amount;
    float product = percent * float(players - 1);
    product = product * float(amount);
    return SaturatingAdd(amount, SaturatingInt(product) / 100);
}

}  // namespace game::zombie
