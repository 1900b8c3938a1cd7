/*
 * Turns a published table of goals and a player's stored progress into claimable steps with
 * growing requirements and rewards. Loading reads the table first and the record second, seeds
 * missing rows, then Finish fills in the level, the rank bonuses and the views. After that,
 * progress and step changes follow one pattern: edit dataOnServer, save it, rebuild
 * listAchievementItemData. A claim pays the rewards shown in the view, moves the step on and feeds
 * its points to the rank. Because each rebuild replaces the views, a pointer to one must not be
 * kept across these calls.
 */
#include "game/liveops/AchievementDataController.h"

#include <climits>
#include <cmath>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game::liveops {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

// Whether a published float was written as a whole number ("10", "10.0" read as 10).
bool IsWhole(float v) { return std::floor(v) == v; }

// A grown value as an int: out-of-range values stop at the bounds instead of wrapping.
int ClampToInt(double v) {
    // NaN has to be caught before the cast, since converting it to int is undefined and it would
    // pass both range comparisons. Negative values become 0, so results lie in 0..INT_MAX;
    // fractions are cut, 17.6 giving 17.
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(v);
}
}  // namespace

const std::vector<std::string>& AchievementDataController::AchievementIDs() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const std::vector<std::string> ids = {
        "Achievement_LevelUp",
        "Achievement_KillEnemy",
        "Achievement_CompleteMatch",
        "Achievement_VictoryInMatch",
        "Achievement_CompleteZombieLevelForest",
        "Achievement_CompleteZombieLevelCity",
        "Achievement_CompleteZombieLevelDesert",
        "Achievement_UsingItem_Health",
        "Achievement_UsingItem_Bomb",
        "Achievement_UsingItem_Rocket",
        "Achievement_UsingItem_Shield",
        "Achievement_UsingItem_Magnet",
        "Achievement_EarnGold",
        "Achievement_EarnGem",
        "Achievement_UpgradeGun",
        "Achievement_UpgradeSecondWeapon",
        "Achievement_CompleteDailyQuest",
        "Achievement_OpenTreasureChest",
        "Achievement_PlayMiniGame",
    };
    return ids;
}

// The table has to be in place before the record is handled, because seeding and the views both
// walk baseData.
void AchievementDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &AchievementDataController::GetBaseDataOnServer,
                        &AchievementDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void AchievementDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &AchievementDataController::baseData, {"AchievementDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void AchievementDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    // A record without rows (a new player's, or one stored before the table was published)
    // gets a row for every achievement of the table.
    auto seed = [](AchievementDataController& me, Action done, OnFail fail) {
        // The save may finish after this object is gone, so its completion goes through a checked
        // reference instead of a raw pointer.
        engine::Ref<AchievementDataController> self(&me);
        for (const auto& b : me.baseData.ListAchievementItem) me.dataOnServer.ListAchievementItem.push_back({b.ID, 0, 1});
        // Finish waits for the seeded rows to be stored; if the save fails, the load reports
        // failure instead of completing.
        me.SaveDataOnServer(
            [self, done] {
                if (auto* m = self.Get()) m->Finish(done);
            },
            fail);
    };
    LoadPlayerRecord(
        *this, &AchievementDataController::dataOnServer, {"AchievementDataController", KEYDATAONSERVER},
        std::move(onComplete), std::move(onFail),
        [seed](AchievementDataController& me, Action done, OnFail fail) {
            // A record with at least one row is not topped up. An achievement published later is
            // shown at step 1 with no progress, and gets its row from the first progress report.
            if (me.dataOnServer.ListAchievementItem.empty())
                seed(me, done, fail);
            else
                me.Finish(done);
        },
        seed);
}

// Last stage of a load, for both a seeded and an existing record. The level written into the
// level-up row stays in memory here and reaches the server with the next save.
void AchievementDataController::Finish(Action onComplete) {
    // The stored character level, read from the character record where the character is not
    // loaded yet (the login loads it after this).
    int level = character::CharacterDataController::Instance()->dataOnServer.Level;
    // The higher of the loaded and the stored level wins. Text that does not parse, is not an
    // object or has no integer Level leaves the loaded level as it was.
    Gateway().GetPlayerData(character::CharacterDataController::KEYDATAONSERVER, [&](const std::string& text) {
        if (auto json = ParseJson(text); json && json->is_object() && json->contains("Level") &&
                                         (*json)["Level"].is_number_integer())
            level = std::max(level, (*json)["Level"].get<int>());
    });
    for (auto& e : dataOnServer.ListAchievementItem)
        if (e.ID == "Achievement_LevelUp") {
            e.ProgressValue = level;
            break;
        }
    SetBonusData();
    SetData();
    // The currency reports its increases through the economy's gateway.
    auto& hook = economy::Gateway().increaseAchievement;
    // Installed only while empty, so loading again does not replace a hook already set. It looks
    // the controller up at call time and holds no pointer to this one.
    if (!hook)
        hook = [](const std::string& id, int val) { AchievementDataController::Instance()->IncreaseProgressAchievement(id, val); };
    if (onComplete) onComplete();
}

void AchievementDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Until the stored record has been read, dataOnServer holds defaults, and sending them would
    // overwrite the player's real progress.
    if (!RecordReadForSave(dataRead, "AchievementDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// A whole increase is a flat amount per step: first 15 and increase 10 make step 3 ask 15 + 2 * 10
// = 35. A fractional one is a percentage, handled by the loop. Steps below 1 count as step 1.
int AchievementDataController::RequirementAt(const AchievementItemBaseData& base, int step) {
    const double f = base.FirstRequirementValue;
    const double p = base.IncreaseValueAfterComplete;
    const int rounds = std::max(step, 1) - 1;
    if (IsWhole(base.IncreaseValueAfterComplete)) return ClampToInt(f + double(rounds) * p);
    // Each step adds p percent of the step before's increase. Below 100 % that converges, and
    // progress that passed the limit would complete every later step at once, so a step always
    // asks at least one more than the step before.
    double r = f, previous = 0;
    // With first 10 and 50.5 percent, step 2 asks 10 + 0.505 * 10 = 15.05 and step 3 asks 15.05 +
    // 0.505 * 5.05 = 17.6, returned as 17.
    for (int i = 0; i < rounds; ++i) {
        const double next = std::max(r + p / 100.0 * (r - previous), r + 1.0);
        previous = r;
        r = next;
        if (r >= double(INT_MAX)) break;
        // Below 100 percent a gap of one cannot grow again, so the remaining rounds are added at
        // once. In the example above step 5 reaches 19.89 by a gap of one, and step 10 is that
        // plus 5, returned as 24. From 100 percent up the gap could widen, so the loop goes on.
        if (r - previous <= 1.0 && p < 100.0) {
            // From here every step adds exactly one.
            r += double(rounds - i - 1);
            break;
        }
    }
    return ClampToInt(r);
}

int AchievementDataController::RewardQuantityAt(int quantity, int step, float percent) {
    const int rounds = std::max(step, 1) - 1;
    // Past an int the grant would wrap to a negative quantity; it stops at the bound instead.
    const double estimate = double(quantity) * std::pow(1.0 + double(percent) / 100.0, double(rounds));
    if (!(estimate < double(INT_MAX))) return INT_MAX;
    return ClampToInt(Master::IncreaseValues(float(quantity), rounds, percent, true));
}

// Rebuilds the views from the table, so a stored row whose ID is no longer published has no view.
// Pointers from GetAchievementItemData are invalid afterwards.
void AchievementDataController::SetData() {
    listAchievementItemData.clear();
    for (const auto& b : baseData.ListAchievementItem) {
        AchievementItemData v;
        v.ID = b.ID;
        v.Name = b.Name;
        v.Description = b.Description;
        v.Point = b.Point;
        v.FirstRequirementValue = b.FirstRequirementValue;
        v.IncreaseValueAfterComplete = b.IncreaseValueAfterComplete;
        v.IncreaseRewardQuantityAfterComplete = b.IncreaseRewardQuantityAfterComplete;
        if (const auto* e = GetAchievementItemDataOnServer(b.ID)) {
            v.ProgressValue = e->ProgressValue;
            v.Step = e->Step;
            v.RequirementValue = RequirementAt(b, e->Step);
        } else {
            v.RequirementValue = b.FirstRequirementValue;
        }
        for (const auto& r : b.ListReward) {
            // The growth goes into a copy, since the table must keep the base quantity; otherwise
            // each rebuild would compound it.
            RewardData copy = r;
            copy.Quantity = RewardQuantityAt(r.Quantity, v.Step, b.IncreaseRewardQuantityAfterComplete);
            v.ListReward.push_back(copy);
        }
        listAchievementItemData.push_back(std::move(v));
    }
}

// Rank 1 gives no bonus, rank 2 gives FirstValue, and each further rank adds IncreaseValue. With
// both at 1, rank 4 gives 1 + 1 * 2 = 3.
void AchievementDataController::SetBonusData() {
    const int rank = dataOnServer.CurrentAchievementRank;
    auto& b = baseData.BonusBaseData;
    for (auto* bonus : {&b.Health, &b.Armor, &b.MoveSpeed, &b.Dodge})
        bonus->FinalValue = rank < 2 ? 0.0f : bonus->FirstValue + bonus->IncreaseValue * float(rank - 2);
}

// A negative val takes progress back, as a refused daily quest claim does with -1. An ID without a
// row gets one at step 1.
void AchievementDataController::IncreaseProgressAchievement(const std::string& achievementID, int val) {
    bool found = false;
    for (auto& e : dataOnServer.ListAchievementItem)
        if (e.ID == achievementID) {
            e.ProgressValue += val;
            found = true;
            break;
        }
    if (!found) dataOnServer.ListAchievementItem.push_back({achievementID, val, 1});
    SaveDataOnServer();
    SetData();
}

void AchievementDataController::IncreaseStepAchievement(const std::string& achievementID, int val) {
    if (auto* e = FindEntry(achievementID))
        e->Step += val;
    else
        dataOnServer.ListAchievementItem.push_back({achievementID, 0, 1 + val});
    SaveDataOnServer();
    SetData();
}

// Sets the value instead of adding to it. Without a level-up row nothing happens; unlike a
// progress report, this adds none.
void AchievementDataController::SetLevelProgress(int level) {
    auto* e = FindEntry("Achievement_LevelUp");
    if (!e || e->ProgressValue == level) return;
    e->ProgressValue = level;
    SaveDataOnServer();
    SetData();
}

bool AchievementDataController::ClaimAchievement(const std::string& achievementID) {
    // Checked again here: a row shown before an earlier claim may still offer the step.
    const auto* view = GetAchievementItemData(achievementID);
    const auto* entry = GetAchievementItemDataOnServer(achievementID);
    if (!view || !entry || entry->ProgressValue < view->RequirementValue) return false;
    // Rewards and points are copied out before the step moves, because IncreaseStepAchievement
    // rebuilds the views: view would dangle, and the new view holds the next step's larger
    // rewards.
    std::vector<RewardData> rewards = view->ListReward;
    const int point = view->Point;
    // The step and the payout go as one request, so a step that is not stored pays nothing.
    PlayFabManager::OneWrite together;
    // Refused: the step is put back, so a later save cannot store it without its payout.
    engine::Ref<AchievementDataController> self(this);
    // The snapshot is taken here, before the step and the EXP change, so it must stay above those
    // calls.
    together.IfRefused([self, before = dataOnServer] {
        auto* me = self.Get();
        if (!me) return;
        me->dataOnServer = before;
        me->SaveDataOnServer();
        me->SetData();
    });
    IncreaseStepAchievement(achievementID, 1);
    GotEXP(point);
    SetData();
    rewards::RewardDataController::Instance()->GotRewards(std::move(rewards), true);
    return true;
}

// Ranks count from 1, so with five rows rank 5 is the top. With no rows rank 1 already is, and EXP
// gathers without raising it.
bool AchievementDataController::IsMaxRank() const {
    return dataOnServer.CurrentAchievementRank >= int(baseData.RankBaseData.size());
}

int AchievementDataController::GetMaxEXP() const {
    const auto& rows = baseData.RankBaseData;
    if (rows.empty()) return 0;
    // Rows count from 0 and ranks from 1, so the current rank used as an index lands on the next
    // rank's row: rank 1 reads rows[1].
    const int next = std::max(dataOnServer.CurrentAchievementRank, 0);
    return next < int(rows.size()) ? rows[size_t(next)].PointRequire : rows.back().PointRequire;
}

// EXP is a running total and is not reduced when the rank rises. If one gain passes two
// thresholds, the second rank comes with the next call.
bool AchievementDataController::GotEXP(int exp) {
    auto& d = dataOnServer;
    d.CurrentAchievementEXP = ClampToInt(double(d.CurrentAchievementEXP) + double(exp));
    if (IsMaxRank() || d.CurrentAchievementEXP < GetMaxEXP()) {
        SaveDataOnServer();
        SetData();
        return false;
    }
    d.CurrentAchievementRank += 1;
    // The bonuses must be recomputed before the character's SetData, whose final stats add them.
    SetBonusData();
    character::CharacterDataController::Instance()->SetData(true);
    SaveDataOnServer();
    // Other players' rankings read the rank from the published profile.
    character::CharacterDataController::Instance()->SetPublisherData();
    return true;
}

AchievementDataController::AchievementItemDataOnServer* AchievementDataController::FindEntry(const std::string& id) {
    for (auto& e : dataOnServer.ListAchievementItem)
        if (e.ID == id) return &e;
    return nullptr;
}

// An ID missing from the table gives 0; a published one without a row is measured at step 1.
int AchievementDataController::GetRequirementValueAchievementItem(const std::string& id) const {
    const auto* base = GetAchievementItemBaseData(id);
    if (!base) return 0;
    const auto* e = GetAchievementItemDataOnServer(id);
    return RequirementAt(*base, e ? e->Step : 1);
}

// Works from the record and the table, not the views. Rows with unpublished IDs are skipped, and
// achievements without a row do not count, matching ClaimAchievement, which also needs a row.
bool AchievementDataController::HaveAchievementCompleted() const {
    for (const auto& e : dataOnServer.ListAchievementItem) {
        const auto* base = GetAchievementItemBaseData(e.ID);
        if (base && e.ProgressValue >= RequirementAt(*base, e.Step)) return true;
    }
    return false;
}

const AchievementDataController::AchievementItemData* AchievementDataController::GetAchievementItemData(
    const std::string& id) const {
    for (const auto& v : listAchievementItemData)
        if (v.ID == id) return &v;
    return nullptr;
}

const AchievementDataController::AchievementItemBaseData* AchievementDataController::GetAchievementItemBaseData(
    const std::string& id) const {
    for (const auto& b : baseData.ListAchievementItem)
        if (b.ID == id) return &b;
    return nullptr;
}

const AchievementDataController::AchievementItemDataOnServer*
AchievementDataController::GetAchievementItemDataOnServer(const std::string& id) const {
    for (const auto& e : dataOnServer.ListAchievementItem)
        if (e.ID == id) return &e;
    return nullptr;
}

}  // namespace game::liveops
