/*
 * Keeps the player's match items and buff items, joining a catalogue from the backend with the
 * player's stored holdings. Changes are made to dataOnServer first; SetData then rebuilds the
 * runtime lists from it, and a save follows where asked for. Code that edits the record has to
 * call SetData before others read the lists. A purchase is different: it sends the gem charge and
 * the new record together and changes the holdings here only after the backend has accepted them.
 * Saved adds of match items are also noted separately, so that they outlast the next match start.
 */
#include "game/economy/ItemDataController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "game/backend/RecordLoading.h"
#include "game/economy/CurrencyController.h"

namespace game::economy {

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

// A plain copy would still share the Parameters vector through its pointer, so the vector is
// copied as well and the clone can be changed freely.
template <class T>
T CloneEntry(const T& from) {
    T copy = from;
    if (from.Parameters) copy.Parameters = std::make_shared<std::vector<float>>(*from.Parameters);
    return copy;
}

// Without clone the caller gets the live list entry. SetData puts new objects in the list, so an
// entry kept across a rebuild no longer follows the holdings; look it up again by ID.
template <class T>
std::shared_ptr<T> FindRuntime(const std::vector<std::shared_ptr<T>>& list, const std::string& id, bool clone) {
    if (id.empty()) return nullptr;
    for (const auto& e : list)
        if (e->ID == id) return clone ? std::make_shared<T>(CloneEntry(*e)) : e;
    return nullptr;
}

// The result points into the vector and is invalid after the next push_back or erase, so use it at
// once.
template <class T>
T* FindStored(std::vector<T>& list, const std::string& id) {
    for (auto& e : list)
        if (e.ID == id) return &e;
    return nullptr;
}

}  // namespace

std::string ItemDataController::ToJson(const DataOnServer& data) { return game::DumpJson(game::ToJson(data)); }

ItemDataController::DataOnServer ItemDataController::DataFromJson(const std::string& text) {
    return ReadRecord<DataOnServer>(text);
}

ItemDataController::BaseData ItemDataController::BaseFromJson(const std::string& text) {
    BaseData b = ReadRecord<BaseData>(text);
    // The finite test is needed besides the sign test because NaN is not below 0 and would pass
    // it. Buy later rounds this price and turns it into a gem count.
    for (const auto* list : {&b.listItem, &b.listBuffItem})
        for (const auto& e : *list)
            if (!std::isfinite(e.Price) || e.Price < 0) throw std::runtime_error("item " + e.ID + " has a bad price");
    // Rows and the match record read a buff's percentage from its first parameter.
    for (const auto& e : b.listBuffItem)
        if (!e.Parameters || e.Parameters->empty()) throw std::runtime_error("buff item " + e.ID + " has no parameters");
    return b;
}

void ItemDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    // The catalogue has to be there before the record: SetData walks the catalogue, and with an
    // empty one the runtime lists would come out empty whatever the player holds.
    LoadTableThenRecord(*this, &ItemDataController::GetBaseDataOnServer,
                        &ItemDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void ItemDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &ItemDataController::baseData,
                   {"ItemDataController", KEYBASEDATAONSERVER, TableNeed::Required}, std::move(onComplete),
                   std::move(onFail), BaseFromJson);
}

void ItemDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    // Grants of an earlier account or session are not this record's.
    grantedSinceMatchEnd.clear();
    LoadPlayerRecord(
        *this, &ItemDataController::dataOnServer, {"ItemDataController", KEYDATAONSERVER}, std::move(onComplete),
        std::move(onFail),
        [](ItemDataController& me, Action done, OnFail) {
            me.SetData();
            if (done) done();
        },
        // A new account starts empty, not with what an earlier account of this run held.
        [](ItemDataController& me, Action done, OnFail fail) {
            engine::Ref<ItemDataController> self(&me);
            // Here the lists are rebuilt and done is called only after the first record has been
            // written; if that write fails, fail is called instead.
            me.SaveDataOnServer(
                [self, done] {
                    if (auto* m = self.Get()) m->SetData();
                    if (done) done();
                },
                fail);
        },
        DataFromJson);
}

void ItemDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    Gateway().SetPlayerData(KEYDATAONSERVER, ToJson(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// The catalogue decides what appears and in which order. An item not held is listed with quantity
// 0, while a holding whose ID has left the catalogue gets no entry but stays in the record.
void ItemDataController::SetData() {
    listItem->clear();
    listBuffItem->clear();
    listBuffItemUsing->clear();
    for (const auto& b : baseData.listItem) {
        auto e = std::make_shared<ItemData>();
        // Copies only the catalogue part and leaves the quantity at 0. Parameters still points to
        // the catalogue's own vector, so changing it through a runtime entry would change the
        // catalogue; ask for a clone to do that.
        static_cast<ItemBaseData&>(*e) = b;
        if (auto* s = FindStored(dataOnServer.listItem, b.ID)) e->Quantity = s->Quantity;
        listItem->push_back(e);
    }
    for (const auto& b : baseData.listBuffItem) {
        auto e = std::make_shared<BuffItemData>();
        static_cast<ItemBaseData&>(*e) = b;
        if (auto* s = FindStored(dataOnServer.listBuffItem, b.ID)) {
            e->Quantity = s->Quantity;
            e->IsUsing = s->IsUsing;
        }
        listBuffItem->push_back(e);
        // Both lists hold the same object, so a change made through one shows in the other.
        if (e->IsUsing) listBuffItemUsing->push_back(e);
    }
}

std::shared_ptr<ItemDataController::ItemData> ItemDataController::GetItemDataByID(const std::string& id, bool clone) {
    return FindRuntime(*listItem, id, clone);
}

std::shared_ptr<ItemDataController::BuffItemData> ItemDataController::GetBuffItemDataByID(const std::string& id,
                                                                                          bool clone) {
    return FindRuntime(*listBuffItem, id, clone);
}

// Searches match items only, not buffs. The result is a copy either way; clone only decides
// whether its Parameters vector is separate from the catalogue's.
std::optional<ItemDataController::ItemBaseData> ItemDataController::GetItemBaseDataByID(const std::string& id,
                                                                                        bool clone) {
    if (id.empty()) return std::nullopt;
    for (const auto& b : baseData.listItem)
        if (b.ID == id) return clone ? CloneEntry(b) : b;
    return std::nullopt;
}

// With a save, onComplete waits for the backend. Without one it runs before this returns, and
// onFail is not used because nothing can fail.
void ItemDataController::Finish(bool save, Action onComplete, OnFail onFail) {
    if (save)
        SaveDataOnServer(std::move(onComplete), std::move(onFail));
    else if (onComplete)
        onComplete();
}

void ItemDataController::AddItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete,
                                 OnFail onFail) {
    if (auto* s = FindStored(dataOnServer.listItem, itemID))
        s->Quantity += quantity;
    else
        dataOnServer.listItem.push_back({itemID, quantity});
    // A saved add is a grant or a purchase (a pickup in a match is not saved).
    if (saveOnServer) {
        // Kept apart from the record because a match start replaces the held items with exactly
        // this list.
        if (auto* g = FindStored(grantedSinceMatchEnd, itemID))
            g->Quantity += quantity;
        else
            grantedSinceMatchEnd.push_back({itemID, quantity});
    }
    SetData();
    Finish(saveOnServer, std::move(onComplete), std::move(onFail));
}

// A buff held for the first time starts switched off. Buffs are not noted in grantedSinceMatchEnd,
// since a match start does not clear them.
void ItemDataController::AddBuffItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete,
                                     OnFail onFail) {
    if (auto* s = FindStored(dataOnServer.listBuffItem, itemID))
        s->Quantity += quantity;
    else
        dataOnServer.listBuffItem.push_back({itemID, quantity, false});
    SetData();
    Finish(saveOnServer, std::move(onComplete), std::move(onFail));
}

void ItemDataController::ConsumeItem(const std::string& itemID, int /*quantity*/, bool saveOnServer,
                                     Action onComplete, OnFail onFail) {
    auto& list = dataOnServer.listItem;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.ID == itemID; });
    if (it == list.end()) {
        // Callers check the holding first; nothing held is nothing to take.
        if (onComplete) onComplete();
        return;
    }
    it->Quantity -= 1;
    if (it->Quantity < 0) list.erase(it);
    SetData();
    Finish(saveOnServer, std::move(onComplete), std::move(onFail));
}

void ItemDataController::ConsumeBuffItem(const std::string& itemID, int quantity, bool saveOnServer,
                                         Action onComplete, OnFail onFail) {
    auto& list = dataOnServer.listBuffItem;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.ID == itemID; });
    if (it == list.end()) {
        if (onComplete) onComplete();
        return;
    }
    it->Quantity -= quantity;
    // With 2 held, taking 2 leaves an entry of 0 that is switched off, while taking 3 gives -1 and
    // removes the entry.
    if (it->Quantity < 0)
        list.erase(it);
    else if (it->Quantity == 0)
        it->IsUsing = false;  // the last unit is spent: no further match gets the buff for free
    SetData();
    Finish(saveOnServer, std::move(onComplete), std::move(onFail));
}

void ItemDataController::ConsumeBuffItemUsing(int quantity) {
    if (listBuffItemUsing->empty()) return;
    std::vector<std::string> ids;
    // The IDs are copied first because ConsumeBuffItem runs SetData, which clears and refills
    // listBuffItemUsing; looping over that list directly would use invalid iterators. Each buff is
    // saved by its own write.
    for (const auto& e : *listBuffItemUsing) ids.push_back(e->ID);
    for (const auto& id : ids) ConsumeBuffItem(id, quantity, true);
}

void ItemDataController::SetUsing(const std::string& itemID, bool on, Action onComplete, OnFail onFail) {
    auto* s = FindStored(dataOnServer.listBuffItem, itemID);
    // Switching on needs at least one unit, but switching off is allowed at 0, so a buff cannot
    // get stuck on.
    if (!s || (on && s->Quantity <= 0)) {
        L().Error("ItemDataController: buff item " + itemID + " is not held");
        Fail(onFail, "buff item " + itemID + " is not held");
        return;
    }
    s->IsUsing = on;
    // The lists are rebuilt before the character, so that a rebuild reading the buffs in use finds
    // the new state.
    SetData();
    Gateway().RebuildCharacter();
    SaveDataOnServer(std::move(onComplete), std::move(onFail));
}

void ItemDataController::UseItem(const std::string& itemID, Action onComplete, OnFail onFail) {
    SetUsing(itemID, true, std::move(onComplete), std::move(onFail));
}

void ItemDataController::UnUseItem(const std::string& itemID, Action onComplete, OnFail onFail) {
    SetUsing(itemID, false, std::move(onComplete), std::move(onFail));
}

// Also drops the noted grants, so what was added before this call does not reach the next match.
// Buffs are untouched, and nothing is saved here: the cleared list reaches the backend with the
// next save.
void ItemDataController::ResetItem() {
    dataOnServer.listItem.clear();
    grantedSinceMatchEnd.clear();
    SetData();
    Gateway().RebuildCharacter();
}

// If 2 units are left over and 1 is bought afterwards, the record holds 3 but the match starts
// with 1. The change stays in memory until a later save.
void ItemDataController::ResetItemAtMatchStart() {
    // What this match brings in is counted once: a later start keeps nothing of it.
    dataOnServer.listItem = std::move(grantedSinceMatchEnd);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    grantedSinceMatchEnd.clear();
    SetData();
    Gateway().RebuildCharacter();
}

void ItemDataController::Buy(bool buff, const std::string& itemID, Action onComplete, OnFail onFail) {
    std::shared_ptr<ItemBaseData> entry;
    if (buff)
        entry = GetBuffItemDataByID(itemID);
    else
        entry = GetItemDataByID(itemID);
    if (!entry) {
        L().Error("ItemDataController: no item " + itemID + " to buy");
        Fail(onFail, "no item " + itemID + " to buy");
        return;
    }
    // From here to the request the balance must not change: the charge is sent as a new total, not
    // as a difference.
    auto* currency = CurrencyController::Instance();
    const int balance = currency->Gem();
    // Whole gems only: a fractional price costs the next whole gem, never less than it shows.
    const double cost = std::ceil(double(entry->Price));
    // A price of 2.5 becomes 3, so a balance of 2 is refused. The comparison is made in double,
    // and a cost that passes is no larger than the balance, so the cast for the charge fits an
    // int.
    if (cost > balance) {
        Fail(onFail, itemID + " costs " + std::to_string(int(cost)) + " gems, " + std::to_string(balance) + " held");
        return;
    }
    // The charge and the record with the unit go as one request, so a purchase interrupted at
    // any moment leaves both or neither. The unit joins the record here once the backend has
    // them; writing the record again then keeps a write of it asked for meanwhile from
    // dropping the unit.
    DataOnServer withUnit = dataOnServer;
    // Applied to the copy alone, so a refused request leaves the holdings in memory unchanged. The
    // references it captures are fine because it runs before Buy returns.
    auto add = [&buff, &itemID](DataOnServer& d) {
        if (buff) {
            if (auto* s = FindStored(d.listBuffItem, itemID)) s->Quantity += 1;
            else d.listBuffItem.push_back({itemID, 1, false});
        } else if (auto* s = FindStored(d.listItem, itemID)) {
            s->Quantity += 1;
        } else {
            d.listItem.push_back({itemID, 1});
        }
    };
    add(withUnit);
    engine::Ref<ItemDataController> self(this);
    auto& gw = Gateway();
    // Both writes have to stay between this call and EndOneWrite; one moved outside would no
    // longer succeed or fail with the other.
    gw.BeginOneWrite();
    // Only the gem half carries onFail. The record half passes nullptr, so the caller is not told
    // twice about one failed request.
    currency->SetGem(balance - int(cost), nullptr, [itemID, onFail](const std::string& reason) {
        Fail(onFail, "the gems for " + itemID + " could not be taken: " + reason);
    });
    gw.SetPlayerData(
        KEYDATAONSERVER, ToJson(withUnit),
        [self, buff, itemID, onComplete] {
            auto* me = self.Get();
            // The backend already has the unit at this point, so a component that is gone loses
            // nothing of the purchase; only onComplete is not called.
            if (!me) return;
            // Adding with a save also notes a match item as granted, which carries it through the
            // next match start. onComplete does not wait for this second write.
            if (buff) me->AddBuffItem(itemID, 1, true);
            else me->AddItem(itemID, 1, true);
            if (onComplete) onComplete();
        },
        nullptr);
    gw.EndOneWrite();
}

void ItemDataController::BuyItem(const std::string& itemID, Action onComplete, OnFail onFail) {
    Buy(false, itemID, std::move(onComplete), std::move(onFail));
}

void ItemDataController::BuyBuffItem(const std::string& itemID, Action onComplete, OnFail onFail) {
    Buy(true, itemID, std::move(onComplete), std::move(onFail));
}

}  // namespace game::economy
