/*
 * Generates, from one macro, the full set of record types for a weapon kind, so that shared code
 * can be written once against the schema struct. Data runs from the catalogue's ItemBase and the
 * player's Row into the runtime Item, while Old exists only to be turned into DataOnServer: its
 * single upgrade count per weapon stands where Row has a list. Shared code reaches kind-named
 * members through the pointers kCatalogue to kRatingSpeed. KindWord is pasted and stringised, so
 * it must be a bare identifier. Comments inside the macro must be block comments, since a line
 * comment would swallow the continued lines after it.
 */
#pragma once
// The stored and runtime records of a weapon kind (guns, melee weapons). Both kinds store the
// same fields, but the members that carry the kind's word are named after it, as the stored keys
// are: VEX_WEAPON_SCHEMA writes the one schema for a kind's word. The kind's names struct gives
// what else differs: the defaults and, as `Kind`, the fields only one kind's runtime record has
// (a base of `Item`, its fields after Name).
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/rewards/RewardDataController.h"

namespace game::weapons {

// A list of upgrade counts, one per stat; a player row and the runtime record built from it hold
// the same list.
using UpgradeCounts = std::shared_ptr<std::vector<int>>;
// Makes a fresh list on each call, so used as a member initialiser it gives every newly built Row
// or Item its own counts. Copying such a record afterwards copies only the pointer: raising a
// count from 0 to 1 through one copy shows 1 in the other. A record that must change independently
// needs a new list made from the old values, as in NewUpgradeCounts(*counts). The default holds
// four zeros, and a kind can pass other starting values, as Item does with
// Names::StartingUpgradedTimes().
inline UpgradeCounts NewUpgradeCounts(std::vector<int> counts = {0, 0, 0, 0}) {
    return std::make_shared<std::vector<int>>(std::move(counts));
}

// The runtime fields of a kind that has none of its own.
struct NoKindFields {
    // Item::Fields() joins this tuple between the ID and Name pair and the fields from Damage
    // onwards, so an empty tuple leaves the serialised order at ID, Name, Damage. The function has
    // to exist even with nothing to list, because the macro calls Names::Kind::Fields() for both
    // kinds. A kind with its own fields supplies a struct whose Fields() is likewise static and
    // constexpr and returns a tuple of field descriptions.
    static constexpr auto Fields() { return std::tuple<>{}; }
};

}  // namespace game::weapons

// The records of the kind `KindWord` (Gun, SecondWeapon) as the struct `SchemaName`, with the
// defaults of `KindNames` and `SpeedStat` as the name of the runtime speed stat (FireRate,
// AttackSpeed). For Gun: the catalogue's "listGun", the player's "EquippedGunID" and "ListGun",
// the rows' "GunID"; the record names "GunBaseData", "GunDataOnServer", "OldGunDataOnServer",
// "GunData", "RatingValuesOfGun"; the frag boxes' default "GunFragsBoxID_01" / "Gun Frags Box
// Normal". The member pointers at the end let the shared operations reach the members the two
// kinds name apart. Use it inside namespace game::weapons.
#define VEX_WEAPON_SCHEMA(SchemaName, KindNames, KindWord, SpeedStat)                                                \
    struct SchemaName {                                                                                              \
        using Names = KindNames;                                                                                     \
        using RandomRewardData = rewards::RewardDataController::RandomRewardData;                                    \
                                                                                                                     \
        /* A catalogue row. */                                                                                       \
        struct ItemBase {                                                                                            \
            std::string ID = Names::kDefaultID;                                                                      \
            std::string Name = Names::kDefaultName;                                                                  \
            float Damage = 30;                                                                                       \
            float FireRate = 80;                                                                                     \
            float Accuracy = 75;                                                                                     \
            float Critical = 2;                                                                                      \
            std::string Ability = "None";                                                                            \
            std::shared_ptr<std::vector<float>> OtherParameters;                                                     \
            int LevelRequire = 0;                                                                                    \
            int Price = 10;                                                                                          \
            bool RequireFragsToUnlock = true;                                                                        \
            int FirstPriceUpgrade = 100;                                                                             \
            int FirstPriceBreakthrough = 5;                                                                          \
            int IncreasePricePerBreakthough = 1;                                                                     \
            VEX_RECORD_NAMED(ItemBase, #KindWord "BaseData", VEX_FIELD(ID), VEX_FIELD(Name),                         \
                             VEX_FIELD(Damage).In(0, sane::kStat), VEX_FIELD(FireRate).In(0, sane::kStat),           \
                             VEX_FIELD(Accuracy).In(0, sane::kStat), VEX_FIELD(Critical).In(0, sane::kStat),         \
                             VEX_FIELD(Ability), VEX_FIELD(OtherParameters).In(0, sane::kStat),                      \
                             VEX_FIELD(LevelRequire).In(0, sane::kLevel), VEX_FIELD(Price).In(0, sane::kPrice),      \
                             VEX_FIELD(RequireFragsToUnlock), VEX_FIELD(FirstPriceUpgrade).In(0, sane::kPrice),      \
                             VEX_FIELD(FirstPriceBreakthrough).In(0, sane::kPrice),                                  \
                             VEX_FIELD(IncreasePricePerBreakthough).In(0, sane::kPrice))                             \
        };                                                                                                           \
        /* The catalogue (title data). */                                                                            \
        struct BaseData {                                                                                            \
            struct PercentIncreasePerUpgrade {                                                                       \
                float Damage = 3, FireRate = 0.5f, Accuracy = 1, Critical = 2;                                       \
                VEX_RECORD(PercentIncreasePerUpgrade, VEX_FIELD(Damage).In(0, sane::kPercent),                       \
                           VEX_FIELD(FireRate).In(0, sane::kPercent), VEX_FIELD(Accuracy).In(0, sane::kPercent),     \
                           VEX_FIELD(Critical).In(0, sane::kPercent))                                                \
            };                                                                                                       \
            struct PercentIncreasePerBreakthrough {                                                                  \
                float Damage = 4, FireRate = 1, Accuracy = 1, Critical = 2;                                          \
                VEX_RECORD(PercentIncreasePerBreakthrough, VEX_FIELD(Damage).In(0, sane::kPercent),                  \
                           VEX_FIELD(FireRate).In(0, sane::kPercent), VEX_FIELD(Accuracy).In(0, sane::kPercent),     \
                           VEX_FIELD(Critical).In(0, sane::kPercent))                                                \
            };                                                                                                       \
            struct FragsData {                                                                                       \
                struct FragsBox {                                                                                    \
                    std::string ID = #KindWord "FragsBoxID_01";                                                      \
                    std::string Name = #KindWord " Frags Box Normal";                                                \
                    int Price = 50;                                                                                  \
                    std::string PriceCurrencyCode = "GE";                                                            \
                    int TimeToFree = 3600;                                                                           \
                    RandomRewardData RandomFragsData;                                                                \
                    VEX_RECORD(FragsBox, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Price).In(0, sane::kPrice),       \
                               VEX_FIELD(PriceCurrencyCode), VEX_FIELD(TimeToFree).In(-1, sane::kSeconds),           \
                               VEX_FIELD(RandomFragsData))                                                           \
                };                                                                                                   \
                std::vector<FragsBox> ListFragsBox;                                                                  \
                VEX_RECORD(FragsData, VEX_FIELD(ListFragsBox).Rows(1, sane::kRows))                                  \
            };                                                                                                       \
            std::vector<ItemBase> list##KindWord;                                                                    \
            int MaxUpgradeTimes = 30;                                                                                \
            int MaxBreakthroughTimes = 30;                                                                           \
            PercentIncreasePerUpgrade percentIncreasePerUpgrade;                                                     \
            PercentIncreasePerBreakthrough percentIncreasePerBreakthrough;                                           \
            float percentPriceIncreasePerUpgrade = 30;                                                               \
            FragsData fragsData;                                                                                     \
            /* A cap of -1 is none. */                                                                               \
            VEX_RECORD(BaseData, VEX_FIELD(list##KindWord).Rows(0, sane::kRows),                                     \
                       VEX_FIELD(MaxUpgradeTimes).In(-1, sane::kUpgrades),                                           \
                       VEX_FIELD(MaxBreakthroughTimes).In(-1, sane::kUpgrades), VEX_FIELD(percentIncreasePerUpgrade),\
                       VEX_FIELD(percentIncreasePerBreakthrough),                                                    \
                       VEX_FIELD(percentPriceIncreasePerUpgrade).In(0, sane::kPercent), VEX_FIELD(fragsData))        \
        };                                                                                                           \
        /* One weapon of the player's record. */                                                                     \
        struct Row {                                                                                                 \
            std::string KindWord##ID;                                                                                \
            UpgradeCounts UpgradedTimes = NewUpgradeCounts();                                                        \
            int BreakthroughTimes = 0;                                                                               \
            int Frags = 0;                                                                                           \
            bool IsUnlocked = false;                                                                                 \
            VEX_RECORD_NAMED(Row, #KindWord "DataOnServer", VEX_FIELD(KindWord##ID), VEX_FIELD(UpgradedTimes),       \
                             VEX_FIELD(BreakthroughTimes), VEX_FIELD(Frags), VEX_FIELD(IsUnlocked))                  \
        };                                                                                                           \
        struct DateTimeToOpenFragsBoxFree {                                                                          \
            std::string FragsBoxID = "GemstoneChest_01";                                                             \
            std::string DateTimeToOpenFree;                                                                          \
            VEX_RECORD(DateTimeToOpenFragsBoxFree, VEX_FIELD(FragsBoxID), VEX_FIELD(DateTimeToOpenFree))             \
        };                                                                                                           \
        /* The player's record (player data). */                                                                     \
        struct DataOnServer {                                                                                        \
            std::string Equipped##KindWord##ID = Names::kDefaultEquipped;                                            \
            std::vector<Row> List##KindWord;                                                                         \
            std::vector<DateTimeToOpenFragsBoxFree> ListDateTimeToOpenFragsBoxFree;                                  \
            VEX_RECORD(DataOnServer, VEX_FIELD(Equipped##KindWord##ID), VEX_FIELD(List##KindWord),                   \
                       VEX_FIELD(ListDateTimeToOpenFragsBoxFree))                                                    \
        };                                                                                                           \
        /* The record of the game's first versions, converted once. */                                               \
        struct Old {                                                                                                 \
            struct Row {                                                                                             \
                std::string KindWord##ID;                                                                            \
                int UpgradedTimes = 0;                                                                               \
                VEX_RECORD_NAMED(Row, #KindWord "Data", VEX_FIELD(KindWord##ID), VEX_FIELD(UpgradedTimes))           \
            };                                                                                                       \
            std::string Equipped##KindWord##ID;                                                                      \
            std::vector<Row> List##KindWord;                                                                         \
            VEX_RECORD_NAMED(Old, "Old" #KindWord "DataOnServer", VEX_FIELD(Equipped##KindWord##ID),                 \
                             VEX_FIELD(List##KindWord))                                                              \
        };                                                                                                           \
        /* A weapon as the player holds it (built by SetData from the catalogue and the player's row). */            \
        struct Item : Names::Kind {                                                                                  \
            struct ValueDetail {                                                                                     \
                float Final = 0, Base = 0, Upgrade = 0, Breakthrough = 0;                                            \
                VEX_RECORD(ValueDetail, VEX_FIELD(Final), VEX_FIELD(Base), VEX_FIELD(Upgrade),                       \
                           VEX_FIELD(Breakthrough))                                                                  \
            };                                                                                                       \
            std::string ID;                                                                                          \
            std::string Name;                                                                                        \
            ValueDetail Damage, SpeedStat, Accuracy, Critical;                                                       \
            std::string Ability = "None";                                                                            \
            std::shared_ptr<std::vector<float>> OtherParameters;                                                     \
            int LevelRequire = 0;                                                                                    \
            int Price = 0;                                                                                           \
            UpgradeCounts UpgradedTimes = NewUpgradeCounts(Names::StartingUpgradedTimes());                          \
            int BreakthroughTimes = 0;                                                                               \
            int Frags = 0;                                                                                           \
            bool RequireFragsToUnlock = true;                                                                        \
            int FirstPriceUpgrade = 100;                                                                             \
            int FirstPriceBreakthrough = 5;                                                                          \
            int IncreasePricePerBreakthough = 1;                                                                     \
            bool IsUnlocked = false;                                                                                 \
                                                                                                                     \
            static constexpr std::string_view kRecordName = #KindWord "Data";                                        \
            static constexpr auto Fields() {                                                                         \
                using Self = Item;                                                                                   \
                return std::tuple_cat(                                                                               \
                    std::tuple{VEX_FIELD(ID), VEX_FIELD(Name)}, Names::Kind::Fields(),                               \
                    std::tuple{VEX_FIELD(Damage), VEX_FIELD(SpeedStat), VEX_FIELD(Accuracy), VEX_FIELD(Critical),    \
                               VEX_FIELD(Ability), VEX_FIELD(OtherParameters), VEX_FIELD(LevelRequire),              \
                               VEX_FIELD(Price), VEX_FIELD(UpgradedTimes), VEX_FIELD(BreakthroughTimes),             \
                               VEX_FIELD(Frags), VEX_FIELD(RequireFragsToUnlock), VEX_FIELD(FirstPriceUpgrade),      \
                               VEX_FIELD(FirstPriceBreakthrough), VEX_FIELD(IncreasePricePerBreakthough),            \
                               VEX_FIELD(IsUnlocked)});                                                              \
            }                                                                                                        \
        };                                                                                                           \
        /* One weapon's ratings, nominally 0 to 1 (the menus' bars). */                                              \
        struct RatingValues {                                                                                        \
            std::string KindWord##ID;                                                                                \
            float Damage = 0, SpeedStat = 0, Accuracy = 0, Critical = 0;                                             \
            VEX_RECORD_NAMED(RatingValues, "RatingValuesOf" #KindWord, VEX_FIELD(KindWord##ID), VEX_FIELD(Damage),   \
                             VEX_FIELD(SpeedStat), VEX_FIELD(Accuracy), VEX_FIELD(Critical))                         \
        };                                                                                                           \
        struct FragsBoxData {                                                                                        \
            std::string ID = Names::kDefaultRuntimeBoxID;                                                            \
            std::string Name = #KindWord " Frags Box Normal";                                                        \
            int Price = 50;                                                                                          \
            std::string PriceCurrencyCode = "GE";                                                                    \
            int TimeToFree = 3600;                                                                                   \
            int TimeRemainingToFreeOpen = 0;                                                                         \
            std::string DateTimeToOpenFree = "12:00:00 03/12/2018";                                                  \
            RandomRewardData RandomFragsData;                                                                        \
        };                                                                                                           \
                                                                                                                     \
        static constexpr auto kCatalogue = &BaseData::list##KindWord;                                                \
        static constexpr auto kRowID = &Row::KindWord##ID;                                                           \
        static constexpr auto kEquipped = &DataOnServer::Equipped##KindWord##ID;                                     \
        static constexpr auto kRows = &DataOnServer::List##KindWord;                                                 \
        static constexpr auto kOldRowID = &Old::Row::KindWord##ID;                                                   \
        static constexpr auto kOldEquipped = &Old::Equipped##KindWord##ID;                                           \
        static constexpr auto kOldRows = &Old::List##KindWord;                                                       \
        static constexpr auto kSpeed = &Item::SpeedStat;                                                             \
        static constexpr auto kRatingID = &RatingValues::KindWord##ID;                                               \
        static constexpr auto kRatingSpeed = &RatingValues::SpeedStat;                                               \
    }
