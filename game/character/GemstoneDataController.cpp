/*
 * Keeps the player's gemstones in two layers: the catalogue and the stored record as loaded, and
 * the runtime lists, totals and chest countdowns that SetData derives from them. Bag, slot and
 * upgrade operations edit the stored record and then call Changed, which rebuilds the runtime
 * layer and saves. A rebuild also sums the slotted values and refreshes the weapon and character
 * stats, which read the gemstones back through hooks installed in Awake. Chest openings draw an
 * identifier, put it through AddGemstone and, where due, restart the free timer from the backend's
 * time; a repeating tick counts the chests down in between.
 */
#include "engine/Engine.h"
#include "game/character/GemstoneDataController.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerTime.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/Saturating.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/weapons/WeaponRows.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "platform/i18n/Localization.h"

namespace game::character {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }

// Empty pieces are kept, so the result has at least one element and parts[0] can be read even for
// an empty text. "Gemstone_Main_Damage_3_-1" gives five parts, with the level at index 3 and the
// slot at index 4.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find('_', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// The whole text must be one int: "12a", an empty text and a number too large for an int all fail.
// `out` counts only when the result is true, since "12a" still writes 12 into it.
bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Must equal the name given to ops.Add in RegisterOps, because the repeating call is found by this
// text.
constexpr const char* kTick = "TimeRemainingToOpenChestManager";

// The order is tied to the `totals` array in GetTotalValues, which pairs the two by index; a stat
// added or moved here has to be added or moved there too.
const char* const kStats[] = {"Damage", "AttackSpeed", "Accuracy", "Critical", "Health", "Armor", "MoveSpeed", "Dodge"};

// An empty std::function throws when it is called, and the hooks may be left unset.
void Call(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

// The ranges follow each other: 3 is below 4 and so Main, 5 is below 4 + 2 and so ExtraAttack, 6
// and 7 are what remains. The bag's -1 also gives none, so a caller that accepts bag entries must
// test for kBag separately.
std::optional<GemstoneDataController::GemstoneType> GemstoneDataController::TypeOfSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) return std::nullopt;
    if (slot < kMainSlots) return GemstoneType::Main;
    if (slot < kMainSlots + kExtraAttackSlots) return GemstoneType::ExtraAttack;
    return GemstoneType::ExtraBase;
}

// In the linear case level 1 is the row's plain value: Value 10 with IncreaseValue 2 gives 10 at
// level 1 and 14 at level 3.
float GemstoneDataController::ValueAtLevel(const BaseData::Gemstone& row, int level) {
    if (row.IsPercentIncreaseValue) return Master::IncreaseValues(row.Value, level, row.IncreaseValue, true);
    return row.Value + row.IncreaseValue * (static_cast<float>(level) - 1.0f);
}

// The lists are function statics, so the returned reference stays valid for the rest of the run.
// Main takes all eight stats, while the two extra types split them into body and attack stats.
const std::vector<std::string>& GemstoneDataController::StatsOfType(GemstoneType type) {
    static const std::vector<std::string> main = {"Damage", "AttackSpeed", "Accuracy", "Critical",
                                                  "Health", "Armor",       "MoveSpeed", "Dodge"};
    static const std::vector<std::string> base = {"Health", "Armor", "MoveSpeed", "Dodge"};
    static const std::vector<std::string> attack = {"Damage", "AttackSpeed", "Accuracy", "Critical"};
    switch (type) {
        case GemstoneType::ExtraBase: return base;
        case GemstoneType::ExtraAttack: return attack;
        default: return main;
    }
}

std::optional<GemstoneDataController::GemstoneType> GemstoneDataController::ParseType(const std::string& name) {
    if (name == "Main") return GemstoneType::Main;
    if (name == "ExtraBase") return GemstoneType::ExtraBase;
    if (name == "ExtraAttack") return GemstoneType::ExtraAttack;
    return std::nullopt;
}

// SetData joins the two loads: a stored entry gets its name, type and value from a catalogue row,
// so it is useful only once both are in.
void GemstoneDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &GemstoneDataController::GetBaseDataOnServer,
                        &GemstoneDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(); });
}

void GemstoneDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &GemstoneDataController::baseData, {"GemstoneDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void GemstoneDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    // A new player's bag is empty; nothing to save until it holds something.
    LoadPlayerRecord(*this, &GemstoneDataController::dataOnServer, {"GemstoneDataController", KEYDATAONSERVER},
                     std::move(onComplete), std::move(onFail), nullptr, nullptr);
}

// Until the stored record has been read, dataOnServer is only the empty default, and writing it
// would replace the player's real bag. The record is serialized here, at the call, so later edits
// need a save of their own.
void GemstoneDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "GemstoneDataController", KEYDATAONSERVER, onFail)) return;
    weapons::SaveWeaponRecord(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                              std::move(onFail));
}

void GemstoneDataController::Awake() {
    // The seams read the live records; the controller is built at start-up, so no stat rebuild
    // creates it (and re-enters itself) halfway.
    weapons::WeaponSeams::S().gemstoneTotals = [] {
        // The instance is looked up at each call instead of captured, so the hook holds no pointer
        // of its own to a controller that may be gone.
        const auto& t = GemstoneDataController::Instance()->totalValuesGet;
        weapons::WeaponSeams::StatTotals out;
        out.Damage = t.Damage;
        out.AttackSpeed = t.AttackSpeed;
        out.Accuracy = t.Accuracy;
        out.Critical = t.Critical;
        return out;
    };
    // Only entries in a slot are passed on, each with its value already computed for its level;
    // the bag has no effect on the character.
    CharacterDataController::S().slottedGemstones = [] {
        std::vector<CharacterDataController::SlottedGemstone> out;
        for (const auto& g : GemstoneDataController::Instance()->listGemstoneSet) out.push_back({g.BaseID, g.Value});
        return out;
    };
    SetData();
}

// A stored slot outside the layout goes back to the bag, joining a stack of the same gemstone.
static void ReturnStraySlots(GemstoneDataController::DataOnServer& data) {
    auto& list = data.ListGemstone;
    // The index moves on only when an entry stays in place. After an erase the next entry has slid
    // into position i and must be looked at there.
    for (size_t i = 0; i < list.size();) {
        auto& e = list[i];
        if (e.Slot == GemstoneDataController::kBag || GemstoneDataController::TypeOfSlot(e.Slot)) {
            ++i;
            continue;
        }
        // The identifier carries the slot, so it has to change along with the Slot field:
        // "Gemstone_Main_Damage_2_9" becomes "Gemstone_Main_Damage_2_-1".
        const std::string bagID = e.BaseID + "_" + std::to_string(e.Level) + "_-1";
        L().Error("GemstoneDataController: " + e.ID + " is in slot " + std::to_string(e.Slot) +
                  ", outside the slots; back to the bag as " + bagID);
        // The entry itself is left out of the search, otherwise one whose ID already reads as the
        // bag ID would be merged into itself and then erased.
        auto held = std::find_if(list.begin(), list.end(), [&](const auto& o) { return &o != &e && o.ID == bagID; });
        if (held != list.end()) {
            // The quantity is added before the erase, which moves the later elements and leaves
            // both `e` and `held` unusable.
            held->Quantity = SaturatingAdd(held->Quantity, e.Quantity);
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        e.ID = bagID;
        e.Slot = GemstoneDataController::kBag;
        ++i;
    }
}

// Derives everything anew from baseData and dataOnServer, so it can be called again after any
// change to either. Pointers and references into the runtime lists do not survive it.
void GemstoneDataController::SetData() {
    listGemstoneOwns.clear();
    listGemstoneSet.clear();
    listGemstoneNotSet.clear();
    listGemstoneChest.clear();
    // Runs before the loop so that every entry read below is in the bag or in a slot of the
    // layout. It edits the stored record in memory; the next save carries the correction to the
    // backend.
    ReturnStraySlots(dataOnServer);
    for (const auto& e : dataOnServer.ListGemstone) {
        const auto* row = GetGemstoneBaseData(e.BaseID);
        // An entry without a catalogue row, or with an unknown type, is left out of the runtime
        // lists but stays in dataOnServer, so a later catalogue that names it brings it back.
        if (!row) {
            L().Error("GemstoneDataController: no catalogue gemstone " + e.BaseID + " for " + e.ID);
            continue;
        }
        const auto type = ParseType(row->Type);
        if (!type) {
            L().Error("GemstoneDataController: the catalogue gemstone " + row->ID + " names no type: " + row->Type);
            continue;
        }
        GemstoneData g;
        g.ID = e.ID;
        g.BaseID = e.BaseID;
        g.Type = *type;
        g.Name = row->Name;
        g.Description = row->Description;
        g.Value = ValueAtLevel(*row, e.Level);
        g.IsPercentValue = row->IsPercentValue;
        g.Level = e.Level;
        g.Quantity = e.Quantity;
        g.Slot = e.Slot;
        // The price is counted in copies of the same stack and grows with the level: level 3 with
        // a step of 2 costs 3 * 2 + 1 = 7 copies. The added 1 keeps the price at one copy when the
        // step is 0.
        g.PriceForNextUpgrade = SaturatingAdd(SaturatingMul(e.Level, row->IncreasePriceForUpgrade), 1);
        listGemstoneOwns.push_back(std::move(g));
    }
    SetChests();
    // The slotted list has to be filled before GetTotalValues, which sums that list and not the
    // owned one.
    GetListGemstoneSet();
    GetListGemstoneNotSet();
    GetTotalValues();
    // Each rebuild would otherwise add one more repeating call, and the countdowns would lose
    // several seconds per second.
    CancelInvoke(kTick);
    InvokeRepeating(kTick, 1, 1);
}

// Besides summing, this pushes the new totals out to the weapons and the character, so a call can
// trigger their full rebuilds.
void GemstoneDataController::GetTotalValues() {
    totalValuesGet = TotalValuesGet{};
    // Pointers in the order of kStats. A gemstone counts towards the stat whose name occurs in its
    // ID: "Gemstone_Main_Health_2_0" with value 5 adds 5 to Health. No stat name is part of
    // another, so "MoveSpeed" cannot match "AttackSpeed".
    float* totals[] = {&totalValuesGet.Damage, &totalValuesGet.AttackSpeed, &totalValuesGet.Accuracy,
                       &totalValuesGet.Critical, &totalValuesGet.Health, &totalValuesGet.Armor,
                       &totalValuesGet.MoveSpeed, &totalValuesGet.Dodge};
    for (const auto& g : listGemstoneSet)
        for (size_t i = 0; i < std::size(kStats); ++i)
            if (g.ID.find(kStats[i]) != std::string::npos) *totals[i] += g.Value;
    // The dependent rebuilds read the totals back; one cascade at a time.
    if (_cascading) return;
    // A rebuild below that comes back here still refreshes the totals, but returns at the test
    // above instead of starting the round again.
    _cascading = true;
    auto& seams = weapons::WeaponSeams::S();
    auto& world = engine::CurrentWorld();
    // The slot is read without creating the controller, and isSetData skips one that has not been
    // built yet. The same holds for the melee weapons and the character below.
    if (auto* gun = world.SingletonSlot<weapons::GunDataController>().Get(); gun && gun->isSetData) {
        gun->SetData();
        Call(seams.gun.refreshPanel);
    }
    if (auto* melee = world.SingletonSlot<weapons::SecondWeaponDataController>().Get(); melee && melee->isSetData) {
        melee->SetData();
        Call(seams.secondWeapon.refreshPanel);
    }
    // The character comes after both weapon kinds because it reads weapon bonuses, which have just
    // been rebuilt.
    if (auto* character = world.SingletonSlot<CharacterDataController>().Get(); character && character->isSetData) {
        character->SetData(true);
        Call(S().refreshCharacterPanel);
    }
    _cascading = false;
}

// Adds up levels, not values: slotted gemstones of levels 3 and 5 score 8. Bag entries do not
// count.
int GemstoneDataController::GetTotalScore() const {
    int score = 0;
    for (const auto& g : listGemstoneSet) score = SaturatingAdd(score, g.Level);
    return score;
}

const GemstoneDataController::BaseData::Gemstone* GemstoneDataController::GetGemstoneBaseData(
    const std::string& baseID) const {
    for (const auto& g : baseData.ListGemstone)
        if (g.ID == baseID) return &g;
    return nullptr;
}

// The pointer leads into listGemstoneOwns and dies with the next SetData, so with any bag or slot
// change. Copy what is needed before calling Changed.
const GemstoneDataController::GemstoneData* GemstoneDataController::GetGemstoneData(const std::string& id) const {
    for (const auto& g : listGemstoneOwns)
        if (g.ID == id) return &g;
    return nullptr;
}

// Gives write access to the stored entry. Adding to or erasing from ListGemstone can invalidate
// the pointer, and an edit shows in the runtime lists only after Changed.
GemstoneDataController::DataOnServer::Gemstone* GemstoneDataController::GetGemstoneDataOnServer(const std::string& id) {
    for (auto& g : dataOnServer.ListGemstone)
        if (g.ID == id) return &g;
    return nullptr;
}

const GemstoneDataController::GemstoneChestData* GemstoneDataController::GetGemstoneChestData(
    const std::string& chestID) const {
    for (const auto& c : listGemstoneChest)
        if (c.ID == chestID) return &c;
    return nullptr;
}

// Refills the member from listGemstoneOwns at each call and returns a reference to it, so an
// earlier reference sees the new contents. The entries are copies of the owned ones.
const std::vector<GemstoneDataController::GemstoneData>& GemstoneDataController::GetListGemstoneSet() {
    listGemstoneSet.clear();
    for (const auto& g : listGemstoneOwns)
        if (g.Slot != kBag) listGemstoneSet.push_back(g);
    return listGemstoneSet;
}

const std::vector<GemstoneDataController::GemstoneData>& GemstoneDataController::GetListGemstoneNotSet() {
    listGemstoneNotSet.clear();
    for (const auto& g : listGemstoneOwns)
        if (g.Slot == kBag) listGemstoneNotSet.push_back(g);
    return listGemstoneNotSet;
}

std::vector<GemstoneDataController::GemstoneData> GemstoneDataController::GetListGemstoneNotSetByType(
    GemstoneType type) const {
    // Indexed by the enum's numeric value, so the order must stay that of GemstoneType: Main 0,
    // ExtraBase 1, ExtraAttack 2.
    static const char* const names[] = {"Main", "ExtraBase", "ExtraAttack"};
    std::vector<GemstoneData> out;
    for (const auto& g : listGemstoneNotSet)
        if (g.ID.find(names[int(type)]) != std::string::npos) out.push_back(g);
    return out;
}

// --- Chests.

// Seconds from the last backend time known until `text`, at least 0; 0 without a moment. A
// moment that does not read is an error line and counts as none. Unknown backend time: a whole
// period rather than a free opening on a guess.
int GemstoneDataController::SecondsUntil(const std::string& text, int period) const {
    if (text.empty()) return 0;
    const auto moment = ParseServerTime(text);
    if (!moment) {
        L().Error("GemstoneDataController: unreadable free-open moment \"" + text + "\"");
        return 0;
    }
    return std::max(SecondsUntilFreeOpen(*moment, ServerClock::Now(), period), 0);
}

// Appends without clearing, and so relies on SetData having emptied listGemstoneChest first.
void GemstoneDataController::SetChests() {
    for (const auto& chest : baseData.ListGemstoneChest) {
        GemstoneChestData c;
        c.ID = chest.ID;
        c.Name = chest.Name;
        c.Description = chest.Description;
        c.GemstoneLevels = chest.GemstoneLevels;
        c.Price = chest.Price;
        c.PriceCurrencyCode = chest.PriceCurrencyCode;
        c.TimeToFree = chest.TimeToFree;
        c.RandomGemstoneData = chest.RandomGemstoneData;
        for (const auto& e : dataOnServer.ListDateTimeToOpenGemstoneChestFree)
            if (e.GemstoneChestID == chest.ID) {
                c.DateTimeToOpenFree = e.DateTimeToOpenFree;
                break;
            }
        // A chest with no stored moment has an empty text here and is ready at once. A ready chest
        // gets 0 again at each rebuild, even if it had reached -1, so the next tick announces it
        // anew.
        c.TimeRemainingToFreeOpen = SecondsUntil(c.DateTimeToOpenFree, c.TimeToFree);
        // Opened free and still waiting for its next free time: not free again meanwhile.
        if (std::find(_awaitingFreeTime.begin(), _awaitingFreeTime.end(), c.ID) != _awaitingFreeTime.end())
            c.TimeRemainingToFreeOpen = std::max(c.TimeToFree, 1);
        listGemstoneChest.push_back(std::move(c));
    }
}

// A chest at 1 drops to 0 on one tick and is announced on the next, when it goes to -1; from there
// neither branch applies and it stays silent. The hooks run inside the loop over
// listGemstoneChest, so they must not cause a SetData, which would empty the list under it.
void GemstoneDataController::TimeRemainingToOpenChestManager() {
    for (auto& c : listGemstoneChest) {
        if (c.TimeRemainingToFreeOpen >= 1) {
            c.TimeRemainingToFreeOpen -= 1;
        } else if (c.TimeRemainingToFreeOpen == 0) {
            c.TimeRemainingToFreeOpen = -1;
            Call(S().checkDialogAlert);
            Call(S().checkMenuBadge);
        }
    }
}

bool GemstoneDataController::IsCanOpenAnyGemstoneChest() const {
    // A TimeToFree of -1 marks a chest with no free opening, whatever its countdown says. Both 0
    // and -1 in the countdown mean ready.
    for (const auto& c : listGemstoneChest)
        if (c.TimeToFree != -1 && c.TimeRemainingToFreeOpen <= 0) return true;
    return false;
}

// Takes the time from the backend, not the device, and stores the next free moment as text: a
// period of 3600 asked at 10:00:00 stores 11:00:00.
void GemstoneDataController::SetDateTimeToOpenGemstoneChestFree(const std::string& chestID) {
    L().Info("SetDateTimeToOpenGemstoneChestFree: " + chestID);
    // The answer can arrive after this controller is gone, so the callback goes through the
    // reference and gives up when it yields null.
    engine::Ref<GemstoneDataController> self(this);
    StatsDataController::Instance()->GetDateTimeOnServer(
        [self, chestID](ServerDateTime now) {
            auto* me = self.Get();
            if (!me) return;
            int period = 0;
            for (const auto& b : me->baseData.ListGemstoneChest)
                if (b.ID == chestID) {
                    period = b.TimeToFree;
                    break;
                }
            const std::string text = FormatServerTime(now + std::chrono::seconds(period));
            L().Info("SetDateTimeToOpenGemstoneChestFree: " + chestID + "-" + text);
            auto& entries = me->dataOnServer.ListDateTimeToOpenGemstoneChestFree;
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const auto& e) { return e.GemstoneChestID == chestID; });
            if (it != entries.end()) {
                L().Info("SetDateTimeToOpenGemstoneChestFree 2: " + chestID + "-" + text);
                it->DateTimeToOpenFree = text;
            } else {
                DataOnServer::DateTimeToOpenGemstoneChestFree e;
                e.GemstoneChestID = chestID;
                e.DateTimeToOpenFree = text;
                entries.push_back(e);
            }
            // Must come before SetData, because SetChests would otherwise override the countdown
            // from the new moment with a full period. Every copy of the ID is removed, as a chest
            // may have been added more than once.
            auto& waiting = me->_awaitingFreeTime;
            waiting.erase(std::remove(waiting.begin(), waiting.end(), chestID), waiting.end());
            me->SetData();
            me->SaveDataOnServer();
        },
        [chestID](const std::string& reason) {
            L().Error("SetDateTimeToOpenGemstoneChestFree: " + chestID + ": the backend time could not be read: " + reason);
        });
}

GemstoneDataController::OpenResult GemstoneDataController::OpenChest(
    const std::string& chestID, bool isOpenFree, std::function<void(const std::vector<RewardData>&)> onOpened) {
    auto* chest = const_cast<GemstoneChestData*>(GetGemstoneChestData(chestID));
    if (!chest) {
        L().Error("GemstoneDataController: no gemstone chest " + chestID);
        return OpenResult::UnknownChest;
    }
    if (isOpenFree) {
        if (chest->TimeToFree == -1 || chest->TimeRemainingToFreeOpen > 0) return OpenResult::NotReady;
        // A draw that yields nothing still restarts the timer and reaches `onOpened` as an empty
        // list, so the callback must cope with one.
        Grant(GetGemstoneFromChest(chestID), chestID, true, onOpened);
        return OpenResult::Opened;
    }
    auto* currency = economy::CurrencyController::Instance();
    const int balance = currency->GetCurrencyByCode(chest->PriceCurrencyCode);
    if (balance < chest->Price) {
        DialogController::Show("NotEnoughCurrencyDialog", {chest->PriceCurrencyCode});
        return OpenResult::NotEnoughCurrency;
    }
    // Tested before paying: while the record is unread the bag cannot be saved, and the price
    // would go out without the gemstone.
    if (!RecordReadForSave(dataRead, "GemstoneDataController", KEYDATAONSERVER, nullptr)) return OpenResult::NotReady;
    // Drawn before anything is paid: a chest that yields nothing costs nothing.
    const std::vector<RewardData> drawn = GetGemstoneFromChest(chestID);
    if (drawn.empty()) return OpenResult::UnknownChest;
    // A paid opening restarts the free timer only when the free opening was ready and exists.
    const bool restartFree = chest->TimeToFree != -1 && chest->TimeRemainingToFreeOpen <= 0;
    // The price and the bag with the gemstone go as one request, so a game that dies on the way
    // leaves both or neither; a refused request takes the gemstone out of the bag again.
    const DataOnServer before = dataOnServer;
    engine::Ref<GemstoneDataController> self(this);
    // Lives until the function returns, so both the save made inside AddGemstone and the currency
    // write below fall within its scope. Moving either out of that scope would split the request.
    PlayFabManager::OneWrite together;
    if (!AddGemstone(drawn.front().RewardID, drawn.front().Quantity)) return OpenResult::UnknownChest;
    currency->SetCurrency(
        chest->PriceCurrencyCode, balance - chest->Price,
        [self, drawn, chestID, restartFree, onOpened] {
            auto* me = self.Get();
            if (!me) return;
            if (restartFree) {
                // Entered before the backend time is asked, so a rebuild in the meantime does not
                // show the chest as free from its old stored moment.
                me->_awaitingFreeTime.push_back(chestID);
                me->SetDateTimeToOpenGemstoneChestFree(chestID);
            }
            if (onOpened) onOpened(drawn);
        },
        [self, before, chestID](const std::string& reason) {
            L().Error("GemstoneDataController: the price of " + chestID + " was not charged: " + reason);
            if (auto* me = self.Get()) {
                me->dataOnServer = before;
                // Rebuilds the lists and totals without the gemstone and saves the restored
                // record.
                me->Changed();
            }
        });
    // Means that the request was made, not that it was accepted; `onOpened` runs only from the
    // success callback.
    return OpenResult::Opened;
}

void GemstoneDataController::OpenChestFree(const std::string& chestID,
                                           std::function<void(const std::vector<RewardData>&)> onOpened) {
    const auto* chest = GetGemstoneChestData(chestID);
    // Checked before the video so that none is shown for a chest that cannot be opened. OpenChest
    // checks again afterwards, as the chest may have been opened while the video ran.
    if (!chest || chest->TimeToFree == -1 || chest->TimeRemainingToFreeOpen > 0) return;
    engine::Ref<GemstoneDataController> self(this);
    auto watched = [self, chestID, onOpened] {
        if (auto* me = self.Get()) me->OpenChest(chestID, true, onOpened);
    };
    auto notWatched = [] {
        // The alert shows texts: the terms in the player's language.
        auto& terms = engine::CurrentWorld().Service<platform::Localization>();
        DialogController::ShowConfirmAlertDialog(terms.GetTerm("WatchVideoFailed"), terms.GetTerm("WatchVideoFailedToOpenBox"),
                                                 true, false, nullptr, nullptr, "Yes", "No");
    };
    if (S().videoToOpenBox) S().videoToOpenBox(watched, notWatched);
    else watched();
}

void GemstoneDataController::Grant(const std::vector<RewardData>& rewards, const std::string& chestID,
                                   bool restartFree, const std::function<void(const std::vector<RewardData>&)>& onOpened) {
    // Not free again while the backend time is asked, nor after that request fails.
    if (restartFree) _awaitingFreeTime.push_back(chestID);
    // AddGemstone rebuilds the chests through Changed, which is why the chest has to be in
    // _awaitingFreeTime by now: its stored moment is still the old, expired one.
    if (!rewards.empty()) AddGemstone(rewards.front().RewardID, rewards.front().Quantity);
    if (restartFree) SetDateTimeToOpenGemstoneChestFree(chestID);
    if (onOpened) onOpened(rewards);
}

// Only draws; nothing is put into the bag or charged. The table names just the type, and stat and
// level are picked here: "Gemstone_Main" can become "Gemstone_Main_Critical_2_-1". Rewards after
// the first are returned as drawn.
std::vector<GemstoneDataController::RewardData> GemstoneDataController::GetGemstoneFromChest(
    const std::string& chestID) {
    const auto* chest = GetGemstoneChestData(chestID);
    if (!chest) {
        L().Error("GemstoneDataController: no gemstone chest " + chestID);
        return {};
    }
    auto list = rewards::RewardDataController::Instance()->GetRandomRewards(chest->RandomGemstoneData, 0);
    if (list.empty()) {
        L().Error("GemstoneDataController: the chest " + chestID + " yields nothing");
        return {};
    }
    const auto parts = Split(list.front().RewardID);
    const auto type = parts.size() >= 2 ? ParseType(parts[1]) : std::nullopt;
    // An empty level list is refused too, as there would be no index to draw from it.
    if (!type || chest->GemstoneLevels.empty()) {
        L().Error("GemstoneDataController: the chest " + chestID + " names no gemstone type: " + list.front().RewardID);
        return {};
    }
    auto& random = engine::CurrentWorld().GetRandom();
    // The upper bound is exclusive, so three levels give the indexes 0 to 2. The draw is over
    // positions, so a level listed twice has two chances.
    const int level = chest->GemstoneLevels[size_t(random.Range(0, int(chest->GemstoneLevels.size())))];
    const auto& stats = StatsOfType(*type);
    const std::string& stat = stats[size_t(random.Range(0, int(stats.size())))];
    list.front().RewardID += "_" + stat + "_" + std::to_string(level) + "_-1";
    L().Info("New ID: " + list.front().RewardID);
    return list;
}

// --- The bag.

void GemstoneDataController::Changed() {
    SetData();
    SaveDataOnServer();
}

bool GemstoneDataController::AddGemstone(const std::string& gemstoneID, int quantity) {
    // A chest identifier is replaced by one draw, and all `quantity` copies are of that same
    // gemstone; the quantity in the drawn reward is not used.
    if (gemstoneID.find("GemstoneChest") != std::string::npos) {
        const auto drawn = GetGemstoneFromChest(gemstoneID);
        return !drawn.empty() && AddGemstone(drawn.front().RewardID, quantity);
    }
    const auto parts = Split(gemstoneID);
    int level = 0, high = 0;
    const auto type = parts.size() >= 2 && parts[0] == "Gemstone" ? ParseType(parts[1]) : std::nullopt;
    // Four parts with two numbers at the end make a range: "Gemstone_Main_1_3" draws a level from
    // 1 to 3. "Gemstone_Main_Damage_3" also has four parts, but "Damage" is no number, so it falls
    // through as a plain gemstone.
    if (type && parts.size() == 4 && ParseInt(parts[2], level) && ParseInt(parts[3], high) && level <= high) {
        // A level range: a stat of the type and a level within the range.
        auto& random = engine::CurrentWorld().GetRandom();
        // The exclusive upper bound needs high + 1, which would overflow at the largest int; there
        // the bound is `high` itself.
        const int drawnLevel = high < std::numeric_limits<int>::max() ? random.Range(level, high + 1) : random.Range(level, high);
        const auto& stats = StatsOfType(*type);
        const std::string& stat = stats[size_t(random.Range(0, int(stats.size())))];
        // The built identifier has five parts, so the second call cannot take the range branch
        // again and the recursion ends.
        return AddGemstone(parts[0] + "_" + parts[1] + "_" + stat + "_" + std::to_string(drawnLevel) + "_-1", quantity);
    }
    if (!type || parts.size() < 4 || !ParseInt(parts[3], level) || level < 1 || quantity < 1) {
        L().Error("GemstoneDataController: not a gemstone identifier: " + gemstoneID);
        return false;
    }
    const std::string baseID = parts[0] + "_" + parts[1] + "_" + parts[2];
    const std::string bagID = baseID + "_" + std::to_string(level) + "_-1";
    // Equal type, stat and level give the same ID, so such copies share one stack instead of
    // adding entries.
    if (auto* held = GetGemstoneDataOnServer(bagID)) {
        held->Quantity = SaturatingAdd(held->Quantity, quantity);
    } else {
        DataOnServer::Gemstone g;
        g.ID = bagID;
        g.BaseID = baseID;
        g.Level = level;
        g.Slot = kBag;
        g.Quantity = quantity;
        dataOnServer.ListGemstone.push_back(g);
    }
    Changed();
    Call(S().checkDialogAlert);
    Call(S().checkMenuBadge);
    return true;
}

bool GemstoneDataController::SetGemstoneToSlot(const std::string& bagID, int slot) {
    auto* stack = GetGemstoneDataOnServer(bagID);
    const auto slotType = TypeOfSlot(slot);
    // The type is read from the catalogue row, not from the ID, so a stack without a row cannot be
    // slotted.
    const auto* row = stack ? GetGemstoneBaseData(stack->BaseID) : nullptr;
    const auto type = row ? ParseType(row->Type) : std::nullopt;
    if (!stack || stack->Slot != kBag || !slotType || !type || *type != *slotType) {
        L().Error("GemstoneDataController: " + bagID + " cannot go into slot " + std::to_string(slot));
        return false;
    }
    for (const auto& e : dataOnServer.ListGemstone)
        if (e.Slot == slot) {
            L().Error("GemstoneDataController: slot " + std::to_string(slot) + " already holds " + e.ID);
            return false;
        }
    DataOnServer::Gemstone g;
    // The new entry is filled in before the stack is changed, because the erase and the push_back
    // below can both invalidate `stack`.
    g.ID = stack->BaseID + "_" + std::to_string(stack->Level) + "_" + std::to_string(slot);
    g.BaseID = stack->BaseID;
    g.Level = stack->Level;
    g.Slot = slot;
    g.Quantity = 1;
    // A stack of 3 becomes 2 beside the new slot entry; the last copy removes the stack, so no
    // entry of quantity 0 is left.
    if (stack->Quantity > 1) {
        stack->Quantity -= 1;
    } else {
        auto& list = dataOnServer.ListGemstone;
        list.erase(list.begin() + (stack - list.data()));
    }
    dataOnServer.ListGemstone.push_back(g);
    Changed();
    return true;
}

bool GemstoneDataController::RemoveGemstoneFromSlot(const std::string& id) {
    auto* entry = GetGemstoneDataOnServer(id);
    if (!entry || entry->Slot == kBag) {
        L().Error("GemstoneDataController: no slotted gemstone " + id);
        return false;
    }
    const std::string bagID = entry->BaseID + "_" + std::to_string(entry->Level) + "_-1";
    // With a matching stack in the bag the slot entry is folded into it and erased; without one
    // the entry itself becomes the stack, by changing its ID and slot.
    if (auto* held = GetGemstoneDataOnServer(bagID)) {
        held->Quantity = SaturatingAdd(held->Quantity, entry->Quantity);
        auto& list = dataOnServer.ListGemstone;
        list.erase(list.begin() + (entry - list.data()));
    } else {
        entry->ID = bagID;
        entry->Slot = kBag;
    }
    Changed();
    return true;
}

std::string GemstoneDataController::UpgradeGemstone(const std::string& id) {
    const auto* r = GetGemstoneData(id);
    // A level at the int's top has no next one.
    if (!r || r->Slot != kBag || r->Quantity < r->PriceForNextUpgrade || r->Level == std::numeric_limits<int>::max())
        return "";
    const std::string baseID = r->BaseID;
    // With a price step of 1, a stack of 5 at level 2 costs 2 * 1 + 1 = 3 copies: 2 stay and one
    // gemstone of level 3 is added.
    const int level = r->Level, rest = r->Quantity - r->PriceForNextUpgrade;
    const std::string next = baseID + "_" + std::to_string(level + 1) + "_-1";
    if (auto* held = GetGemstoneDataOnServer(next)) {
        held->Quantity = SaturatingAdd(held->Quantity, 1);
    } else {
        DataOnServer::Gemstone g;
        g.ID = next;
        g.BaseID = baseID;
        g.Level = level + 1;
        g.Slot = kBag;
        g.Quantity = 1;
        dataOnServer.ListGemstone.push_back(g);
    }
    auto& list = dataOnServer.ListGemstone;
    // Searched only now, since the push_back above may have moved the elements.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.ID == id; });
    if (it != list.end()) {
        if (rest <= 0) list.erase(it);
        else it->Quantity = rest;
    }
    Changed();
    return next;
}

// Reads the list from the last rebuild, so it reflects stored changes only once SetData has run.
bool GemstoneDataController::IsCanUpgradeAnyGemstone() const {
    for (const auto& g : listGemstoneNotSet)
        if (g.Quantity >= g.PriceForNextUpgrade) return true;
    return false;
}

}  // namespace game::character
