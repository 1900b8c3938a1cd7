#include "game/liveops/AchievementDataController.h"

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
}  // namespace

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
        engine::Ref<AchievementDataController> self(&me);
        for (const auto& b : me.baseData.ListAchievementItem) me.dataOnServer.ListAchievementItem.push_back({b.ID, 0, 1});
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
            if (me.dataOnServer.ListAchievementItem.empty())
                seed(me, done, fail);
            else
                me.Finish(done);
        },
        seed);
}

void AchievementDataController::Finish(Action onComplete) {
    // The stored character level, read from the character record where the character is not
    // loaded yet (the login loads it after this).
    int level = character::CharacterDataController::Instance()->dataOnServer.Level;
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
    if (!hook)
        hook = [](const std::string& id, int val) { AchievementDataController::Instance()->IncreaseProgressAchievement(id, val); };
    if (onComplete) onComplete();
}

void AchievementDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "AchievementDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

int AchievementDataController::RequirementAt(const AchievementItemBaseData& base, int step) const {
    const float f = float(base.FirstRequirementValue);
    const float p = base.IncreaseValueAfterComplete;
    if (IsWhole(p)) return int(f + float(step - 1) * p);
    float r = f, previous = 0;
    for (int i = 0; i < step - 1; ++i) {
        const float next = r + p / 100.0f * (r - previous);
        previous = r;
        r = next;
    }
    return int(r);
}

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
            RewardData copy = r;
            copy.Quantity = int(Master::IncreaseValues(float(r.Quantity), v.Step - 1,
                                                       b.IncreaseRewardQuantityAfterComplete, true));
            v.ListReward.push_back(copy);
        }
        listAchievementItemData.push_back(std::move(v));
    }
}

void AchievementDataController::SetBonusData() {
    const int rank = dataOnServer.CurrentAchievementRank;
    auto& b = baseData.BonusBaseData;
    for (auto* bonus : {&b.Health, &b.Armor, &b.MoveSpeed, &b.Dodge})
        bonus->FinalValue = rank < 2 ? 0.0f : bonus->FirstValue + bonus->IncreaseValue * float(rank - 2);
}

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

int AchievementDataController::GetRequirementValueAchievementItem(const std::string& id) const {
    const auto* base = GetAchievementItemBaseData(id);
    if (!base) return 0;
    const auto* e = GetAchievementItemDataOnServer(id);
    return RequirementAt(*base, e ? e->Step : 1);
}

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
