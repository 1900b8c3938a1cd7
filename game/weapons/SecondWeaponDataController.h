#pragma once
// The melee weapons (swords and axes): the catalogue (title data "SecondWeaponBaseData_2.0"), the player's melee weapons (player data
// "SecondWeapons_2.0", converted once from the older "SecondWeapons") and the runtime records built from both.
// This is the start of the controller: loading, saving, frag boxes, frags and unlocking; the
// stat formulas, upgrades and breakthroughs come with the weapon menus.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/WeaponRows.h"

namespace game::weapons {

class SecondWeaponDataController : public Singleton<SecondWeaponDataController> {
    VEX_COMPONENT(SecondWeaponDataController, Singleton<SecondWeaponDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<SecondWeaponDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "SecondWeaponBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "SecondWeapons_2.0";
    static constexpr const char* KEYOLDDATAONSERVER = "SecondWeapons";

    using RandomRewardData = rewards::RewardDataController::RandomRewardData;

    enum class ValueType { Damage = 0, AttackSpeed = 1, Accuracy = 2, Critical = 3 };
    VEX_ENUM_RANGE(ValueType, Damage, Critical)
    enum class Types { Sword = 0, Axe = 1 };
    VEX_ENUM_RANGE(Types, Sword, Axe)

    struct SecondWeaponBaseData {
        std::string ID = "Sword_01";
        std::string Name = "Lase Sword";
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
        VEX_RECORD(SecondWeaponBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Damage), VEX_FIELD(FireRate),
                   VEX_FIELD(Accuracy), VEX_FIELD(Critical), VEX_FIELD(Ability), VEX_FIELD(OtherParameters),
                   VEX_FIELD(LevelRequire), VEX_FIELD(Price), VEX_FIELD(RequireFragsToUnlock),
                   VEX_FIELD(FirstPriceUpgrade), VEX_FIELD(FirstPriceBreakthrough),
                   VEX_FIELD(IncreasePricePerBreakthough))
    };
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
                std::string ID = "SecondWeaponFragsBoxID_01";
                std::string Name = "SecondWeapon Frags Box Normal";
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
        std::vector<SecondWeaponBaseData> listSecondWeapon;
        int MaxUpgradeTimes = 30;
        int MaxBreakthroughTimes = 30;
        PercentIncreasePerUpgrade percentIncreasePerUpgrade;
        PercentIncreasePerBreakthrough percentIncreasePerBreakthrough;
        float percentPriceIncreasePerUpgrade = 30;
        FragsData fragsData;
        VEX_RECORD(BaseData, VEX_FIELD(listSecondWeapon), VEX_FIELD(MaxUpgradeTimes), VEX_FIELD(MaxBreakthroughTimes),
                   VEX_FIELD(percentIncreasePerUpgrade), VEX_FIELD(percentIncreasePerBreakthrough),
                   VEX_FIELD(percentPriceIncreasePerUpgrade), VEX_FIELD(fragsData))
    };
    struct SecondWeaponDataOnServer {
        std::string SecondWeaponID;
        std::vector<int> UpgradedTimes{0, 0, 0, 0};
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool IsUnlocked = false;
        VEX_RECORD(SecondWeaponDataOnServer, VEX_FIELD(SecondWeaponID), VEX_FIELD(UpgradedTimes), VEX_FIELD(BreakthroughTimes),
                   VEX_FIELD(Frags), VEX_FIELD(IsUnlocked))
    };
    struct DateTimeToOpenFragsBoxFree {
        std::string FragsBoxID = "GemstoneChest_01";
        std::string DateTimeToOpenFree;
        VEX_RECORD(DateTimeToOpenFragsBoxFree, VEX_FIELD(FragsBoxID), VEX_FIELD(DateTimeToOpenFree))
    };
    struct DataOnServer {
        std::string EquippedSecondWeaponID = "Sword_01";
        std::vector<SecondWeaponDataOnServer> ListSecondWeapon;
        std::vector<DateTimeToOpenFragsBoxFree> ListDateTimeToOpenFragsBoxFree;
        VEX_RECORD(DataOnServer, VEX_FIELD(EquippedSecondWeaponID), VEX_FIELD(ListSecondWeapon), VEX_FIELD(ListDateTimeToOpenFragsBoxFree))
    };
    struct OldSecondWeaponDataOnServer {
        struct SecondWeaponData {
            std::string SecondWeaponID;
            int UpgradedTimes = 0;
            VEX_RECORD(SecondWeaponData, VEX_FIELD(SecondWeaponID), VEX_FIELD(UpgradedTimes))
        };
        std::string EquippedSecondWeaponID;
        std::vector<SecondWeaponData> ListSecondWeapon;
        VEX_RECORD(OldSecondWeaponDataOnServer, VEX_FIELD(EquippedSecondWeaponID), VEX_FIELD(ListSecondWeapon))
    };
    // A melee weapon as the player holds it. Until the stat formulas are in, each stat's Final is its Base.
    struct SecondWeaponData {
        struct ValueDetail {
            float Final = 0, Base = 0, Upgrade = 0, Breakthrough = 0;
            VEX_RECORD(ValueDetail, VEX_FIELD(Final), VEX_FIELD(Base), VEX_FIELD(Upgrade), VEX_FIELD(Breakthrough))
        };
        std::string ID;
        std::string Name;
        Types Type = Types::Sword;
        ValueDetail Damage, AttackSpeed, Accuracy, Critical;
        std::string Ability = "None";
        std::shared_ptr<std::vector<float>> OtherParameters;
        int LevelRequire = 0;
        int Price = 0;
        std::vector<int> UpgradedTimes;
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool RequireFragsToUnlock = true;
        int FirstPriceUpgrade = 100;
        int FirstPriceBreakthrough = 5;
        int IncreasePricePerBreakthough = 1;
        bool IsUnlocked = false;
        VEX_RECORD(SecondWeaponData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Type), VEX_FIELD(Damage), VEX_FIELD(AttackSpeed), VEX_FIELD(Accuracy),
                   VEX_FIELD(Critical), VEX_FIELD(Ability), VEX_FIELD(OtherParameters), VEX_FIELD(LevelRequire),
                   VEX_FIELD(Price), VEX_FIELD(UpgradedTimes), VEX_FIELD(BreakthroughTimes), VEX_FIELD(Frags),
                   VEX_FIELD(RequireFragsToUnlock), VEX_FIELD(FirstPriceUpgrade), VEX_FIELD(FirstPriceBreakthrough),
                   VEX_FIELD(IncreasePricePerBreakthough), VEX_FIELD(IsUnlocked))
    };
    struct FragsBoxData {
        std::string ID = "SecondWeaponFragsBox_1";
        std::string Name = "SecondWeapon Frags Box Normal";
        int Price = 50;
        std::string PriceCurrencyCode = "GE";
        int TimeToFree = 3600;
        int TimeRemainingToFreeOpen = 0;
        std::string DateTimeToOpenFree = "12:00:00 03/12/2018";
        RandomRewardData RandomFragsData;
    };

    void GetAndSetData(Action onComplete = nullptr, Action onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, Action onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, Action onFail = nullptr);
    void GetOldSecondWeaponData(Action onComplete);
    void SaveDataOnServer(Action onComplete = nullptr, Action onFail = nullptr);
    void SetData();

    std::shared_ptr<SecondWeaponData> GetSecondWeaponDataByID(const std::string& id, bool cloneToNewObject = false);
    const FragsBoxData* GetFragsBoxDataByID(const std::string& id) const;
    void UnlockSecondWeapon(const std::string& secondWeaponID, bool saveOnServer);
    void AddSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer);
    void SubtractSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer);
    int GetSecondWeaponFrags(const std::string& secondWeaponID);

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<std::shared_ptr<SecondWeaponData>> listSecondWeaponData;
    std::vector<FragsBoxData> listFragsBox;
    BaseData baseData;
    bool isSetData = false;

private:
    void RefreshMenus();
};

}  // namespace game::weapons
