#pragma once
// The loading, saving, frags and unlocking that the gun and the melee controllers share. `T` names
// the controller, its log name, its starting weapons and its runtime list; it is included only by
// the two controllers' sources.
#include <memory>
#include <string>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/weapons/WeaponRows.h"

namespace game::weapons {

template <class T>
struct WeaponDataOps {
    using C = typename T::Controller;
    using Row = typename C::Schema::Row;
    using Item = typename C::Schema::Item;
    using Old = typename C::Schema::Old;
    using DataOnServer = typename C::DataOnServer;

    static engine::Log& L() { return engine::CurrentWorld().GetLog(); }
    static PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

    static void GetAndSetData(C& c, Action onComplete, OnFail onFail) {
        engine::Ref<C> self(&c);
        GetBaseDataOnServer(
            c,
            [self, onComplete, onFail] {
                auto* me = self.Get();
                if (!me) return;
                GetDataOnServer(
                    *me,
                    [self, onComplete, onFail] {
                        auto* m = self.Get();
                        if (!m) return;
                        GetOldData(
                            *m,
                            [self, onComplete] {
                                if (auto* g = self.Get()) SetData(*g);
                                if (onComplete) onComplete();
                            },
                            onFail);
                    },
                    onFail);
            },
            onFail);
    }

    static void GetBaseDataOnServer(C& c, Action onComplete, OnFail onFail) {
        LoadTitleTable(c, &C::baseData, {T::kName, C::KEYBASEDATAONSERVER}, std::move(onComplete), std::move(onFail));
    }

    static void GetDataOnServer(C& c, Action onComplete, OnFail onFail) {
        LoadPlayerRecord(c, &C::dataOnServer, {T::kName, C::KEYDATAONSERVER}, std::move(onComplete), std::move(onFail),
                         nullptr, [](C& me, Action done, OnFail fail) {
                             // A new account starts from the starting weapons, not from an earlier account's.
                             for (const char* id : T::kStarting) {
                                 Row row;
                                 row.WeaponID = id;
                                 row.IsUnlocked = true;
                                 me.dataOnServer.ListWeapon.push_back(row);
                             }
                             me.dataOnServer.EquippedWeaponID = T::kStarting[0];
                             engine::Ref<C> self(&me);
                             SaveDataOnServer(
                                 me,
                                 [self, done] {
                                     if (auto* m = self.Get()) SetData(*m);
                                     if (done) done();
                                 },
                                 fail);
                         });
    }

    // Converts the record of the game's first versions, once: the converted record is saved, then
    // the old one removed.
    static void GetOldData(C& c, Action onComplete, OnFail onFail) {
        engine::Ref<C> self(&c);
        Gateway().GetPlayerData(
            C::KEYOLDDATAONSERVER,
            [self, onComplete, onFail](const std::string& text) {
                auto* me = self.Get();
                if (!me) return;
                Old old;
                try {
                    old = ReadRecord<Old>(text);
                } catch (const std::exception& e) {
                    // Left where it is: a later run may read it once it is mended.
                    L().Error(std::string(T::kName) + ": malformed " + C::KEYOLDDATAONSERVER + ": " + e.what());
                    if (onComplete) onComplete();
                    return;
                }
                if (!old.ListWeapon.empty()) {
                    auto& rows = me->dataOnServer.ListWeapon;
                    rows.clear();
                    for (const auto& o : old.ListWeapon) {
                        Row row;
                        row.WeaponID = o.WeaponID;
                        row.UpgradedTimes = {o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes};
                        row.IsUnlocked = true;
                        rows.push_back(row);
                    }
                    me->dataOnServer.EquippedWeaponID = old.EquippedWeaponID;
                }
                SaveDataOnServer(
                    *me,
                    [onComplete, onFail] {
                        Gateway().RemovePlayerData(C::KEYOLDDATAONSERVER, onComplete, [onFail](const std::string& why) {
                            Fail(onFail, std::string("\"") + C::KEYOLDDATAONSERVER + "\" could not be removed: " + why);
                        });
                    },
                    onFail);
            },
            [onComplete](const std::string&) {
                if (onComplete) onComplete();
            });
    }

    static void SaveDataOnServer(C& c, Action onComplete, OnFail onFail = nullptr) {
        if (!RecordReadForSave(c.dataRead, T::kName, C::KEYDATAONSERVER, onFail)) return;
        SaveWeaponRecord(C::KEYDATAONSERVER, Extension::SerializeObject(c.dataOnServer), std::move(onComplete),
                         std::move(onFail));
    }

    static void SetData(C& c) {
        auto& items = c.*T::items;
        items.clear();
        for (const auto& b : c.baseData.listWeapon) {
            auto g = std::make_shared<Item>();
            g->ID = b.ID;
            g->Name = b.Name;
            T::SetKind(*g, b);
            for (auto [detail, base] : {std::pair{&g->Damage, b.Damage}, std::pair{&g->Speed, b.FireRate},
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
            if (auto* row = FindRow(c.dataOnServer.ListWeapon, &Row::WeaponID, b.ID)) {
                row->UpgradedTimes.resize(4, 0);  // older rows may carry fewer counts
                g->UpgradedTimes = row->UpgradedTimes;
                g->BreakthroughTimes = row->BreakthroughTimes;
                g->Frags = row->Frags;
                g->IsUnlocked = row->IsUnlocked;
            }
            items.push_back(g);
        }
        c.listFragsBox.clear();
        for (const auto& box : c.baseData.fragsData.ListFragsBox) {
            typename C::FragsBoxData f;
            f.ID = box.ID;
            f.Name = box.Name;
            f.Price = box.Price;
            f.PriceCurrencyCode = box.PriceCurrencyCode;
            f.TimeToFree = box.TimeToFree;
            f.RandomFragsData = box.RandomFragsData;
            c.listFragsBox.push_back(std::move(f));
        }
        c.isSetData = true;
    }

    static std::shared_ptr<Item> GetDataByID(C& c, const std::string& id, bool cloneToNewObject) {
        if (id.empty()) return nullptr;
        for (const auto& g : c.*T::items)
            if (g->ID == id) return cloneToNewObject ? std::make_shared<Item>(Master::CloneObject(*g)) : g;
        return nullptr;
    }

    static const typename C::FragsBoxData* GetFragsBoxDataByID(const C& c, const std::string& id) {
        for (const auto& b : c.listFragsBox)
            if (b.ID == id) return &b;
        return nullptr;
    }

    // Applies `change` to the player's row for `id`, to a new row when there is none yet.
    template <class Change>
    static void ChangeOrAddRow(C& c, const std::string& id, Change change, bool saveOnServer) {
        auto& rows = c.dataOnServer.ListWeapon;
        if (auto* row = FindRow(rows, &Row::WeaponID, id)) {
            change(*row);
        } else {
            Row r;
            r.WeaponID = id;
            change(r);
            rows.push_back(r);
        }
        SetData(c);
        if (saveOnServer) SaveDataOnServer(c, nullptr);
    }

    static void Unlock(C& c, const std::string& id, bool saveOnServer) {
        ChangeOrAddRow(c, id, [](Row& r) { r.IsUnlocked = true; }, saveOnServer);
    }

    static void AddFrags(C& c, const std::string& id, int amount, bool saveOnServer) {
        ChangeOrAddRow(c, id, [amount](Row& r) { r.Frags += amount; }, saveOnServer);
    }

    // False when the player has no row for `id`; nothing changes then.
    static bool SubtractFrags(C& c, const std::string& id, int amount, bool saveOnServer) {
        auto* row = FindRow(c.dataOnServer.ListWeapon, &Row::WeaponID, id);
        if (!row) return false;
        row->Frags -= amount;
        SetData(c);
        if (saveOnServer) SaveDataOnServer(c, nullptr);
        return true;
    }

    static int GetFrags(C& c, const std::string& id) {
        auto* row = FindRow(c.dataOnServer.ListWeapon, &Row::WeaponID, id);
        return row ? row->Frags : 0;
    }
};

}  // namespace game::weapons
