#pragma once
// The loading, saving, frags and unlocking that the gun and the melee controllers share. `T` names
// the controller and, as member pointers, the fields whose names differ between the two records
// (the stored names must stay as they are); it is included only by the two controllers' sources.
#include <exception>
#include <memory>
#include <string>

#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/weapons/WeaponRows.h"

namespace game::weapons {

template <class T>
struct WeaponDataOps {
    using C = typename T::Controller;
    using Row = typename T::Row;
    using Item = typename T::Item;
    using Old = typename T::Old;
    using BaseData = typename C::BaseData;
    using DataOnServer = typename C::DataOnServer;

    static engine::Log& L() { return engine::CurrentWorld().GetLog(); }
    static PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
    static std::string Malformed(const char* key, const std::exception& e) {
        return std::string(T::kName) + ": malformed " + key + ": " + e.what();
    }

    static void GetAndSetData(C& c, Action onComplete, Action onFail) {
        engine::Ref<C> self(&c);
        GetBaseDataOnServer(
            c,
            [self, onComplete, onFail] {
                auto* me = self.Get();
                if (!me) return;
                GetDataOnServer(
                    *me,
                    [self, onComplete] {
                        auto* m = self.Get();
                        if (!m) return;
                        GetOldData(*m, [self, onComplete] {
                            if (auto* g = self.Get()) SetData(*g);
                            if (onComplete) onComplete();
                        });
                    },
                    onFail);
            },
            onFail);
    }

    static void GetBaseDataOnServer(C& c, Action onComplete, Action onFail) {
        engine::Ref<C> self(&c);
        Gateway().GetTitleData(
            C::KEYBASEDATAONSERVER,
            [self, onComplete, onFail](const std::string& text) {
                auto* me = self.Get();
                if (!me) return;
                try {
                    me->baseData = economy::ReadRecord<BaseData>(text);
                } catch (const std::exception& e) {
                    L().Error(Malformed(C::KEYBASEDATAONSERVER, e));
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
                L().Warning(std::string(T::kName) + ": no " + C::KEYBASEDATAONSERVER + "; an empty table is used");
                me->baseData = BaseData{};
                if (onComplete) onComplete();
            });
    }

    static void GetDataOnServer(C& c, Action onComplete, Action onFail) {
        engine::Ref<C> self(&c);
        Gateway().GetPlayerData(
            C::KEYDATAONSERVER,
            [self, onComplete, onFail](const std::string& text) {
                auto* me = self.Get();
                if (!me) return;
                try {
                    me->dataOnServer = economy::ReadRecord<DataOnServer>(text);
                    me->dataRead = true;
                } catch (const std::exception& e) {
                    L().Error(Malformed(C::KEYDATAONSERVER, e));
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
                // A new account starts from the starting weapons, not from an earlier account's.
                me->dataOnServer = DataOnServer{};
                me->dataRead = true;
                for (const char* id : T::kStarting) {
                    Row row;
                    row.*T::rowID = id;
                    row.IsUnlocked = true;
                    (me->dataOnServer.*T::rows).push_back(row);
                }
                me->dataOnServer.*T::equipped = T::kStarting[0];
                SaveDataOnServer(
                    *me,
                    [self, onComplete] {
                        if (auto* m = self.Get()) SetData(*m);
                        if (onComplete) onComplete();
                    },
                    onFail);
            });
    }

    static void GetOldData(C& c, Action onComplete) {
        engine::Ref<C> self(&c);
        Gateway().GetPlayerData(
            C::KEYOLDDATAONSERVER,
            [self, onComplete](const std::string& text) {
                auto* me = self.Get();
                if (!me) return;
                Old old;
                try {
                    old = economy::ReadRecord<Old>(text);
                } catch (const std::exception& e) {
                    // Left where it is: a later run may read it once it is mended.
                    L().Error(Malformed(C::KEYOLDDATAONSERVER, e));
                    if (onComplete) onComplete();
                    return;
                }
                if (!(old.*T::oldRows).empty()) {
                    auto& rows = me->dataOnServer.*T::rows;
                    rows.clear();
                    for (const auto& o : old.*T::oldRows) {
                        Row row;
                        row.*T::rowID = o.*T::oldRowID;
                        row.UpgradedTimes = {o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes};
                        row.IsUnlocked = true;
                        rows.push_back(row);
                    }
                    me->dataOnServer.*T::equipped = old.*T::oldEquipped;
                }
                SaveDataOnServer(*me, [onComplete] {
                    Gateway().RemovePlayerData(C::KEYOLDDATAONSERVER, onComplete, nullptr);
                });
            },
            [onComplete](const std::string&) {
                if (onComplete) onComplete();
            });
    }

    static void SaveDataOnServer(C& c, Action onComplete, Action onFail = nullptr) {
        if (!c.dataRead) {
            // Written before the stored record was read, it would replace what the player holds.
            L().Error(std::string(T::kName) + ": the player record is not loaded yet; nothing saved");
            if (onFail) onFail();
            return;
        }
        SaveWeaponRecord(C::KEYDATAONSERVER, Extension::SerializeObject(c.dataOnServer), std::move(onComplete),
                         std::move(onFail));
    }

    static void SetData(C& c) {
        auto& items = c.*T::items;
        items.clear();
        for (const auto& b : c.baseData.*T::baseList) {
            auto g = std::make_shared<Item>();
            g->ID = b.ID;
            g->Name = b.Name;
            T::SetKind(*g, b);
            for (auto [detail, base] : {std::pair{&g->Damage, b.Damage}, std::pair{&((*g).*T::speed), b.FireRate},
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
            if (auto* row = FindRow(c.dataOnServer.*T::rows, T::rowID, b.ID)) {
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
        auto& rows = c.dataOnServer.*T::rows;
        if (auto* row = FindRow(rows, T::rowID, id)) {
            change(*row);
        } else {
            Row r;
            r.*T::rowID = id;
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
        auto* row = FindRow(c.dataOnServer.*T::rows, T::rowID, id);
        if (!row) return false;
        row->Frags -= amount;
        SetData(c);
        if (saveOnServer) SaveDataOnServer(c, nullptr);
        return true;
    }

    static int GetFrags(C& c, const std::string& id) {
        auto* row = FindRow(c.dataOnServer.*T::rows, T::rowID, id);
        return row ? row->Frags : 0;
    }
};

}  // namespace game::weapons
