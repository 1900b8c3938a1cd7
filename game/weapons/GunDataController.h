#pragma once
// The guns: the catalogue (title data "GunBaseData_2.0"), the player's guns (player data
// "Guns_2.0", converted once from the older "Guns") and the runtime records built from both.
// This is the start of the controller: loading, saving, frag boxes, frags and unlocking; the
// stat formulas, upgrades and breakthroughs come with the weapon menus.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/WeaponRows.h"
#include "game/weapons/WeaponSchema.h"

namespace game::weapons {

// What the stored gun records name their own way.
struct GunRecordNames : WeaponNames<"Gun", "FireRate"> {
    static constexpr const char *kDefaultID = "Gun_01", *kDefaultName = "Lase Gun", *kDefaultEquipped = "";
    static std::vector<int> StartingUpgradedTimes() { return {0, 0, 0, 0}; }
    using Kind = NoKindFields;
};

// The records (BaseData, DataOnServer, FragsBoxData, ...) come with the schema.
class GunDataController : public Singleton<GunDataController>, public WeaponSchema<GunRecordNames> {
    VEX_COMPONENT(GunDataController, Singleton<GunDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<GunDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "GunBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "Guns_2.0";
    static constexpr const char* KEYOLDDATAONSERVER = "Guns";

    enum class ValueType { Damage = 0, FireRate = 1, Accuracy = 2, Critical = 3 };
    VEX_ENUM_RANGE(ValueType, Damage, Critical)

    using Schema = WeaponSchema<GunRecordNames>;
    using GunBaseData = Schema::ItemBase;
    using GunDataOnServer = Schema::Row;
    using OldGunDataOnServer = Schema::Old;
    using GunData = Schema::Item;

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetOldGunData(Action onComplete, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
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
