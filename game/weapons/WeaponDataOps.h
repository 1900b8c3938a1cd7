/*
 * Joins the catalogue in baseData with the player's rows in dataOnServer to build the runtime
 * weapons, their ratings and the frag boxes, and sends changed rows back to the backend. Loading
 * is a chain: catalogue, player record, old record, then SetData. SetData is the hub: it clears
 * and rebuilds the runtime lists, so code that edits rows calls it afterwards, and prices and
 * checks that read runtime items lag behind the rows until it has run. Items and pointers fetched
 * before a SetData describe the earlier state. Backend callbacks hold the controller through
 * engine::Ref and test it again, because it may be gone when the answer arrives.
 */
#pragma once
// What the gun and the melee controllers share: loading, saving and the legacy conversion, the
// stat, rating and price formulas, upgrades, breakthroughs, buying, frags and the frag boxes. `T`
// names the controller, its log name, its starting weapons, its runtime lists and what only one
// kind does (log lines, the melee buy's single save); it is included only by the two sources.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerTime.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/DecimalRounding.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/foundation/Saturating.h"
#include "game/weapons/WeaponRows.h"

namespace game::weapons {

// Holds no data of its own: the functions are static and work on the controller passed in.
// T::kStarting needs at least one id, because its first entry becomes the equipped weapon of a new
// account.
template <class T>
struct WeaponDataOps {
    using C = typename T::Controller;
    using S = typename C::Schema;
    using Row = typename S::Row;
    using Item = typename S::Item;
    using Old = typename S::Old;
    using DataOnServer = typename C::DataOnServer;

    static engine::Log& L() { return engine::CurrentWorld().GetLog(); }
    // The player's rows. The members the two kinds name apart are reached through the schema's
    // member pointers (S::kRows, S::kRowID, ...).
    static auto& Rows(C& c) { return c.dataOnServer.*S::kRows; }
    static PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

    // Runs the three loads one after the other, each started from the success callback of the one
    // before. The order matters: a new account calls SetData during the second load and needs the
    // catalogue by then, and GetOldData decides by storedRecordFound, which the second load sets.
    // A failure in the first two goes to onFail and ends the chain.
    static void GetAndSetData(C& c, Action onComplete, OnFail onFail) {
        engine::Ref<C> self(&c);
        GetBaseDataOnServer(
            c,
            [self, onComplete, onFail] {
                auto* me = self.Get();
                // A controller destroyed during the wait ends the chain here with neither callback
                // called.
                if (!me) return;
                GetDataOnServer(
                    *me,
                    [self, onComplete, onFail] {
                        auto* m = self.Get();
                        if (!m) return;
                        GetOldData(
                            *m,
                            [self, onComplete] {
                                // The final rebuild comes after the conversion, which may have
                                // replaced the rows and the equipped weapon. Unlike the earlier
                                // steps, onComplete is called even when the controller is gone.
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
        LoadTitleTable(c, &C::baseData, {T::kName, C::KEYBASEDATAONSERVER, TableNeed::Required, false},
                       std::move(onComplete), std::move(onFail));
    }

    // Fills dataOnServer and notes in storedRecordFound whether the backend had a record. When it
    // had none, the starting rows are created and saved before the load counts as complete.
    static void GetDataOnServer(C& c, Action onComplete, OnFail onFail) {
        LoadPlayerRecord(
            c, &C::dataOnServer, {T::kName, C::KEYDATAONSERVER}, std::move(onComplete), std::move(onFail),
            [](C& me, Action done, OnFail) {
                me.storedRecordFound = true;
                if (done) done();
            },
            [](C& me, Action done, OnFail fail) {
                me.storedRecordFound = false;
                // A new account starts from the starting weapons, not from an earlier account's.
                for (const char* id : T::kStarting) {
                    Row row;
                    row.*S::kRowID = id;
                    row.IsUnlocked = true;
                    Rows(me).push_back(row);
                }
                // The first starting weapon is the equipped one, so the new record names a weapon
                // that it also holds as an unlocked row.
                me.dataOnServer.*S::kEquipped = T::kStarting[0];
                engine::Ref<C> self(&me);
                SaveDataOnServer(
                    me,
                    [self, done] {
                        // Runs only after the save has succeeded; a failed save goes to the load's
                        // onFail without building the runtime lists here.
                        if (auto* m = self.Get()) SetData(*m);
                        if (done) done();
                    },
                    fail);
            });
    }

    // Converts the record of the game's first versions, once: the converted record is saved, then
    // the old one removed. A player whose current record was stored already keeps it: the old
    // record is only removed, so progress made since is never replaced by the old rows.
    static void GetOldData(C& c, Action onComplete, OnFail onFail) {
        engine::Ref<C> self(&c);
        Gateway().GetPlayerData(
            C::KEYOLDDATAONSERVER,
            [self, onComplete, onFail](const std::string& text) {
                auto* me = self.Get();
                if (!me) return;
                // Parsed into a separate object, so text that fails to parse leaves the current
                // rows untouched.
                Old old;
                try {
                    old = ReadRecord<Old>(text);
                } catch (const std::exception& e) {
                    // Left where it is: a later run may read it once it is mended.
                    L().Error(std::string(T::kName) + ": malformed " + C::KEYOLDDATAONSERVER + ": " + e.what());
                    // An unreadable old record does not block the load: it is logged, and the
                    // chain goes on with the rows already held.
                    if (onComplete) onComplete();
                    return;
                }
                // Shared by two paths: called directly when the current record is kept, and passed
                // as the save's success callback after a conversion. In the second case the old
                // record therefore outlives a failed save, and the conversion can be tried again
                // on a later load.
                auto remove = [onComplete, onFail] {
                    Gateway().RemovePlayerData(C::KEYOLDDATAONSERVER, onComplete, [onFail](const std::string& why) {
                        Fail(onFail, std::string("\"") + C::KEYOLDDATAONSERVER + "\" could not be removed: " + why);
                    });
                };
                const auto& oldRows = old.*S::kOldRows;
                if (!oldRows.empty() && me->storedRecordFound) {
                    L().Warning(std::string(T::kName) + ": " + C::KEYDATAONSERVER + " is kept; the rows of " +
                                C::KEYOLDDATAONSERVER + " are dropped");
                    remove();
                    return;
                }
                if (!oldRows.empty()) {
                    auto& rows = Rows(*me);
                    // Only reached when no current record was stored, so what is cleared here is
                    // the set of starting weapons just added for the new account.
                    rows.clear();
                    for (const auto& o : oldRows) {
                        Row row;
                        row.*S::kRowID = o.*S::kOldRowID;
                        // The old record kept one count per weapon, while the current one keeps a
                        // count per stat. The old count is given to all four: 3 upgrades become 3
                        // for damage, speed, accuracy and critical alike.
                        row.UpgradedTimes =
                            NewUpgradeCounts({o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes, o.UpgradedTimes});
                        row.IsUnlocked = true;
                        rows.push_back(row);
                    }
                    me->dataOnServer.*S::kEquipped = old.*S::kOldEquipped;
                }
                // Also reached when the old record has no rows: the current record is saved as it
                // stands and the empty old one is then removed.
                SaveDataOnServer(*me, remove, onFail);
            },
            [onComplete](const std::string&) {
                // A failed read of the old record completes the load instead of failing it, since
                // the current record is enough to go on with.
                if (onComplete) onComplete();
            });
    }

    // Writes the whole of dataOnServer, not just the changed row, so it carries any other local
    // change made up to this moment.
    static void SaveDataOnServer(C& c, Action onComplete, OnFail onFail = nullptr) {
        // When this check refuses, nothing is serialized or sent. The check receives onFail, so
        // the refusal is its to report.
        if (!RecordReadForSave(c.dataRead, T::kName, C::KEYDATAONSERVER, onFail)) return;
        SaveWeaponRecord(C::KEYDATAONSERVER, Extension::SerializeObject(c.dataOnServer), std::move(onComplete),
                         std::move(onFail));
    }

    using ValueDetail = typename Item::ValueDetail;
    using ItemBase = typename S::ItemBase;
    using Ratings = typename S::RatingValues;
    using Box = typename C::FragsBoxData;

    // The stats by their index (Damage, speed, Accuracy, Critical).
    static float BaseStat(const ItemBase& b, int i) {
        // Index 3 and anything outside 0 to 2 end at Critical, here and in the four selectors
        // below. Callers therefore check the range first or loop from 0 to 3.
        return i == 0 ? b.Damage : i == 1 ? b.FireRate : i == 2 ? b.Accuracy : b.Critical;
    }
    template <class Percents>
    static float Percent(const Percents& p, int i) {
        return i == 0 ? p.Damage : i == 1 ? p.FireRate : i == 2 ? p.Accuracy : p.Critical;
    }
    static ValueDetail& Stat(Item& g, int i) {
        // Returns a reference, so callers change the item itself through it; SetData fills the
        // stats this way. Speed goes through a member pointer because the two kinds give that
        // field different names.
        return i == 0 ? g.Damage : i == 1 ? g.*S::kSpeed : i == 2 ? g.Accuracy : g.Critical;
    }
    static float& Rating(Ratings& r, int i) {
        return i == 0 ? r.Damage : i == 1 ? r.*S::kRatingSpeed : i == 2 ? r.Accuracy : r.Critical;
    }
    static float Gemstone(const WeaponSeams::StatTotals& t, int i) {
        return i == 0 ? t.Damage : i == 1 ? t.AttackSpeed : i == 2 ? t.Accuracy : t.Critical;
    }
    // A cap of -1 (or any negative one) is the operators' "no cap".
    static bool BelowCap(int count, int cap) { return cap < 0 || count < cap; }

    // Both gains are a percentage of the base value and grow linearly, without compounding. With
    // base 20, 5 percent per upgrade, 3 upgrades, 10 percent per breakthrough and 2 breakthroughs:
    // Upgrade is 0.05 * 20 * 3 = 3, Breakthrough is 0.10 * 20 * 2 = 4, Final is 27.
    static ValueDetail GetValueDetailUpgraded(float baseValue, float percentPerUpgrade, int upgradedTimes,
                                              float percentPerBreakthrough, float breakthroughTimes) {
        ValueDetail v;
        v.Base = baseValue;
        float upgrade = percentPerUpgrade / 100.0f;
        upgrade = upgrade * baseValue;
        upgrade = upgrade * static_cast<float>(upgradedTimes);
        v.Upgrade = RoundDecimals(upgrade, 1);
        float breakthrough = percentPerBreakthrough / 100.0f;
        breakthrough = breakthrough * baseValue;
        breakthrough = breakthrough * breakthroughTimes;
        v.Breakthrough = RoundDecimals(breakthrough, 1);
        // Final is summed from the gains already rounded to one decimal, so it agrees with the
        // parts shown beside it.
        float final = v.Upgrade + baseValue;
        final = final + v.Breakthrough;
        v.Final = RoundDecimals(final, 2);
        return v;
    }

    // Rebuilds the runtime state from the catalogue and the player's rows. A catalogue weapon
    // without a row still becomes an item, locked and with zero counts; a row whose id is not in
    // the catalogue gets no item. It can be called again after any change of rows, since the lists
    // are cleared first, but items handed out earlier are not updated.
    static void SetData(C& c) {
        auto& items = c.*T::items;
        items.clear();
        const auto& seams = WeaponSeams::S();
        // Without a gemstone hook the totals are default-constructed instead of the build failing.
        const WeaponSeams::StatTotals gems = seams.gemstoneTotals ? seams.gemstoneTotals() : WeaponSeams::StatTotals{};
        const auto& bd = c.baseData;
        for (const auto& b : bd.*S::kCatalogue) {
            auto g = std::make_shared<Item>();
            UpgradeCounts counts = NewUpgradeCounts();
            int breakthroughs = 0;
            int frags = 0;
            bool unlocked = false;
            if (auto* row = FindRow(Rows(c), S::kRowID, b.ID)) {
                // Repairs the player's row itself, not only the item, so the four counts are in
                // place for later code and go out with the next save.
                if (!row->UpgradedTimes) row->UpgradedTimes = NewUpgradeCounts();
                row->UpgradedTimes->resize(4, 0);  // older rows may carry fewer counts
                counts = row->UpgradedTimes;
                breakthroughs = row->BreakthroughTimes;
                frags = row->Frags;
                unlocked = row->IsUnlocked;
            }
            g->ID = b.ID;
            g->Name = b.Name;
            T::SetKind(*g, b);
            g->Ability = b.Ability;
            g->OtherParameters = b.OtherParameters;
            g->LevelRequire = b.LevelRequire;
            g->Price = b.Price;
            g->UpgradedTimes = counts;
            g->BreakthroughTimes = breakthroughs;
            // The four counts line up with the stat indexes, so count i raises stat i alone, while
            // the one breakthrough count raises all four.
            for (int i = 0; i < 4; ++i)
                Stat(*g, i) = GetValueDetailUpgraded(BaseStat(b, i), Percent(bd.percentIncreasePerUpgrade, i), (*counts)[i],
                                                     Percent(bd.percentIncreasePerBreakthrough, i),
                                                     static_cast<float>(breakthroughs));
            // Gemstones add a percentage of the base value, not of the upgraded one, and the gain
            // is shown as part of Upgrade. Continuing base 20, Upgrade 3 and Final 27, a 10
            // percent total adds 2, which gives Upgrade 5 and Final 29.
            for (int i = 0; i < 4; ++i) {
                ValueDetail& v = Stat(*g, i);
                float bonus = v.Base * Gemstone(gems, i);
                bonus = bonus / 100.0f;
                v.Upgrade = v.Upgrade + bonus;
                v.Final = v.Final + bonus;
            }
            // The gemstone bonus was added after the earlier rounding and can bring new decimals:
            // base 33.3 with 7 percent adds 2.331. This pass brings the values back to two.
            for (int i = 0; i < 4; ++i) {
                ValueDetail& v = Stat(*g, i);
                v.Upgrade = RoundDecimals(v.Upgrade, 2);
                v.Final = RoundDecimals(v.Final, 2);
                v.Breakthrough = RoundDecimals(v.Breakthrough, 2);
            }
            if constexpr (T::kStatLines) {
                const std::string rule(61, '-');
                L().Info(rule);
                L().Info("DAMAGE--> Base:" + Number(g->Damage.Base) + ", Final: " + Number(g->Damage.Final) +
                         ", Breakthrough: " + Number(g->Damage.Breakthrough) + ", Final: " + Number(g->Damage.Final));
                L().Info("Damage Maximum Final: " + Number(GetMaximumPossible(c, b.ID, 0)));
                L().Info(rule);
            }
            g->Frags = frags;
            g->RequireFragsToUnlock = b.RequireFragsToUnlock;
            g->FirstPriceUpgrade = b.FirstPriceUpgrade;
            g->FirstPriceBreakthrough = b.FirstPriceBreakthrough;
            g->IncreasePricePerBreakthough = b.IncreasePricePerBreakthough;
            g->IsUnlocked = unlocked;
            items.push_back(g);
        }
        // The order counts: ratings are computed from the items just filled, and isSetData is
        // raised only once items, ratings and boxes are all in place.
        GetRatingOfValues(c);
        SetFragsBoxes(c);
        c.isSetData = true;
    }

    // A float as the log shows it: the shortest text that reads back as the same float.
    static std::string Number(float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        // A failed conversion gives an empty string, so a log line is never held up by it.
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }

    // The final value of a stat with both counts at their caps, from the catalogue alone: neither
    // the player's progress nor gemstones enter. A type outside 1 to 3 is read as damage, and an
    // unknown id gives 0.
    static float GetMaximumPossible(const C& c, const std::string& id, int type) {
        const auto& bd = c.baseData;
        for (const auto& b : bd.*S::kCatalogue) {
            if (b.ID != id) continue;
            const int i = type >= 1 && type <= 3 ? type : 0;
            return GetValueDetailUpgraded(BaseStat(b, i), Percent(bd.percentIncreasePerUpgrade, i), bd.MaxUpgradeTimes,
                                          Percent(bd.percentIncreasePerBreakthrough, i),
                                          static_cast<float>(bd.MaxBreakthroughTimes))
                .Final;
        }
        return 0;
    }

    // Maps value linearly from one range to another without clamping: 5 in 0 to 10 becomes 0.5 in
    // 0 to 1, and 15 becomes 1.5. from1 and to1 must differ, since their difference is the
    // divisor.
    static float Remap(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }

    // Rates each stat by how much of its possible growth has been reached. With base 20, a maximum
    // of 40 and a final value of 27, the rating is 7 / 20 = 0.35. Gemstones count in the final
    // value but not in the maximum, so a rating can go above 1.
    static void GetRatingOfValues(C& c) {
        auto& ratings = c.*T::ratings;
        ratings.clear();
        for (const auto& g : c.*T::items) {
            Ratings r;
            r.*S::kRatingID = g->ID;
            for (int i = 0; i < 4; ++i) {
                const ValueDetail& v = Stat(*g, i);
                const float range = GetMaximumPossible(c, g->ID, i) - v.Base;
                // No room to grow (both percents or both caps 0, or negative caps): no rating.
                Rating(r, i) = range > 0 ? (v.Final - v.Base) / range : 0.0f;
            }
            ratings.push_back(r);
        }
    }

    // The pointer leads into the ratings list, which the next SetData clears, so it must not be
    // kept beyond that.
    static Ratings* GetRatingValues(C& c, const std::string& id) {
        for (auto& r : c.*T::ratings)
            if (r.*S::kRatingID == id) return &r;
        return nullptr;
    }

    static float GetRatingValue(C& c, const std::string& id, int type) {
        auto* r = GetRatingValues(c, id);
        if (!r || type < 0 || type > 3) return 0;
        return Rating(*r, type);
    }

    // 0 for a weapon without a runtime record or a stat outside 0 to 3.
    static int GetPriceForNextUpgrade(C& c, const std::string& id, int type) {
        auto g = GetDataByID(c, id, false);
        if (!g || type < 0 || type > 3 || !g->UpgradedTimes || g->UpgradedTimes->size() <= size_t(type)) return 0;
        // The count of upgrades already bought sets the price of the next one, so the first
        // upgrade is priced with 0. Callers must ask before they raise the count.
        const int n = (*g->UpgradedTimes)[size_t(type)];
        return SaturatingInt(Master::IncreaseValues(static_cast<float>(g->FirstPriceUpgrade), n,
                                                    c.baseData.percentPriceIncreasePerUpgrade, true));
    }

    // The price is in frags and rises by a fixed step per breakthrough already made: a first price
    // of 50 and a step of 25 give 50 + 2 * 25 = 100 after two. Multiplication and addition both
    // saturate, so large table values cannot wrap around to a negative price.
    static int GetPriceBreakthrough(C& c, const std::string& id) {
        auto g = GetDataByID(c, id, false);
        if (!g) return 0;
        return SaturatingAdd(g->FirstPriceBreakthrough, SaturatingMul(g->BreakthroughTimes, g->IncreasePricePerBreakthough));
    }

    static std::shared_ptr<Item> GetDataPowerUp(const Item& data, float percent) {
        // -1 asks for the default percentage: the hook's value when one is set, otherwise 40.
        if (percent == -1) {
            const auto& seams = WeaponSeams::S();
            percent = seams.increasePercentPowerUp ? seams.increasePercentPowerUp() : 40.0f;
        }
        // The boost is applied to a clone, so the weapon in the runtime list keeps its normal
        // values.
        auto copy = std::make_shared<Item>(Master::CloneObject(data));
        const float p = percent / 100.0f;
        for (int i = 0; i < 4; ++i) {
            ValueDetail& v = Stat(*copy, i);
            float gain = p * v.Final;
            v.Final = v.Final + gain;
            // Only speed is capped. At 40 percent a final value of 80 becomes 112, which stays 112
            // for damage but is cut to 100 for speed. Base, Upgrade and Breakthrough are left as
            // they were, so they no longer add up to Final.
            if (i == 1 && v.Final > 100) v.Final = 100;
        }
        return copy;
    }

    // The pointer leads into `data` itself, so it is valid only as long as that item, and writes
    // through it change the item.
    static ValueDetail* GetValueDetail(int type, Item& data) {
        if (type < 0 || type > 3) return nullptr;
        return &Stat(data, type);
    }

    // Finds the highest number among unlocked weapons, read from the part of the id between the
    // first and second underscore, or to the end when there is no second. An id of the form a_12_b
    // or a_12 gives 12. The result is 0 when no unlocked weapon yields a number.
    static int GetMaxOwnIndex(const C& c) {
        int best = 0;
        for (const auto& g : c.*T::items) {
            if (!g->IsUnlocked) continue;
            const size_t first = g->ID.find('_');
            if (first == std::string::npos) continue;
            const size_t second = g->ID.find('_', first + 1);
            const std::string piece = g->ID.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            int n = 0;
            auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
            // The whole piece has to be a number: 1a parses as 1 but stops before the end, so that
            // id is skipped, as is one with an empty piece.
            if (ec != std::errc() || end != piece.data() + piece.size()) continue;
            best = std::max(best, n);
        }
        return best;
    }

    // The level alone decides; locked weapons are in the result too. The entries are the shared
    // runtime items, not copies.
    static std::vector<std::shared_ptr<Item>> GetListAvailableAtLevel(const C& c, int level) {
        std::vector<std::shared_ptr<Item>> out;
        for (const auto& g : c.*T::items)
            if (g->LevelRequire <= level) out.push_back(g);
        return out;
    }

    static std::vector<std::shared_ptr<Item>> GetListByOwned(const C& c, bool owned) {
        std::vector<std::shared_ptr<Item>> out;
        for (const auto& g : c.*T::items)
            if (g->IsUnlocked == owned) out.push_back(g);
        return out;
    }

    static std::shared_ptr<ItemBase> GetBaseDataByID(C& c, const std::string& id, bool cloneToNewObject) {
        ItemBase* found = nullptr;
        auto& catalogue = c.baseData.*S::kCatalogue;
        // The first entry with the id wins if the catalogue holds duplicates.
        for (auto& b : catalogue)
            if (!found && b.ID == id) found = &b;
        if constexpr (T::kBaseDataLines)
            for (const auto& b : catalogue) L().Info(std::string(T::kBaseDataLine) + b.ID + ". " + T::kBaseNameLine + b.Name);
        if (!found) return nullptr;
        if (cloneToNewObject) return std::make_shared<ItemBase>(Master::CloneObject(*found));
        // This pointer has no owner and keeps nothing alive: it is valid only while the
        // catalogue's entries stay where they are, and writes through it change the catalogue.
        // Callers that keep or edit the result ask for the clone.
        return std::shared_ptr<ItemBase>(std::shared_ptr<void>(), found);  // the catalogue's own entry
    }

    // Without cloning, the caller shares the item in the runtime list. After the next SetData that
    // pointer still works but refers to an item that has left the list.
    static std::shared_ptr<Item> GetDataByID(C& c, const std::string& id, bool cloneToNewObject) {
        if (id.empty()) return nullptr;
        for (const auto& g : c.*T::items)
            if (g->ID == id) return cloneToNewObject ? std::make_shared<Item>(Master::CloneObject(*g)) : g;
        return nullptr;
    }

    // The menus of the kind after a change of frags.
    static void RefreshMenus() {
        const KindSeams& k = T::Seams();
        // Each hook is optional, so a screen that has not set one is passed over.
        if (k.refreshPanel) k.refreshPanel();
        if (k.checkMenuBadge) k.checkMenuBadge();
    }

    // The gold and the record with the upgrade go as one request, so a refused charge never
    // gives an upgrade and a game that dies on the way leaves both or neither; the upgrade joins
    // the local record once the backend has them.
    static void Upgrade(C& c, const std::string& id, int type, Action onComplete, OnFail onFail) {
        // Read before anything changes, while the runtime item still has the count that the price
        // is based on.
        const int price = GetPriceForNextUpgrade(c, id, type);
        if constexpr (T::kUpgradePriceLine) L().Info("Price:" + std::to_string(price));
        auto* held = type < 0 || type > 3 ? nullptr : FindRow(Rows(c), S::kRowID, id);
        if (!held) {
            Fail(onFail, std::string(T::kName) + ": " + id + " has no player row to upgrade");
            return;
        }
        // One more upgrade on a count at the largest int would overflow, so it is refused before
        // any gold is touched.
        if (held->UpgradedTimes && held->UpgradedTimes->size() > size_t(type) &&
            (*held->UpgradedTimes)[size_t(type)] == std::numeric_limits<int>::max()) {
            Fail(onFail, std::string(T::kName) + ": " + id + " cannot be upgraded further");
            return;
        }
        // Checked before the charge: if the record may not be saved, no gold must be taken either.
        if (!RecordReadForSave(c.dataRead, T::kName, C::KEYDATAONSERVER, onFail)) return;
        auto* currency = economy::CurrencyController::Instance();
        const int gold = currency->Gold();
        if (gold < price) return;
        // Used twice, first on the copy to be sent and later on the live record. It captures the
        // id and the type and looks the row up again each time, because a row pointer could be
        // stale by the time the backend answers.
        auto raise = [id, type](DataOnServer& d) {
            auto* row = FindRow(d.*S::kRows, S::kRowID, id);
            if (!row) return;
            if (!row->UpgradedTimes) row->UpgradedTimes = NewUpgradeCounts();
            row->UpgradedTimes->resize(4, 0);
            (*row->UpgradedTimes)[size_t(type)] += 1;
        };
        // The record as it will be, on a copy whose counts are its own.
        DataOnServer next = c.dataOnServer;
        // Copying the record leaves its rows sharing their counts with the live one. Without fresh
        // counts here, raise(next) would also raise the local record at once: a refused upgrade
        // would stay visible, and an accepted one would count twice.
        for (auto& r : next.*S::kRows)
            if (r.UpgradedTimes) r.UpgradedTimes = NewUpgradeCounts(*r.UpgradedTimes);
        raise(next);
        const std::string upgraded = Extension::SerializeObject(next);
        engine::Ref<C> self(&c);
        // Declared ahead of the two writes and alive until the function returns, so that both fall
        // within its scope.
        PlayFabManager::OneWrite together;
        // Only this write carries onFail; the record's write below passes none.
        currency->SetGold(gold - price, nullptr, onFail);
        Gateway().SetPlayerData(
            C::KEYDATAONSERVER, upgraded,
            [self, raise, onComplete] {
                auto* me = self.Get();
                if (!me) return;
                // The live record is raised instead of being replaced by the copy, so changes made
                // to it while the request was under way are kept. The save that follows then sends
                // the record with those changes included.
                raise(me->dataOnServer);
                SetData(*me);
                SaveDataOnServer(*me, nullptr);
                if (onComplete) onComplete();
            },
            nullptr);
    }

    // Spends frags to raise the breakthrough count. It needs both the runtime item, for price and
    // frags, and the player's row, which takes the new count.
    static void Breakthrough(C& c, const std::string& id, Action onComplete, OnFail onFail) {
        auto g = GetDataByID(c, id, false);
        auto* row = FindRow(Rows(c), S::kRowID, id);
        if (!g || !row) {
            Fail(onFail, std::string(T::kName) + ": " + id + " has no player row to break through");
            return;
        }
        if (row->BreakthroughTimes == std::numeric_limits<int>::max()) {
            Fail(onFail, std::string(T::kName) + ": " + id + " cannot break through further");
            return;
        }
        // The price is fixed before the count goes up. After the rebuild below, the same call
        // would return the price of the next breakthrough.
        const int price = GetPriceBreakthrough(c, id);
        if (g->Frags < price) {
            Fail(onFail, std::string(T::kName) + ": not enough frags for " + id);
            return;
        }
        row->BreakthroughTimes += 1;
        SetData(c);
        if (SubtractFrags(c, id, price, true)) RefreshMenus();
        SaveDataOnServer(c, nullptr);
        if (onComplete) onComplete();
    }

    // A weapon already owned is not bought again: that would only take its frags.
    static void Buy(C& c, const std::string& id, Action onComplete, OnFail onFail) {
        // Holding the shared pointer keeps this item alive through the rebuilds that Unlock and
        // SubtractFrags cause, though its values stay those of before the purchase.
        auto g = GetDataByID(c, id, false);
        if (!g) {
            Fail(onFail, std::string(T::kName) + ": no weapon " + id);
            return;
        }
        if (g->IsUnlocked) {
            Fail(onFail, std::string(T::kName) + ": " + id + " is owned already");
            return;
        }
        if (g->Frags < g->Price) {
            Fail(onFail, std::string(T::kName) + ": not enough frags for " + id);
            return;
        }
        const int price = g->Price;
        if constexpr (T::kBuySavesOnce) {
            // Unlock comes first because it adds the player's row when there is none, and
            // SubtractFrags changes nothing without a row. In this branch Unlock does not save, so
            // a single save sends the unlocked weapon and the reduced frags together.
            Unlock(c, id, false);
            if (SubtractFrags(c, id, price, true)) RefreshMenus();
            SaveDataOnServer(c, nullptr);
        } else {
            Unlock(c, id, true);
            if (SubtractFrags(c, id, price, true)) RefreshMenus();
        }
        if (onComplete) onComplete();
    }

    static void Equip(C& c, const std::string& id, Action onComplete, OnFail onFail) {
        c.dataOnServer.*S::kEquipped = id;
        SaveDataOnServer(c, std::move(onComplete), std::move(onFail));
        // The hook runs as soon as the save has been started, without waiting for its answer.
        if (const auto& set = WeaponSeams::S().setCharacterData) set(true);
    }

    // Uses the same conditions as Buy: not owned, and at least as many frags as the price.
    static bool IsCanUnlockAny(const C& c) {
        for (const auto& g : c.*T::items)
            if (!g->IsUnlocked && g->Frags >= g->Price) {
                if constexpr (T::kUnlockLine) L().Info("IsCanUnlockAnyGun");
                return true;
            }
        return false;
    }

    static bool IsCanBreakthroughAny(C& c) {
        for (const auto& g : c.*T::items)
            if (g->IsUnlocked && g->Frags >= GetPriceBreakthrough(c, g->ID) &&
                BelowCap(g->BreakthroughTimes, c.baseData.MaxBreakthroughTimes))
                return true;
        return false;
    }

    static bool IsCanUpgrade(C& c) {
        const int gold = economy::CurrencyController::Instance()->Gold();
        for (const auto& g : c.*T::items)
            for (int i = 0; i < 4; ++i)
                if (GetPriceForNextUpgrade(c, g->ID, i) <= gold && g->UpgradedTimes && g->UpgradedTimes->size() > size_t(i) &&
                    BelowCap((*g->UpgradedTimes)[size_t(i)], c.baseData.MaxUpgradeTimes))
                    return true;
        return false;
    }

    // --- Frag boxes.

    // Seconds from the last backend time known until `text`; 0 without a moment. A moment that
    // does not read is an error line and counts as none. Unknown backend time: the box waits a
    // whole period rather than opening free on a guess.
    static int SecondsUntil(const Box& box, const std::string& text) {
        if (text.empty()) return 0;
        const auto moment = ParseServerTime(text);
        if (!moment) {
            L().Error(std::string(T::kName) + ": frag box " + box.ID + ": unreadable free-open moment \"" + text + "\"");
            return 0;
        }
        return SecondsUntilFreeOpen(*moment, ServerClock::Now(), box.TimeToFree);
    }

    // Rebuilds the boxes from the catalogue and adds the stored free-open moment of each. A box
    // the player has never opened free has no moment, so its remaining time is 0.
    static void SetFragsBoxes(C& c) {
        c.listFragsBox.clear();
        for (const auto& box : c.baseData.fragsData.ListFragsBox) {
            Box f;
            f.ID = box.ID;
            f.Name = box.Name;
            f.Price = box.Price;
            f.PriceCurrencyCode = box.PriceCurrencyCode;
            f.TimeToFree = box.TimeToFree;
            f.RandomFragsData = box.RandomFragsData;
            f.DateTimeToOpenFree.clear();
            for (const auto& e : c.dataOnServer.ListDateTimeToOpenFragsBoxFree)
                if (e.FragsBoxID == box.ID) {
                    f.DateTimeToOpenFree = e.DateTimeToOpenFree;
                    break;
                }
            f.TimeRemainingToFreeOpen = SecondsUntil(f, f.DateTimeToOpenFree);
            c.listFragsBox.push_back(std::move(f));
        }
        // Runs on every SetData, so the old timer has to be stopped first. Otherwise the timers
        // would pile up and the countdown would lose several seconds per second.
        c.CancelInvoke(kTick);
        c.InvokeRepeating(kTick, 1, 1);
    }

    static constexpr const char* kTick = "TimeRemainingToOpenFragsBox";

    // Moves each box through three states: above 0 it is counting down, 0 means it has just become
    // free, and -1 means that has been announced. A box at 2 goes to 1, then 0, then -1, and the
    // hooks run on that last step, once. SetData computes the times afresh, so a free box can
    // return to 0 and be announced again.
    static void Tick(C& c) {
        for (auto& box : c.listFragsBox) {
            if (box.TimeRemainingToFreeOpen > 0) {
                box.TimeRemainingToFreeOpen -= 1;
            } else if (box.TimeRemainingToFreeOpen == 0) {
                box.TimeRemainingToFreeOpen = -1;
                const KindSeams& k = T::Seams();
                if (k.checkPanelAlert) k.checkPanelAlert();
                if (k.checkMenuBadge) k.checkMenuBadge();
            }
        }
    }

    // Stamps the next free opening of a box: the backend's time now plus the box's period. The
    // box stops counting as free at once, so it cannot open free twice while the time is asked.
    static void SetDateTimeToOpenFree(C& c, const std::string& boxID) {
        const typename C::BaseData::FragsData::FragsBox* base = nullptr;
        for (const auto& b : c.baseData.fragsData.ListFragsBox)
            if (b.ID == boxID) {
                base = &b;
                break;
            }
        if (!base) {
            L().Error(std::string(T::kName) + ": no frag box " + boxID);
            return;
        }
        if (base->TimeToFree < 0) return;  // never free: no moment to keep
        // At least 1 even for a period of 0, because 0 already counts as free. This local
        // countdown only bridges the wait; the SetData in the callback replaces it.
        for (auto& box : c.listFragsBox)
            if (box.ID == boxID) box.TimeRemainingToFreeOpen = std::max(box.TimeToFree, 1);
        engine::Ref<C> self(&c);
        // The moment is based on the backend's clock, so the device's own clock has no part in it.
        // If the request fails, no moment is stored and the local countdown simply runs on.
        StatsDataController::Instance()->GetDateTimeOnServer(
            [self, boxID](ServerDateTime now) {
                auto* me = self.Get();
                if (!me) return;
                // The period is looked up again because the catalogue may have been reloaded
                // during the wait. A time of 12:00:00 with a period of 3600 seconds stores
                // 13:00:00.
                int period = 0;
                for (const auto& b : me->baseData.fragsData.ListFragsBox)
                    if (b.ID == boxID) {
                        period = b.TimeToFree;
                        break;
                    }
                const std::string text = FormatServerTime(now + std::chrono::seconds(period));
                auto& entries = me->dataOnServer.ListDateTimeToOpenFragsBoxFree;
                auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.FragsBoxID == boxID; });
                // Keeps one entry per box: an existing moment is overwritten, and a new entry is
                // added only for the first free opening.
                if (it != entries.end()) {
                    it->DateTimeToOpenFree = text;
                } else {
                    typename C::DateTimeToOpenFragsBoxFree e;
                    e.FragsBoxID = boxID;
                    e.DateTimeToOpenFree = text;
                    entries.push_back(e);
                }
                SetData(*me);
                SaveDataOnServer(*me, nullptr);
            },
            [](const std::string&) {});
    }

    // A remaining time of 0 or -1 both mean free, since -1 only says that the alert has been
    // given. Boxes with a TimeToFree of -1 are left out.
    static bool IsCanOpenAnyFragsBox(const C& c) {
        for (const auto& box : c.listFragsBox)
            if (box.TimeToFree != -1 && box.TimeRemainingToFreeOpen <= 0) return true;
        return false;
    }

    // Lists each reward id once, in the order of first appearance: a, b, a gives a, b. An unknown
    // box gives an empty list.
    static std::vector<std::string> GetListFragsInBox(const C& c, const std::string& boxID) {
        std::vector<std::string> out;
        const Box* box = GetFragsBoxDataByID(c, boxID);
        if (!box) return out;
        for (const auto& d : box->RandomFragsData.ListRewardDetail)
            if (std::find(out.begin(), out.end(), d.RewardID) == out.end()) out.push_back(d.RewardID);
        return out;
    }

    // The pointer leads into the runtime box list, which SetFragsBoxes clears, so it is not to be
    // kept across a SetData.
    static const Box* GetFragsBoxDataByID(const C& c, const std::string& id) {
        for (const auto& b : c.listFragsBox)
            if (b.ID == id) return &b;
        return nullptr;
    }

    // Applies `change` to the player's row for `id`, to a new row when there is none yet.
    template <class Change>
    static void ChangeOrAddRow(C& c, const std::string& id, Change change, bool saveOnServer) {
        // Adding a row can move the others in memory, so pointers to rows taken before this call
        // must not be used after it.
        auto& rows = Rows(c);
        if (auto* row = FindRow(rows, S::kRowID, id)) {
            change(*row);
        } else {
            Row r;
            r.*S::kRowID = id;
            change(r);
            rows.push_back(r);
        }
        // Rebuilt even when no save is asked for, so prices, ratings and checks see the change at
        // once.
        SetData(c);
        if (saveOnServer) SaveDataOnServer(c, nullptr);
    }

    static void Unlock(C& c, const std::string& id, bool saveOnServer) {
        ChangeOrAddRow(c, id, [](Row& r) { r.IsUnlocked = true; }, saveOnServer);
    }

    static void AddFrags(C& c, const std::string& id, int amount, bool saveOnServer) {
        ChangeOrAddRow(c, id, [amount](Row& r) { r.Frags = SaturatingAdd(r.Frags, amount); }, saveOnServer);
    }

    // False when the player has no row for `id`; nothing changes then.
    static bool SubtractFrags(C& c, const std::string& id, int amount, bool saveOnServer) {
        auto* row = FindRow(Rows(c), S::kRowID, id);
        if (!row) return false;
        // The subtraction is done in 64 bits and then clamped, so it cannot overflow on the way.
        // Nothing here compares the amount with the balance; Buy and Breakthrough do that before
        // they call.
        row->Frags = ClampToInt(int64_t(row->Frags) - amount);
        SetData(c);
        if (saveOnServer) SaveDataOnServer(c, nullptr);
        return true;
    }

    // Reads the player's row, not the runtime item, so it is current even before SetData has run.
    // A weapon without a row has 0.
    static int GetFrags(C& c, const std::string& id) {
        auto* row = FindRow(Rows(c), S::kRowID, id);
        return row ? row->Frags : 0;
    }
};

}  // namespace game::weapons
