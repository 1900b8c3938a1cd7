#pragma once
// The guns: the catalogue (title data "GunBaseData_2.0"), the player's guns (player data
// "Guns_2.0", converted once from the older "Guns") and the runtime records built from both.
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

class GunDataController : public Singleton<GunDataController> {
    VEX_COMPONENT(GunDataController, Singleton<GunDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<GunDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "GunBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "Guns_2.0";
    static constexpr const char* KEYOLDDATAONSERVER = "Guns";

    using RandomRewardData = rewards::RewardDataController::RandomRewardData;

    enum class ValueType { Damage = 0, FireRate = 1, Accuracy = 2, Critical = 3 };
    VEX_ENUM_RANGE(ValueType, Damage, Critical)

    struct GunBaseData {
        std::string ID = "Gun_01";
        std::string Name = "Lase Gun";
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
        VEX_RECORD(GunBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Damage), VEX_FIELD(FireRate),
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
                std::string ID = "GunFragsBoxID_01";
                std::string Name = "Gun Frags Box Normal";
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
        std::vector<GunBaseData> listGun;
        int MaxUpgradeTimes = 30;
        int MaxBreakthroughTimes = 30;
        PercentIncreasePerUpgrade percentIncreasePerUpgrade;
        PercentIncreasePerBreakthrough percentIncreasePerBreakthrough;
        float percentPriceIncreasePerUpgrade = 30;
        FragsData fragsData;
        VEX_RECORD(BaseData, VEX_FIELD(listGun), VEX_FIELD(MaxUpgradeTimes), VEX_FIELD(MaxBreakthroughTimes),
                   VEX_FIELD(percentIncreasePerUpgrade), VEX_FIELD(percentIncreasePerBreakthrough),
                   VEX_FIELD(percentPriceIncreasePerUpgrade), VEX_FIELD(fragsData))
    };
    struct GunDataOnServer {
        std::string GunID;
        std::vector<int> UpgradedTimes{0, 0, 0, 0};
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool IsUnlocked = false;
        VEX_RECORD(GunDataOnServer, VEX_FIELD(GunID), VEX_FIELD(UpgradedTimes), VEX_FIELD(BreakthroughTimes),
                   VEX_FIELD(Frags), VEX_FIELD(IsUnlocked))
    };
    struct DateTimeToOpenFragsBoxFree {
        std::string FragsBoxID = "GemstoneChest_01";
        std::string DateTimeToOpenFree;
        VEX_RECORD(DateTimeToOpenFragsBoxFree, VEX_FIELD(FragsBoxID), VEX_FIELD(DateTimeToOpenFree))
    };
    struct DataOnServer {
        std::string EquippedGunID;
        std::vector<GunDataOnServer> ListGun;
        std::vector<DateTimeToOpenFragsBoxFree> ListDateTimeToOpenFragsBoxFree;
        VEX_RECORD(DataOnServer, VEX_FIELD(EquippedGunID), VEX_FIELD(ListGun), VEX_FIELD(ListDateTimeToOpenFragsBoxFree))
    };
    struct OldGunDataOnServer {
        struct GunData {
            std::string GunID;
            int UpgradedTimes = 0;
            VEX_RECORD(GunData, VEX_FIELD(GunID), VEX_FIELD(UpgradedTimes))
        };
        std::string EquippedGunID;
        std::vector<GunData> ListGun;
        VEX_RECORD(OldGunDataOnServer, VEX_FIELD(EquippedGunID), VEX_FIELD(ListGun))
    };
    // A gun as the player holds it. Until the stat formulas are in, each stat's Final is its Base.
    struct GunData {
        struct ValueDetail {
            float Final = 0, Base = 0, Upgrade = 0, Breakthrough = 0;
            VEX_RECORD(ValueDetail, VEX_FIELD(Final), VEX_FIELD(Base), VEX_FIELD(Upgrade), VEX_FIELD(Breakthrough))
        };
        std::string ID;
        std::string Name;
        ValueDetail Damage, FireRate, Accuracy, Critical;
        std::string Ability = "None";
        std::shared_ptr<std::vector<float>> OtherParameters;
        int LevelRequire = 0;
        int Price = 0;
        std::vector<int> UpgradedTimes{0, 0, 0, 0};
        int BreakthroughTimes = 0;
        int Frags = 0;
        bool RequireFragsToUnlock = true;
        int FirstPriceUpgrade = 100;
        int FirstPriceBreakthrough = 5;
        int IncreasePricePerBreakthough = 1;
        bool IsUnlocked = false;
        VEX_RECORD(GunData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Damage), VEX_FIELD(FireRate), VEX_FIELD(Accuracy),
                   VEX_FIELD(Critical), VEX_FIELD(Ability), VEX_FIELD(OtherParameters), VEX_FIELD(LevelRequire),
                   VEX_FIELD(Price), VEX_FIELD(UpgradedTimes), VEX_FIELD(BreakthroughTimes), VEX_FIELD(Frags),
                   VEX_FIELD(RequireFragsToUnlock), VEX_FIELD(FirstPriceUpgrade), VEX_FIELD(FirstPriceBreakthrough),
                   VEX_FIELD(IncreasePricePerBreakthough), VEX_FIELD(IsUnlocked))
    };
    struct FragsBoxData {
        std::string ID = "GunFragsBoxID_01";
        std::string Name = "Gun Frags Box Normal";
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
    void GetOldGunData(Action onComplete);
    void SaveDataOnServer(Action onComplete = nullptr, Action onFail = nullptr);
    void SetData();

    std::shared_ptr<GunData> GetGunDataByID(const std::string& id, bool cloneToNewObject = false);
    const FragsBoxData* GetFragsBoxDataByID(const std::string& id) const;
    void UnlockGun(const std::string& gunID, bool saveOnServer);
    void AddGunFrags(const std::string& gunID, int amount, bool saveOnServer);
    void SubtractGunFrags(const std::string& gunID, int amount, bool saveOnServer);
    int GetGunFrags(const std::string& gunID);

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<std::shared_ptr<GunData>> listGunData;
    std::vector<FragsBoxData> listFragsBox;
    BaseData baseData;
    bool isSetData = false;

private:
    void RefreshMenus();
};

}  // namespace game::weapons
