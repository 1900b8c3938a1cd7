#pragma once
// The melee weapons (swords and axes): the catalogue (title data "SecondWeaponBaseData_2.0"), the player's melee weapons (player data
// "SecondWeapons_2.0", converted once from the older "SecondWeapons") and the runtime records built from both.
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

enum class SecondWeaponType { Sword = 0, Axe = 1 };
VEX_ENUM_RANGE_NS(SecondWeaponType, Sword, Axe)

// The melee records' defaults and the field only a melee weapon has.
struct SecondWeaponRecordNames {
    static constexpr const char *kDefaultID = "Sword_01", *kDefaultName = "Lase Sword";
    static constexpr const char* kDefaultEquipped = "Sword_01";
    static constexpr const char* kDefaultRuntimeBoxID = "SecondWeaponFragsBox_1";
    static std::vector<int> StartingUpgradedTimes() { return {}; }
    // A melee weapon is a sword or an axe.
    struct Kind {
        SecondWeaponType Type = SecondWeaponType::Sword;
        static constexpr auto Fields() {
            using Self = Kind;
            return std::tuple{VEX_FIELD(Type)};
        }
    };
};
VEX_WEAPON_SCHEMA(SecondWeaponSchema, SecondWeaponRecordNames, SecondWeapon, AttackSpeed);

// The records (BaseData, DataOnServer, FragsBoxData, ...) come with the schema.
class SecondWeaponDataController : public Singleton<SecondWeaponDataController>,
                                   public SecondWeaponSchema {
    VEX_COMPONENT(SecondWeaponDataController, Singleton<SecondWeaponDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<SecondWeaponDataController>& ops) {
        ops.Add("TimeRemainingToOpenFragsBox", &SecondWeaponDataController::TimeRemainingToOpenFragsBox);
    }

    static constexpr const char* KEYBASEDATAONSERVER = "SecondWeaponBaseData_2.0";
    static constexpr const char* KEYDATAONSERVER = "SecondWeapons_2.0";
    static constexpr const char* KEYOLDDATAONSERVER = "SecondWeapons";

    enum class ValueType { Damage = 0, AttackSpeed = 1, Accuracy = 2, Critical = 3 };
    VEX_ENUM_RANGE(ValueType, Damage, Critical)
    using Types = SecondWeaponType;

    using Schema = SecondWeaponSchema;
    using SecondWeaponBaseData = Schema::ItemBase;
    using SecondWeaponDataOnServer = Schema::Row;
    using OldSecondWeaponDataOnServer = Schema::Old;
    using SecondWeaponData = Schema::Item;
    using RatingValuesOfSecondWeapon = Schema::RatingValues;

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetOldSecondWeaponData(Action onComplete, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();

    // Created while the menu is the active scene, it rebuilds at once.
    void Start() override;

    // --- Formulas.
    static SecondWeaponData::ValueDetail GetValueDetailUpgraded(float baseValue, float percentPerUpgrade, int upgradedTimes,
                                                       float percentPerBreakthrough, float breakthroughTimes);
    float GetMaximumPossible(const std::string& secondWeaponID, ValueType type) const;
    void GetRatingOfValuesOfSecondWeapons();
    RatingValuesOfSecondWeapon* GetRatingValuesOfSecondWeapon(const std::string& secondWeaponID);
    float GetRatingValueOfSecondWeapon(const std::string& secondWeaponID, ValueType type);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    int GetPriceForNextUpgrade(const std::string& secondWeaponID, ValueType type);
    int GetPriceBreakthrough(const std::string& secondWeaponID);
    // A copy raised by `percent` (-1: the character table's power-up percent).
    std::shared_ptr<SecondWeaponData> GetDataPowerUp(const SecondWeaponData& data, float percent = -1);
    static SecondWeaponData::ValueDetail* GetValueDetail(ValueType type, SecondWeaponData& data);
    int GetMaxOwnSecondWeaponIndex() const;
    std::vector<std::shared_ptr<SecondWeaponData>> GetListSecondWeaponAvaiableAtLevel(int level) const;

    // --- Ownership.
    // The gold and the upgraded record go as one request; the upgrade lands here once it landed.
    void UpgradeSecondWeapon(const std::string& secondWeaponID, ValueType type, Action onComplete = nullptr, OnFail onFail = nullptr);
    void BreakthroughSecondWeapon(const std::string& secondWeaponID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void BuySecondWeapon(const std::string& secondWeaponID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void EquipSecondWeapon(const std::string& secondWeaponID, Action onComplete = nullptr, OnFail onFail = nullptr);
    std::shared_ptr<SecondWeaponBaseData> GetBaseDataByID(const std::string& id, bool cloneToNewObject = false);
    std::shared_ptr<SecondWeaponData> GetSecondWeaponDataByID(const std::string& id, bool cloneToNewObject = false);
    std::vector<std::shared_ptr<SecondWeaponData>> GetListSecondWeaponBought() const;
    std::vector<std::shared_ptr<SecondWeaponData>> GetListSecondWeaponNotBought() const;
    void UnlockSecondWeapon(const std::string& secondWeaponID, bool saveOnServer);
    void AddSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer);
    void SubtractSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer);
    int GetSecondWeaponFrags(const std::string& secondWeaponID);
    bool IsCanUnlockAnySecondWeapon() const;
    bool IsCanBreakthroughAnySecondWeapon();
    bool IsCanUpgradeSecondWeapon();

    // --- Frag boxes.
    const FragsBoxData* GetFragsBoxDataByID(const std::string& id) const;
    void TimeRemainingToOpenFragsBox();
    void SetDateTimeToOpenSecondWeaponFragsBoxFree(const std::string& fragsBoxID);
    bool IsCanOpenAnyFragsBox() const;
    std::vector<std::string> GetListFragsInSecondWeaponFragsBox(const std::string& fragsBoxID) const;

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    std::vector<std::shared_ptr<SecondWeaponData>> listSecondWeaponData;
    std::vector<FragsBoxData> listFragsBox;
    std::vector<RatingValuesOfSecondWeapon> ratingValuesOfSecondWeapons;
    BaseData baseData;
    bool isSetData = false;
    // This login found the current record stored (not a new player's): the legacy rows are not
    // converted over it.
    bool storedRecordFound = false;
};

}  // namespace game::weapons

// The weapon record of the networked fighter's weapon call.
VEX_PAYLOAD(game::weapons::SecondWeaponDataController::SecondWeaponData, game::PayloadType::SecondWeaponData);
