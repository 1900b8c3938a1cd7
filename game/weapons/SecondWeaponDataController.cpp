#include "game/weapons/SecondWeaponDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game::weapons {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
using economy::ReadRecord;
}  // namespace

void SecondWeaponDataController::GetAndSetData(Action onComplete, Action onFail) {
    engine::Ref<SecondWeaponDataController> self(this);
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            auto* me = self.Get();
            if (!me) return;
            me->GetDataOnServer(
                [self, onComplete] {
                    auto* m = self.Get();
                    if (!m) return;
                    m->GetOldSecondWeaponData([self, onComplete] {
                        if (auto* g = self.Get()) g->SetData();
                        if (onComplete) onComplete();
                    });
                },
                onFail);
        },
        onFail);
}

void SecondWeaponDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<SecondWeaponDataController> self(this);
    Gateway().GetTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->baseData = ReadRecord<BaseData>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("SecondWeaponDataController: malformed SecondWeaponBaseData_2.0: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete](const std::string&) {
            // Until the operators publish this table the game runs with an empty one rather
            // than stopping the login.
            auto* me = self.Get();
            if (!me) return;
            L().Warning("SecondWeaponDataController: no SecondWeaponBaseData_2.0; an empty table is used");
            me->baseData = BaseData{};
            if (onComplete) onComplete();
        });
}

void SecondWeaponDataController::GetDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<SecondWeaponDataController> self(this);
    Gateway().GetPlayerData(
        KEYDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->dataOnServer = ReadRecord<DataOnServer>(text);
                me->dataRead = true;
            } catch (const std::exception& e) {
                L().Error(std::string("SecondWeaponDataController: malformed SecondWeapons_2.0: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete, onFail](const std::string& error) {
            auto* me = self.Get();
            if (!me) return;
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            // A new account starts from the first sword and axe, not from an earlier account's.
            me->dataOnServer = DataOnServer{};
            me->dataRead = true;
            for (const char* id : {"Sword_01", "Axe_01"}) {
                SecondWeaponDataOnServer row;
                row.SecondWeaponID = id;
                row.IsUnlocked = true;
                me->dataOnServer.ListSecondWeapon.push_back(row);
            }
            me->dataOnServer.EquippedSecondWeaponID = "Sword_01";
            me->SaveDataOnServer(
                [self, onComplete] {
                    if (auto* m = self.Get()) m->SetData();
                    if (onComplete) onComplete();
                },
                onFail);
        });
}

void SecondWeaponDataController::GetOldSecondWeaponData(Action onComplete) {
    engine::Ref<SecondWeaponDataController> self(this);
    Gateway().GetPlayerData(
        KEYOLDDATAONSERVER,
        [self, onComplete](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            OldSecondWeaponDataOnServer old;
            try {
                old = ReadRecord<OldSecondWeaponDataOnServer>(text);
            } catch (const std::exception& e) {
                // Left where it is: a later run may read it once it is mended.
                L().Error(std::string("SecondWeaponDataController: malformed SecondWeapons: ") + e.what());
                if (onComplete) onComplete();
                return;
            }
            if (!old.ListSecondWeapon.empty()) {
                me->dataOnServer.ListSecondWeapon.clear();
                for (const auto& o : old.ListSecondWeapon) {
                    SecondWeaponDataOnServer row;
                    row.SecondWeaponID = o.SecondWeaponID;
                    row.UpgradedTimes = {o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes};
                    row.IsUnlocked = true;
                    me->dataOnServer.ListSecondWeapon.push_back(row);
                }
                me->dataOnServer.EquippedSecondWeaponID = old.EquippedSecondWeaponID;
            }
            me->SaveDataOnServer([onComplete] {
                Gateway().RemovePlayerData(KEYOLDDATAONSERVER, onComplete, nullptr);
            });
        },
        [onComplete](const std::string&) {
            if (onComplete) onComplete();
        });
}

void SecondWeaponDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    if (!dataRead) {
        // Written before the stored record was read, it would replace what the player holds.
        L().Error("SecondWeaponDataController: the player record is not loaded yet; nothing saved");
        if (onFail) onFail();
        return;
    }
    SaveWeaponRecord(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                     std::move(onFail));
}

void SecondWeaponDataController::SetData() {
    listSecondWeaponData.clear();
    for (const auto& b : baseData.listSecondWeapon) {
        auto g = std::make_shared<SecondWeaponData>();
        g->ID = b.ID;
        g->Name = b.Name;
        g->Type = b.ID.substr(0, b.ID.find('_')) == "Sword" ? Types::Sword : Types::Axe;
        for (auto [detail, base] : {std::pair{&g->Damage, b.Damage}, std::pair{&g->AttackSpeed, b.FireRate},
                                    std::pair{&g->Accuracy, b.Accuracy}, std::pair{&g->Critical, b.Critical}}) {
            detail->Base = base;
            detail->Final = base;
        }
        g->Ability = b.Ability;
        g->OtherParameters = b.OtherParameters;
        g->LevelRequire = b.LevelRequire;
        g->Price = b.Price;
        g->RequireFragsToUnlock = b.RequireFragsToUnlock;
        g->FirstPriceUpgrade = b.FirstPriceUpgrade;
        g->FirstPriceBreakthrough = b.FirstPriceBreakthrough;
        g->IncreasePricePerBreakthough = b.IncreasePricePerBreakthough;
        g->UpgradedTimes = {0, 0, 0, 0};
        if (auto* row = FindRow(dataOnServer.ListSecondWeapon, &SecondWeaponDataOnServer::SecondWeaponID, b.ID)) {
            row->UpgradedTimes.resize(4, 0);  // older rows may carry fewer counts
            g->UpgradedTimes = row->UpgradedTimes;
            g->BreakthroughTimes = row->BreakthroughTimes;
            g->Frags = row->Frags;
            g->IsUnlocked = row->IsUnlocked;
        }
        listSecondWeaponData.push_back(g);
    }
    listFragsBox.clear();
    for (const auto& box : baseData.fragsData.ListFragsBox) {
        FragsBoxData f;
        f.ID = box.ID;
        f.Name = box.Name;
        f.Price = box.Price;
        f.PriceCurrencyCode = box.PriceCurrencyCode;
        f.TimeToFree = box.TimeToFree;
        f.RandomFragsData = box.RandomFragsData;
        listFragsBox.push_back(std::move(f));
    }
    isSetData = true;
}

std::shared_ptr<SecondWeaponDataController::SecondWeaponData> SecondWeaponDataController::GetSecondWeaponDataByID(const std::string& id,
                                                                              bool cloneToNewObject) {
    if (id.empty()) return nullptr;
    for (const auto& g : listSecondWeaponData)
        if (g->ID == id) return cloneToNewObject ? std::make_shared<SecondWeaponData>(Master::CloneObject(*g)) : g;
    return nullptr;
}

const SecondWeaponDataController::FragsBoxData* SecondWeaponDataController::GetFragsBoxDataByID(const std::string& id) const {
    for (const auto& b : listFragsBox)
        if (b.ID == id) return &b;
    return nullptr;
}

void SecondWeaponDataController::UnlockSecondWeapon(const std::string& secondWeaponID, bool saveOnServer) {
    if (auto* row = FindRow(dataOnServer.ListSecondWeapon, &SecondWeaponDataOnServer::SecondWeaponID, secondWeaponID)) {
        row->IsUnlocked = true;
    } else {
        SecondWeaponDataOnServer r;
        r.SecondWeaponID = secondWeaponID;
        r.IsUnlocked = true;
        dataOnServer.ListSecondWeapon.push_back(r);
    }
    SetData();
    if (saveOnServer) SaveDataOnServer();
}

void SecondWeaponDataController::AddSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer) {
    if (auto* row = FindRow(dataOnServer.ListSecondWeapon, &SecondWeaponDataOnServer::SecondWeaponID, secondWeaponID)) {
        row->Frags += amount;
    } else {
        SecondWeaponDataOnServer r;
        r.SecondWeaponID = secondWeaponID;
        r.Frags = amount;
        dataOnServer.ListSecondWeapon.push_back(r);
    }
    SetData();
    if (saveOnServer) SaveDataOnServer();
    RefreshMenus();
}

void SecondWeaponDataController::SubtractSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer) {
    auto* row = FindRow(dataOnServer.ListSecondWeapon, &SecondWeaponDataOnServer::SecondWeaponID, secondWeaponID);
    if (!row) return;
    row->Frags -= amount;
    SetData();
    if (saveOnServer) SaveDataOnServer();
    RefreshMenus();
}

int SecondWeaponDataController::GetSecondWeaponFrags(const std::string& secondWeaponID) {
    auto* row = FindRow(dataOnServer.ListSecondWeapon, &SecondWeaponDataOnServer::SecondWeaponID, secondWeaponID);
    return row ? row->Frags : 0;
}

// The melee panel and the menu badge follow once those screens are built.
void SecondWeaponDataController::RefreshMenus() {}

}  // namespace game::weapons
