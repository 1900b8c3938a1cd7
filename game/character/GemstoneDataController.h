#pragma once
// Gemstones: the catalogue and the chests (title data "GemstoneBaseData") and the player's bag,
// slots and chest free-open times (player data "GemstoneData"). This is the start of the
// controller: loading, saving, the chest draw and adding to the bag; slots, merging, the chest
// timers and the stat totals come with the gemstone screens.
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::character {

class GemstoneDataController : public Singleton<GemstoneDataController> {
    VEX_COMPONENT(GemstoneDataController, Singleton<GemstoneDataController>)
public:
    using Action = std::function<void()>;
    using RewardData = rewards::RewardDataController::RewardData;
    using RandomRewardData = rewards::RewardDataController::RandomRewardData;
    static void RegisterOps(engine::OpRegistrar<GemstoneDataController>&) {}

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
                       VEX_FIELD(Value), VEX_FIELD(IsPercentValue), VEX_FIELD(IncreaseValue),
                       VEX_FIELD(IsPercentIncreaseValue), VEX_FIELD(IncreasePriceForUpgrade))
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
                       VEX_FIELD(GemstoneLevels), VEX_FIELD(Price), VEX_FIELD(PriceCurrencyCode), VEX_FIELD(TimeToFree),
                       VEX_FIELD(RandomGemstoneData))
        };
        int MaxLevelGemstone = 12;
        std::vector<Gemstone> ListGemstone;
        std::vector<GemstoneChest> ListGemstoneChest;
        VEX_RECORD(BaseData, VEX_FIELD(MaxLevelGemstone), VEX_FIELD(ListGemstone), VEX_FIELD(ListGemstoneChest))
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

    // The stats a chest draw of each type chooses from.
    static const std::vector<std::string>& StatsOfType(GemstoneType type);
    // "Main", "ExtraBase", "ExtraAttack" by exact name.
    static std::optional<GemstoneType> ParseType(const std::string& name);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();

    const BaseData::GemstoneChest* GetGemstoneChestData(const std::string& chestID) const;
    // The chest's draw with its first reward turned into a bag gemstone; empty (and an error
    // line) for an unknown chest or one whose table yields no gemstone type.
    std::vector<RewardData> GetGemstoneFromChest(const std::string& chestID);
    // Puts `quantity` copies of a gemstone into the bag; false (nothing changed) for an
    // identifier that is not a whole gemstone identifier.
    bool AddGemstone(const std::string& gemstoneID, int quantity);

    BaseData baseData;
    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
};

}  // namespace game::character
