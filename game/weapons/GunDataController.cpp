#include "game/weapons/GunDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game::weapons {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
using economy::ReadRecord;
}  // namespace

void GunDataController::GetAndSetData(Action onComplete, Action onFail) {
    engine::Ref<GunDataController> self(this);
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            auto* me = self.Get();
            if (!me) return;
            me->GetDataOnServer(
                [self, onComplete] {
                    auto* m = self.Get();
                    if (!m) return;
                    m->GetOldGunData([self, onComplete] {
                        if (auto* g = self.Get()) g->SetData();
                        if (onComplete) onComplete();
                    });
                },
                onFail);
        },
        onFail);
}

void GunDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<GunDataController> self(this);
    Gateway().GetTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->baseData = ReadRecord<BaseData>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("GunDataController: malformed GunBaseData_2.0: ") + e.what());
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
            L().Warning("GunDataController: no GunBaseData_2.0; an empty table is used");
            me->baseData = BaseData{};
            if (onComplete) onComplete();
        });
}

void GunDataController::GetDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<GunDataController> self(this);
    Gateway().GetPlayerData(
        KEYDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->dataOnServer = ReadRecord<DataOnServer>(text);
                me->dataRead = true;
            } catch (const std::exception& e) {
                L().Error(std::string("GunDataController: malformed Guns_2.0: ") + e.what());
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
            // A new account starts from the two first guns, not from an earlier account's.
            me->dataOnServer = DataOnServer{};
            me->dataRead = true;
            for (const char* id : {"Gun_01", "Gun_02"}) {
                GunDataOnServer row;
                row.GunID = id;
                row.IsUnlocked = true;
                me->dataOnServer.ListGun.push_back(row);
            }
            me->dataOnServer.EquippedGunID = "Gun_01";
            me->SaveDataOnServer(
                [self, onComplete] {
                    if (auto* m = self.Get()) m->SetData();
                    if (onComplete) onComplete();
                },
                onFail);
        });
}

void GunDataController::GetOldGunData(Action onComplete) {
    engine::Ref<GunDataController> self(this);
    Gateway().GetPlayerData(
        KEYOLDDATAONSERVER,
        [self, onComplete](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            OldGunDataOnServer old;
            try {
                old = ReadRecord<OldGunDataOnServer>(text);
            } catch (const std::exception& e) {
                // Left where it is: a later run may read it once it is mended.
                L().Error(std::string("GunDataController: malformed Guns: ") + e.what());
                if (onComplete) onComplete();
                return;
            }
            if (!old.ListGun.empty()) {
                me->dataOnServer.ListGun.clear();
                for (const auto& o : old.ListGun) {
                    GunDataOnServer row;
                    row.GunID = o.GunID;
                    row.UpgradedTimes = {o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes};
                    row.IsUnlocked = true;
                    me->dataOnServer.ListGun.push_back(row);
                }
                me->dataOnServer.EquippedGunID = old.EquippedGunID;
            }
            me->SaveDataOnServer([onComplete] {
                Gateway().RemovePlayerData(KEYOLDDATAONSERVER, onComplete, nullptr);
            });
        },
        [onComplete](const std::string&) {
            if (onComplete) onComplete();
        });
}

void GunDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    if (!dataRead) {
        // Written before the stored record was read, it would replace what the player holds.
        L().Error("GunDataController: the player record is not loaded yet; nothing saved");
        if (onFail) onFail();
        return;
    }
    SaveWeaponRecord(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                     std::move(onFail));
}

void GunDataController::SetData() {
    listGunData.clear();
    for (const auto& b : baseData.listGun) {
        auto g = std::make_shared<GunData>();
        g->ID = b.ID;
        g->Name = b.Name;
        for (auto [detail, base] : {std::pair{&g->Damage, b.Damage}, std::pair{&g->FireRate, b.FireRate},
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
        if (auto* row = FindRow(dataOnServer.ListGun, &GunDataOnServer::GunID, b.ID)) {
            row->UpgradedTimes.resize(4, 0);  // older rows may carry fewer counts
            g->UpgradedTimes = row->UpgradedTimes;
            g->BreakthroughTimes = row->BreakthroughTimes;
            g->Frags = row->Frags;
            g->IsUnlocked = row->IsUnlocked;
        }
        listGunData.push_back(g);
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

std::shared_ptr<GunDataController::GunData> GunDataController::GetGunDataByID(const std::string& id,
                                                                              bool cloneToNewObject) {
    if (id.empty()) return nullptr;
    for (const auto& g : listGunData)
        if (g->ID == id) return cloneToNewObject ? std::make_shared<GunData>(Master::CloneObject(*g)) : g;
    return nullptr;
}

const GunDataController::FragsBoxData* GunDataController::GetFragsBoxDataByID(const std::string& id) const {
    for (const auto& b : listFragsBox)
        if (b.ID == id) return &b;
    return nullptr;
}

void GunDataController::UnlockGun(const std::string& gunID, bool saveOnServer) {
    if (auto* row = FindRow(dataOnServer.ListGun, &GunDataOnServer::GunID, gunID)) {
        row->IsUnlocked = true;
    } else {
        GunDataOnServer r;
        r.GunID = gunID;
        r.IsUnlocked = true;
        dataOnServer.ListGun.push_back(r);
    }
    SetData();
    if (saveOnServer) SaveDataOnServer();
}

void GunDataController::AddGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    if (auto* row = FindRow(dataOnServer.ListGun, &GunDataOnServer::GunID, gunID)) {
        row->Frags += amount;
    } else {
        GunDataOnServer r;
        r.GunID = gunID;
        r.Frags = amount;
        dataOnServer.ListGun.push_back(r);
    }
    SetData();
    if (saveOnServer) SaveDataOnServer();
    RefreshMenus();
}

void GunDataController::SubtractGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    auto* row = FindRow(dataOnServer.ListGun, &GunDataOnServer::GunID, gunID);
    if (!row) return;
    row->Frags -= amount;
    SetData();
    if (saveOnServer) SaveDataOnServer();
    RefreshMenus();
}

int GunDataController::GetGunFrags(const std::string& gunID) {
    auto* row = FindRow(dataOnServer.ListGun, &GunDataOnServer::GunID, gunID);
    return row ? row->Frags : 0;
}

// The gun panel and the menu badge follow once those screens are built.
void GunDataController::RefreshMenus() {}

}  // namespace game::weapons
