#include "game/character/CharacterDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/weapons/WeaponRows.h"

namespace game::character {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

void CharacterDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &CharacterDataController::GetBaseDataOnServer,
                        &CharacterDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(true); });
}

void CharacterDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &CharacterDataController::baseData, {"CharacterDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void CharacterDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(
        *this, &CharacterDataController::dataOnServer, {"CharacterDataController", KEYDATAONSERVER},
        std::move(onComplete), std::move(onFail),
        [](CharacterDataController& me, Action done, OnFail) {
            if (me.dataOnServer.Level == 0) me.dataOnServer.Level = 1;
            if (done) done();
        },
        [](CharacterDataController& me, Action done, OnFail fail) {
            engine::Ref<CharacterDataController> self(&me);
            me.SaveDataOnServer(
                [self, done] {
                    if (auto* m = self.Get()) m->SetData(true);
                    if (done) done();
                },
                fail);
        });
}

void CharacterDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "CharacterDataController", KEYDATAONSERVER, onFail)) return;
    weapons::SaveWeaponRecord(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                              std::move(onFail));
}

void CharacterDataController::SetData(bool /*isFromBegining*/) {
    CharacterData c;
    auto* profile = &Gateway().playerProfile;
    if (*profile) {
        c.ID = (*profile)->PlayerId;
        if ((*profile)->DisplayName) c.Name = *(*profile)->DisplayName;
    }
    c.Level = dataOnServer.Level;
    c.CurrentEXP = dataOnServer.EXP;
    c.DefaultWeapon = dataOnServer.DefaultWeapon;
    c.MaxEnergyToPowerUp = baseData.MaxEnergyToPowerUpInMatch;
    c.CharacterSkinID = CharacterSkinDataController::Instance()->dataOnServer.UsedCharacterSkinID;
    c.EquippedGunID = weapons::GunDataController::Instance()->dataOnServer.EquippedGunID;
    c.EquippedSecondWeaponID = weapons::SecondWeaponDataController::Instance()->dataOnServer.EquippedSecondWeaponID;
    achievementBonus = AchievementBonus::Current();
    c.AchievementRank = achievementBonus.rank;
    currentCharacterData = std::move(c);
    currentCharacterData.MaxEXP = GetMaxEXPAtLevel(-1);
    isSetData = true;
}

int CharacterDataController::GetMaxEXPAtLevel(int level) const {
    if (level == -1) level = currentCharacterData.Level;
    return int(Master::IncreaseValues(float(baseData.FirstMaxEXP), level - 1, baseData.IncreasePercentEXPPerLevel,
                                      true));
}

std::array<int, 2> CharacterDataController::GotEXP(int exp, int currentLevel, bool isShowLevelUpDialog) {
    if (currentLevel == -1) currentLevel = currentCharacterData.Level;
    int total = currentCharacterData.CurrentEXP + exp;
    int gained = 0;
    if (dataOnServer.Level < baseData.MaxLevel) {
        // The level index stops at 1000, so a curve that gives 0 cannot loop for ever.
        while (currentLevel + gained < 1000) {
            const int need = GetMaxEXPAtLevel(currentLevel + gained);
            if (total < need) break;
            total -= need;
            ++gained;
        }
        if (gained >= 1) dataOnServer.Points += gained;
    }
    dataOnServer.Level += gained;
    dataOnServer.EXP = total;
    SaveDataOnServer();
    SetData(true);
    if (gained >= 1 && AchievementBonus::S().levelReached) AchievementBonus::S().levelReached(dataOnServer.Level);
    if (gained >= 1 && isShowLevelUpDialog) {
        L().Info("CongratulationDialog: True");
        rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::LevelUp, {});
    }
    return {gained, total};
}

}  // namespace game::character
