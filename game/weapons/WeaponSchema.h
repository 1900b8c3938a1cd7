#pragma once
// The stored and runtime records of a weapon kind (guns, melee weapons). Both kinds store the
// same fields; `N` gives what differs: the JSON keys and record names the kind's word spells
// (`WeaponNames`), the speed key, the defaults and, as `N::Kind`, the fields only one kind's
// runtime record has (a base of `Item`, its fields after Name).
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/foundation/Record.h"
#include "game/rewards/RewardDataController.h"

namespace game::weapons {

// A text known while compiling, so that stored keys can be spelled from a kind's word.
template <std::size_t Size>
struct Word {
    char text[Size]{};
    constexpr Word(const char (&s)[Size]) { std::copy_n(s, Size, text); }
};

// The words joined into one text with static storage.
template <Word... parts>
struct Joined {
    static constexpr auto kText = [] {
        std::array<char, (sizeof(parts.text) + ...) - sizeof...(parts) + 1> out{};
        std::size_t at = 0;
        ((std::copy_n(parts.text, sizeof(parts.text) - 1, out.data() + at), at += sizeof(parts.text) - 1), ...);
        return out;
    }();
    static constexpr const char* value = kText.data();
};

// What a kind's word spells: for "Gun" the keys "GunID", "EquippedGunID", "ListGun", "listGun",
// the record names "GunBaseData", "GunDataOnServer", "OldGunDataOnServer", "GunData", the frag
// boxes' default "GunFragsBoxID_01" / "Gun Frags Box Normal"; `speed` is the key of the runtime
// speed stat.
template <Word kind, Word speed>
struct WeaponNames {
    static constexpr const char* kBaseRecord = Joined<kind, "BaseData">::value;
    static constexpr const char* kRowRecord = Joined<kind, "DataOnServer">::value;
    static constexpr const char* kOldRecord = Joined<"Old", kind, "DataOnServer">::value;
    static constexpr const char* kItemRecord = Joined<kind, "Data">::value;
    static constexpr const char* kBaseListKey = Joined<"list", kind>::value;
    static constexpr const char* kIDKey = Joined<kind, "ID">::value;
    static constexpr const char* kEquippedKey = Joined<"Equipped", kind, "ID">::value;
    static constexpr const char* kListKey = Joined<"List", kind>::value;
    static constexpr const char* kSpeedKey = Joined<speed>::value;
    static constexpr const char* kDefaultBoxID = Joined<kind, "FragsBoxID_01">::value;
    static constexpr const char* kDefaultRuntimeBoxID = kDefaultBoxID;
    static constexpr const char* kDefaultBoxName = Joined<kind, " Frags Box Normal">::value;
    static constexpr const char* kRatingRecord = Joined<"RatingValuesOf", kind>::value;
};

// A list of upgrade counts, one per stat; a player row and the runtime record built from it hold
// the same list.
using UpgradeCounts = std::shared_ptr<std::vector<int>>;
inline UpgradeCounts NewUpgradeCounts(std::vector<int> counts = {0, 0, 0, 0}) {
    return std::make_shared<std::vector<int>>(std::move(counts));
}

template <class N>
struct WeaponSchema {
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;

    // A catalogue row.
    struct ItemBase {
        std::string ID = N::kDefaultID;
        std::string Name = N::kDefaultName;
        float Damage = 30;
        float FireRate = 80;
        float Accuracy = 75;
        float Critical = 2;
        std::string Ability = "None";
        std::shared_ptr<std::vector<float>> OtherParameters;
        int LevelRequire = 0;
        int Price = 10;
        bool RequireFragsToUnlock = true;
        int FirstPriceUpgrade = 100;
        int FirstPriceBreakthrough = 5;
        int IncreasePricePerBreakthough = 1;
        VEX_RECORD_NAMED(ItemBase, N::kBaseRecord, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Damage),
                         VEX_FIELD(FireRate), VEX_FIELD(Accuracy), VEX_FIELD(Critical), VEX_FIELD(Ability),
                         VEX_FIELD(OtherParameters), VEX_FIELD(LevelRequire), VEX_FIELD(Price),
                         VEX_FIELD(RequireFragsToUnlock), VEX_FIELD(FirstPriceUpgrade),
                         VEX_FIELD(FirstPriceBreakthrough), VEX_FIELD(IncreasePricePerBreakthough))
    };
    // The catalogue (title data).
    struct BaseData {
        struct PercentIncreasePerUpgrade {
            float Damage = 3, FireRate = 0.5f, Accuracy = 1, Critical = 2;
            VEX_RECORD(PercentIncreasePerUpgrade, VEX_FIELD(Damage), VEX_FIELD(FireRate), VEX_FIELD(Accuracy),
                       VEX_FIELD(Critical))
        };
        struct PercentIncreasePerBreakthrough {
            float Damage = 4, FireRate = 1, Accuracy = 1, Critical = 2;
            VEX_RECORD(PercentIncreasePerBreakthrough, VEX_FIELD(Damage), VEX_FIELD(FireRate), VEX_FIELD(Accuracy),
                       VEX_FIELD(Critical))
        };
        struct FragsData {
            struct FragsBox {
                std::string ID = N::kDefaultBoxID;
                std::string Name = N::kDefaultBoxName;
                int Price = 50;
                std::string PriceCurrencyCode = "GE";
                int TimeToFree = 3600;
                RandomRewardData RandomFragsData;
                VEX_RECORD(FragsBox, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Price), VEX_FIELD(PriceCurrencyCode),
                           VEX_FIELD(TimeToFree), VEX_FIELD(RandomFragsData))
            };
            std::vector<FragsBox> ListFragsBox;
            VEX_RECORD(FragsData, VEX_FIELD(ListFragsBox))
        };
        std::vector<ItemBase> listWeapon;
        int MaxUpgradeTimes = 30;
        int MaxBreakthroughTimes = 30;
        PercentIncreasePerUpgrade percentIncreasePerUpgrade;
        PercentIncreasePerBreakthrough percentIncreasePerBreakthrough;
        float percentPriceIncreasePerUpgrade = 30;
        FragsData fragsData;
        VEX_RECORD(BaseData, VEX_FIELD_KEY(N::kBaseListKey, listWeapon), VEX_FIELD(MaxUpgradeTimes),
                   VEX_FIELD(MaxBreakthroughTimes), VEX_FIELD(percentIncreasePerUpgrade),
                   VEX_FIELD(percentIncreasePerBreakthrough), VEX_FIELD(percentPriceIncreasePerUpgrade),
                   VEX_FIELD(fragsData))
    };
    // One weapon of the player's record.
    struct Row {
        std::string WeaponID;
        UpgradeCounts UpgradedTimes = NewUpgradeCounts();
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool IsUnlocked = false;
        VEX_RECORD_NAMED(Row, N::kRowRecord, VEX_FIELD_KEY(N::kIDKey, WeaponID), VEX_FIELD(UpgradedTimes),
                         VEX_FIELD(BreakthroughTimes), VEX_FIELD(Frags), VEX_FIELD(IsUnlocked))
    };
    struct DateTimeToOpenFragsBoxFree {
        std::string FragsBoxID = "GemstoneChest_01";
        std::string DateTimeToOpenFree;
        VEX_RECORD(DateTimeToOpenFragsBoxFree, VEX_FIELD(FragsBoxID), VEX_FIELD(DateTimeToOpenFree))
    };
    // The player's record (player data).
    struct DataOnServer {
        std::string EquippedWeaponID = N::kDefaultEquipped;
        std::vector<Row> ListWeapon;
        std::vector<DateTimeToOpenFragsBoxFree> ListDateTimeToOpenFragsBoxFree;
        VEX_RECORD(DataOnServer, VEX_FIELD_KEY(N::kEquippedKey, EquippedWeaponID),
                   VEX_FIELD_KEY(N::kListKey, ListWeapon), VEX_FIELD(ListDateTimeToOpenFragsBoxFree))
    };
    // The record of the game's first versions, converted once.
    struct Old {
        struct Row {
            std::string WeaponID;
            int UpgradedTimes = 0;
            VEX_RECORD_NAMED(Row, N::kItemRecord, VEX_FIELD_KEY(N::kIDKey, WeaponID), VEX_FIELD(UpgradedTimes))
        };
        std::string EquippedWeaponID;
        std::vector<Row> ListWeapon;
        VEX_RECORD_NAMED(Old, N::kOldRecord, VEX_FIELD_KEY(N::kEquippedKey, EquippedWeaponID),
                         VEX_FIELD_KEY(N::kListKey, ListWeapon))
    };
    // A weapon as the player holds it (built by SetData from the catalogue and the player's row).
    struct Item : N::Kind {
        struct ValueDetail {
            float Final = 0, Base = 0, Upgrade = 0, Breakthrough = 0;
            VEX_RECORD(ValueDetail, VEX_FIELD(Final), VEX_FIELD(Base), VEX_FIELD(Upgrade), VEX_FIELD(Breakthrough))
        };
        std::string ID;
        std::string Name;
        ValueDetail Damage, Speed, Accuracy, Critical;
        std::string Ability = "None";
        std::shared_ptr<std::vector<float>> OtherParameters;
        int LevelRequire = 0;
        int Price = 0;
        UpgradeCounts UpgradedTimes = NewUpgradeCounts(N::StartingUpgradedTimes());
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool RequireFragsToUnlock = true;
        int FirstPriceUpgrade = 100;
        int FirstPriceBreakthrough = 5;
        int IncreasePricePerBreakthough = 1;
        bool IsUnlocked = false;

        static constexpr std::string_view kRecordName = N::kItemRecord;
        static constexpr auto Fields() {
            using Self = Item;
            return std::tuple_cat(
                std::tuple{VEX_FIELD(ID), VEX_FIELD(Name)}, N::Kind::Fields(),
                std::tuple{VEX_FIELD(Damage), VEX_FIELD_KEY(N::kSpeedKey, Speed), VEX_FIELD(Accuracy),
                           VEX_FIELD(Critical), VEX_FIELD(Ability), VEX_FIELD(OtherParameters),
                           VEX_FIELD(LevelRequire), VEX_FIELD(Price), VEX_FIELD(UpgradedTimes),
                           VEX_FIELD(BreakthroughTimes), VEX_FIELD(Frags), VEX_FIELD(RequireFragsToUnlock),
                           VEX_FIELD(FirstPriceUpgrade), VEX_FIELD(FirstPriceBreakthrough),
                           VEX_FIELD(IncreasePricePerBreakthough), VEX_FIELD(IsUnlocked)});
        }
    };
    // One weapon's ratings, nominally 0 to 1 (the menus' bars).
    struct RatingValues {
        std::string WeaponID;
        float Damage = 0, Speed = 0, Accuracy = 0, Critical = 0;
        VEX_RECORD_NAMED(RatingValues, N::kRatingRecord, VEX_FIELD_KEY(N::kIDKey, WeaponID), VEX_FIELD(Damage),
                         VEX_FIELD_KEY(N::kSpeedKey, Speed), VEX_FIELD(Accuracy), VEX_FIELD(Critical))
    };
    struct FragsBoxData {
        std::string ID = N::kDefaultRuntimeBoxID;
        std::string Name = N::kDefaultBoxName;
        int Price = 50;
        std::string PriceCurrencyCode = "GE";
        int TimeToFree = 3600;
        int TimeRemainingToFreeOpen = 0;
        std::string DateTimeToOpenFree = "12:00:00 03/12/2018";
        RandomRewardData RandomFragsData;
    };
};

// The runtime fields of a kind that has none of its own.
struct NoKindFields {
    static constexpr auto Fields() { return std::tuple<>{}; }
};

}  // namespace game::weapons
