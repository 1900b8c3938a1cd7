#pragma once
// Gemstones: the catalogue and the chests (title data "GemstoneBaseData") and the player's bag,
// slots and chest free-open times (player data "GemstoneData").
//
// Slots: 4 main slots (numbers 0-3), 2 extra attack slots (4-5), 2 extra body slots (6-7); the
// bag is slot -1. An owned entry's ID is "Gemstone_<Type>_<Stat>_<Level>_<Slot>". A stored slot
// outside the layout goes back to the bag at the rebuild, with an error line.
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::character {

class GemstoneDataController : public Singleton<GemstoneDataController> {
    VEX_COMPONENT(GemstoneDataController, Singleton<GemstoneDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;
    static void RegisterOps(engine::OpRegistrar<GemstoneDataController>& ops) {
        ops.Add("TimeRemainingToOpenChestManager", &GemstoneDataController::TimeRemainingToOpenChestManager);
    }

    static constexpr const char* KEYBASEDATAONSERVER = "GemstoneBaseData";
    static constexpr const char* KEYDATAONSERVER = "GemstoneData";

    enum class GemstoneType { Main = 0, ExtraBase = 1, ExtraAttack = 2 };
    VEX_ENUM_RANGE(GemstoneType, Main, ExtraAttack)

    struct BaseData {
        struct Gemstone {
            std::string ID = "Gemstone_Main_Damage";
            std::string Type = "Main";
            std::string Name = "Damage";
            std::string Description = "Increase <value> damage";
            float Value = 1.0f;
            bool IsPercentValue = true;
            float IncreaseValue = 50.0f;
            bool IsPercentIncreaseValue = true;
            int IncreasePriceForUpgrade = 1;
            VEX_RECORD(Gemstone, VEX_FIELD(ID), VEX_FIELD(Type), VEX_FIELD(Name), VEX_FIELD(Description),
                       VEX_FIELD(Value).In(0, sane::kStat), VEX_FIELD(IsPercentValue),
                       VEX_FIELD(IncreaseValue).In(0, sane::kPercent), VEX_FIELD(IsPercentIncreaseValue),
                       VEX_FIELD(IncreasePriceForUpgrade).In(0, sane::kPrice))
        };
        struct GemstoneChest {
            std::string ID = "GemstoneChest_01";
            std::string Name = "Gemstone Wood Chest";
            std::string Description = "Contains gemstone lv1-3";
            std::vector<int> GemstoneLevels{1, 2, 3};
            int Price = 100;
            std::string PriceCurrencyCode = "GE";
            int TimeToFree = 3600;
            RandomRewardData RandomGemstoneData;
            VEX_RECORD(GemstoneChest, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Description),
                       VEX_FIELD(GemstoneLevels).In(1, sane::kLevel), VEX_FIELD(Price).In(0, sane::kPrice),
                       VEX_FIELD(PriceCurrencyCode), VEX_FIELD(TimeToFree).In(-1, sane::kSeconds),
                       VEX_FIELD(RandomGemstoneData))
        };
        int MaxLevelGemstone = 12;
        std::vector<Gemstone> ListGemstone;
        std::vector<GemstoneChest> ListGemstoneChest;
        VEX_RECORD(BaseData, VEX_FIELD(MaxLevelGemstone).In(1, sane::kLevel), VEX_FIELD(ListGemstone).Rows(0, sane::kRows),
                   VEX_FIELD(ListGemstoneChest).Rows(0, sane::kRows))
    };
    struct DataOnServer {
        struct Gemstone {
            std::string ID = "Gemstone_Main_Damage_1_-1";
            std::string BaseID = "Gemstone_Main_Damage";
            int Level = 1;
            int Quantity = 1;
            int Slot = 1;
            VEX_RECORD(Gemstone, VEX_FIELD(ID), VEX_FIELD(BaseID), VEX_FIELD(Level), VEX_FIELD(Quantity),
                       VEX_FIELD(Slot))
        };
        struct DateTimeToOpenGemstoneChestFree {
            std::string GemstoneChestID = "GemstoneChest_01";
            std::string DateTimeToOpenFree;
            VEX_RECORD(DateTimeToOpenGemstoneChestFree, VEX_FIELD(GemstoneChestID), VEX_FIELD(DateTimeToOpenFree))
        };
        std::vector<Gemstone> ListGemstone;
        std::vector<DateTimeToOpenGemstoneChestFree> ListDateTimeToOpenGemstoneChestFree;
        VEX_RECORD(DataOnServer, VEX_FIELD(ListGemstone), VEX_FIELD(ListDateTimeToOpenGemstoneChestFree))
    };

    static constexpr int kMainSlots = 4, kExtraAttackSlots = 2, kExtraBaseSlots = 2;
    static constexpr int kSlotCount = kMainSlots + kExtraAttackSlots + kExtraBaseSlots;
    static constexpr int kBag = -1;
    // The type a slot number takes; none outside the layout.
    static std::optional<GemstoneType> TypeOfSlot(int slot);

    // The runtime record of an owned entry, rebuilt by SetData.
    struct GemstoneData {
        std::string ID = "Gemstone_Main_Damage_1_-1";
        std::string BaseID = "Gemstone_Main_Damage";
        GemstoneType Type = GemstoneType::Main;
        std::string Name = "Damage";
        std::string Description = "Increase <value> damage";
        float Value = 1.0f;
        bool IsPercentValue = true;
        int Level = 1;
        int Quantity = 1;
        int PriceForNextUpgrade = 1;
        int Slot = 1;
    };
    struct GemstoneChestData {
        std::string ID = "GemstoneChest_01";
        std::string Name = "Gemstone Wood Chest";
        std::string Description = "Contains gemstone lv1-3";
        std::vector<int> GemstoneLevels{1, 2, 3};
        int Price = 100;
        std::string PriceCurrencyCode = "GE";
        int TimeToFree = 3600;
        // Above 0: seconds to wait; 0: ready, not yet announced; -1: ready and announced.
        int TimeRemainingToFreeOpen = 0;
        std::string DateTimeToOpenFree;
        RandomRewardData RandomGemstoneData;
    };
    struct TotalValuesGet {
        float Damage = 0, AttackSpeed = 0, Accuracy = 0, Critical = 0;
        float Health = 0, Armor = 0, MoveSpeed = 0, Dodge = 0;
    };

    // The stats a chest draw of each type chooses from.
    static const std::vector<std::string>& StatsOfType(GemstoneType type);
    // "Main", "ExtraBase", "ExtraAttack" by exact name.
    static std::optional<GemstoneType> ParseType(const std::string& name);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    // The value of a catalogue row at a level: compound percent growth applied `level` times and
    // rounded to one decimal, or linear growth from level 1.
    static float ValueAtLevel(const BaseData::Gemstone& row, int level);

    // Rebuilds the runtime records, the totals and the chest countdowns, then the weapon and
    // character stats that have been built before.
    void SetData();
    void Awake() override;
    void GetTotalValues();
    int GetTotalScore() const;

    const BaseData::Gemstone* GetGemstoneBaseData(const std::string& baseID) const;
    const GemstoneData* GetGemstoneData(const std::string& id) const;
    DataOnServer::Gemstone* GetGemstoneDataOnServer(const std::string& id);
    const GemstoneChestData* GetGemstoneChestData(const std::string& chestID) const;
    const std::vector<GemstoneData>& GetListGemstoneSet();
    const std::vector<GemstoneData>& GetListGemstoneNotSet();
    std::vector<GemstoneData> GetListGemstoneNotSetByType(GemstoneType type) const;

    // The chest's draw with its first reward turned into a bag gemstone; empty (and an error
    // line) for an unknown chest or one whose table yields no gemstone type.
    std::vector<RewardData> GetGemstoneFromChest(const std::string& chestID);
    // Puts `quantity` copies of a gemstone into the bag, raising a held stack. The bag ID is
    // rebuilt from the type, stat and level whatever slot part the ID carries; a chest ID or a
    // level range ("Gemstone_<Type>_<Min>_<Max>") is drawn first. False (nothing changed) for
    // anything else.
    bool AddGemstone(const std::string& gemstoneID, int quantity);
    // Moves one copy of a bag stack into an empty slot of its type; false when the stack, the
    // slot or its type does not fit.
    bool SetGemstoneToSlot(const std::string& bagID, int slot);
    // Returns a slotted gemstone to the bag; false for an ID that is no slot entry.
    bool RemoveGemstoneFromSlot(const std::string& id);
    // Merges a bag stack's price into one gemstone of the next level and returns its ID; "" when
    // the stack is too small or is no bag stack.
    std::string UpgradeGemstone(const std::string& id);
    bool IsCanUpgradeAnyGemstone() const;

    // Chests. A paid opening is charged by the backend first and granted on its answer; a free
    // one counts the chest as not free at once. `onOpened` gets the drawn rewards.
    enum class OpenResult { Opened, NotReady, NotEnoughCurrency, UnknownChest };
    OpenResult OpenChest(const std::string& chestID, bool isOpenFree,
                         std::function<void(const std::vector<RewardData>&)> onOpened = nullptr);
    // The free-open button: the video gate, then a free opening; a video not watched shows the
    // "WatchVideoFailed" alert and opens nothing.
    void OpenChestFree(const std::string& chestID, std::function<void(const std::vector<RewardData>&)> onOpened = nullptr);
    void SetDateTimeToOpenGemstoneChestFree(const std::string& chestID);
    void TimeRemainingToOpenChestManager();
    bool IsCanOpenAnyGemstoneChest() const;

    struct Statics {
        // The gemstone dialog's CheckAlert and the main menu's gemstone badge; unset: nothing.
        std::function<void()> checkDialogAlert;
        std::function<void()> checkMenuBadge;
        // Shows a rewarded video before a free chest opening when the ads setting asks for one,
        // then answers exactly one of the two; unset: watched at once.
        std::function<void(std::function<void()> watched, std::function<void()> notWatched)> videoToOpenBox;
        // The character panel's Set; unset: nothing.
        std::function<void()> refreshCharacterPanel;
    };
    static Statics& S() { return StaticsOf<GemstoneDataController>(); }

    BaseData baseData;
    DataOnServer dataOnServer;
    std::vector<GemstoneData> listGemstoneOwns, listGemstoneSet, listGemstoneNotSet;
    std::vector<GemstoneChestData> listGemstoneChest;
    TotalValuesGet totalValuesGet;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;

private:
    void SetChests();
    void Changed();
    void Grant(const std::vector<RewardData>& rewards, const std::string& chestID, bool restartFree,
               const std::function<void(const std::vector<RewardData>&)>& onOpened);
    int SecondsUntil(const std::string& text, int period) const;
    bool _cascading = false;
    std::vector<std::string> _awaitingFreeTime;  // chests opened free whose next free time is not stored yet
};

}  // namespace game::character
