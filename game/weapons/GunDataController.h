#pragma once
// The guns: the catalogue (title data "GunBaseData_2.0"), the player's guns (player data
// "Guns_2.0", converted once from the older "Guns") and the runtime records built from both.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Payload.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/WeaponRows.h"
#include "game/weapons/WeaponSchema.h"

namespace game::weapons {

// The gun records' defaults.
struct GunRecordNames {
    static constexpr const char *kDefaultID = "Gun_01", *kDefaultName = "Lase Gun", *kDefaultEquipped = "";
    static constexpr const char* kDefaultRuntimeBoxID = "GunFragsBoxID_01";
    static std::vector<int> StartingUpgradedTimes() { return {0, 0, 0, 0}; }
    using Kind = NoKindFields;
};
VEX_WEAPON_SCHEMA(GunSchema, GunRecordNames, Gun, FireRate);

// The records (BaseData, DataOnServer, FragsBoxData, ...) come with the schema.
class GunDataController : public Singleton<GunDataController>, public GunSchema {
    VEX_COMPONENT(GunDataController, Singleton<GunDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<GunDataController>& ops) {
        ops.Add("TimeRemainingToOpenFragsBox", &GunDataController::TimeRemainingToOpenFragsBox);
    }

    static constexpr const char* KEYBASEDATAONSERVER = "GunBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "Guns_2.0";
    static constexpr const char* KEYOLDDATAONSERVER = "Guns";

    enum class ValueType { Damage = 0, FireRate = 1, Accuracy = 2, Critical = 3 };
    VEX_ENUM_RANGE(ValueType, Damage, Critical)

    using Schema = GunSchema;
    using GunBaseData = Schema::ItemBase;
    using GunDataOnServer = Schema::Row;
    using OldGunDataOnServer = Schema::Old;
    using GunData = Schema::Item;
    using RatingValuesOfGun = Schema::RatingValues;

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetOldGunData(Action onComplete, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();

    // Created while the menu is the active scene, it rebuilds at once.
    void Start() override;

    // --- Formulas.
    static GunData::ValueDetail GetValueDetailUpgraded(float baseValue, float percentPerUpgrade, int upgradedTimes,
                                                       float percentPerBreakthrough, float breakthroughTimes);
    float GetMaximumPossible(const std::string& gunID, ValueType type) const;
    void GetRatingOfValuesOfGuns();
    RatingValuesOfGun* GetRatingValuesOfGun(const std::string& gunID);
    float GetRatingValueOfGun(const std::string& gunID, ValueType type);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    int GetPriceForNextUpgrade(const std::string& gunID, ValueType type);
    int GetPriceBreakthrough(const std::string& gunID);
    // A copy raised by `percent` (-1: the character table's power-up percent).
    std::shared_ptr<GunData> GetDataPowerUp(const GunData& data, float percent = -1);
    static GunData::ValueDetail* GetValueDetail(ValueType type, GunData& data);
    int GetMaxOwnGunIndex() const;
    std::vector<std::shared_ptr<GunData>> GetListGunAvaiableAtLevel(int level) const;

    // --- Ownership.
    // The gold and the upgraded record go as one request; the upgrade lands here once it landed.
    void UpgradeGun(const std::string& gunID, ValueType type, Action onComplete = nullptr, OnFail onFail = nullptr);
    void BreakthroughGun(const std::string& gunID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void BuyGun(const std::string& gunID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void EquipGun(const std::string& gunID, Action onComplete = nullptr, OnFail onFail = nullptr);
    std::shared_ptr<GunBaseData> GetBaseDataByID(const std::string& id, bool cloneToNewObject = false);
    std::shared_ptr<GunData> GetGunDataByID(const std::string& id, bool cloneToNewObject = false);
    std::vector<std::shared_ptr<GunData>> GetListGunDataBought() const;
    std::vector<std::shared_ptr<GunData>> GetListGunDataNotBought() const;
    void UnlockGun(const std::string& gunID, bool saveOnServer);
    void AddGunFrags(const std::string& gunID, int amount, bool saveOnServer);
    void SubtractGunFrags(const std::string& gunID, int amount, bool saveOnServer);
    int GetGunFrags(const std::string& gunID);
    bool IsCanUnlockAnyGun() const;
    bool IsCanBreakthroughAnyGun();
    bool IsCanUpgradeGun();

    // --- Frag boxes.
    const FragsBoxData* GetFragsBoxDataByID(const std::string& id) const;
    void TimeRemainingToOpenFragsBox();
    void SetDateTimeToOpenGunFragsBoxFree(const std::string& fragsBoxID);
    bool IsCanOpenAnyFragsBox() const;
    std::vector<std::string> GetListFragsInGunFragsBox(const std::string& fragsBoxID) const;

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<std::shared_ptr<GunData>> listGunData;
    std::vector<FragsBoxData> listFragsBox;
    std::vector<RatingValuesOfGun> ratingValuesOfGuns;
    BaseData baseData;
    bool isSetData = false;
    // This login found the current record stored (not a new player's): the legacy rows are not
    // converted over it.
    bool storedRecordFound = false;
};

}  // namespace game::weapons

// The weapon record of the networked fighter's weapon call.
VEX_PAYLOAD(game::weapons::GunDataController::GunData, game::PayloadType::GunData);
