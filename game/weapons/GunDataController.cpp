/*
 * Binds the gun controller to the weapon logic it shares with the melee weapons. GunTraits
 * supplies what is particular to guns (starting IDs, member pointers, switches, text), and nearly
 * every controller method passes itself and its arguments to WeaponDataOps<GunTraits>. The state
 * stays in the controller's own fields, which the shared code reaches through the reference it is
 * given. Only three methods add steps here: Start checks the scene and fixes the order of the
 * rebuild, and the two methods that change frags also refresh the menus.
 */
#include "game/weapons/GunDataController.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "game/weapons/WeaponDataOps.h"

namespace game::weapons {

namespace {
// Read at compile time by WeaponDataOps, so a changed value takes effect in every method below
// without touching their bodies. The unnamed namespace keeps this type and the Ops alias private
// to this source file.
struct GunTraits {
    using Controller = GunDataController;
    static constexpr const char* kName = "GunDataController";
    static constexpr const char* kStarting[] = {"Gun_01", "Gun_02"};
    // Pointers to members, because the two controllers name their lists differently. They hold no
    // data themselves and need a controller to be applied to, so renaming either field means
    // changing it here too.
    static constexpr auto items = &GunDataController::listGunData;
    static constexpr auto ratings = &GunDataController::ratingValuesOfGuns;
    // These three switches and the two on the next line have the opposite values in the melee
    // traits, so a branch on any of them separates guns from melee weapons.
    static constexpr bool kStatLines = true, kBaseDataLines = true, kUnlockLine = true;
    static constexpr bool kUpgradePriceLine = false, kBuySavesOnce = false;
    // The melee traits have no such strings and set kBaseDataLines to false, so shared code may
    // name these two only where that switch is true at compile time.
    static constexpr const char *kBaseDataLine = "GunID: ", *kBaseNameLine = "GunName: ";
    // Empty because the gun records use NoKindFields and have no kind to fill in. The melee traits
    // give the same hook a body, so the signature has to stay in step with it.
    static void SetKind(GunDataController::GunData&, const GunDataController::GunBaseData&) {}
    static KindSeams& Seams() { return WeaponSeams::S().gun; }
};
using Ops = WeaponDataOps<GunTraits>;
}  // namespace

// Both callbacks are taken by value and moved on, so they are handed over exactly once and must
// not be used here after the call. The same holds for the other methods with callbacks.
void GunDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    Ops::GetAndSetData(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetBaseDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
// Unlike the other reads, this one has no default for onComplete in its declaration, so a caller
// has to say what follows the legacy read.
void GunDataController::GetOldGunData(Action onComplete, OnFail onFail) {
    Ops::GetOldData(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    Ops::SaveDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::SetData() { Ops::SetData(*this); }

// The records are rebuilt before the ratings, so a rating pass that reads them sees the new state.
// In any scene not named exactly "Menu" neither step runs, and the caller has to start them
// itself.
void GunDataController::Start() {
    if (engine::CurrentWorld().Scenes().ActiveName() != "Menu") return;
    SetData();
    GetRatingOfValuesOfGuns();
}

// Static, so it sees no controller state and can work out a detail for upgrade counts the player
// has not reached. Upgrades are counted in whole numbers, while breakthroughs are passed as a
// float.
GunDataController::GunData::ValueDetail GunDataController::GetValueDetailUpgraded(float baseValue, float percentPerUpgrade, int upgradedTimes,
                                                     float percentPerBreakthrough, float breakthroughTimes) {
    return Ops::GetValueDetailUpgraded(baseValue, percentPerUpgrade, upgradedTimes, percentPerBreakthrough,
                                       breakthroughTimes);
}
// The shared code takes the stat as a plain int because each controller has its own ValueType.
// Damage goes in as 0, FireRate as 1, Accuracy as 2 and Critical as 3, so reordering the enum
// would make these calls address another stat.
float GunDataController::GetMaximumPossible(const std::string& gunID, ValueType type) const {
    return Ops::GetMaximumPossible(*this, gunID, int(type));
}
void GunDataController::GetRatingOfValuesOfGuns() { Ops::GetRatingOfValues(*this); }
// The raw pointer gives no ownership. ratingValuesOfGuns stores its entries by value, so a pointer
// into it must not be kept across a rebuild of that list.
GunDataController::RatingValuesOfGun* GunDataController::GetRatingValuesOfGun(const std::string& gunID) {
    return Ops::GetRatingValues(*this, gunID);
}
float GunDataController::GetRatingValueOfGun(const std::string& gunID, ValueType type) {
    return Ops::GetRatingValue(*this, gunID, int(type));
}
float GunDataController::Remap(float value, float from1, float to1, float from2, float to2) {
    return Ops::Remap(value, from1, to1, from2, to2);
}
int GunDataController::GetPriceForNextUpgrade(const std::string& gunID, ValueType type) {
    return Ops::GetPriceForNextUpgrade(*this, gunID, int(type));
}
int GunDataController::GetPriceBreakthrough(const std::string& gunID) { return Ops::GetPriceBreakthrough(*this, gunID); }
// The default of -1 is passed on unchanged, so the shared code and not this method turns it into a
// real percentage.
std::shared_ptr<GunDataController::GunData> GunDataController::GetDataPowerUp(const GunData& data, float percent) {
    return Ops::GetDataPowerUp(data, percent);
}
GunDataController::GunData::ValueDetail* GunDataController::GetValueDetail(ValueType type, GunData& data) {
    return Ops::GetValueDetail(int(type), data);
}
int GunDataController::GetMaxOwnGunIndex() const { return Ops::GetMaxOwnIndex(*this); }
std::vector<std::shared_ptr<GunDataController::GunData>> GunDataController::GetListGunAvaiableAtLevel(int level) const {
    return Ops::GetListAvailableAtLevel(*this, level);
}

void GunDataController::UpgradeGun(const std::string& gunID, ValueType type, Action onComplete, OnFail onFail) {
    Ops::Upgrade(*this, gunID, int(type), std::move(onComplete), std::move(onFail));
}
void GunDataController::BreakthroughGun(const std::string& gunID, Action onComplete, OnFail onFail) {
    Ops::Breakthrough(*this, gunID, std::move(onComplete), std::move(onFail));
}
// With kBuySavesOnce false, a gun purchase does not take the melee route, where the unlock is left
// unsaved until the first write.
void GunDataController::BuyGun(const std::string& gunID, Action onComplete, OnFail onFail) {
    Ops::Buy(*this, gunID, std::move(onComplete), std::move(onFail));
}
void GunDataController::EquipGun(const std::string& gunID, Action onComplete, OnFail onFail) {
    Ops::Equip(*this, gunID, std::move(onComplete), std::move(onFail));
}
std::shared_ptr<GunDataController::GunBaseData> GunDataController::GetBaseDataByID(const std::string& id, bool cloneToNewObject) {
    return Ops::GetBaseDataByID(*this, id, cloneToNewObject);
}
std::shared_ptr<GunDataController::GunData> GunDataController::GetGunDataByID(const std::string& id, bool cloneToNewObject) {
    return Ops::GetDataByID(*this, id, cloneToNewObject);
}
// This list and the next come from one filter called with opposite flags, so a change to the
// ownership rule reaches both. The vector is the caller's own, but its elements are shared
// pointers, so copying it does not copy the records.
std::vector<std::shared_ptr<GunDataController::GunData>> GunDataController::GetListGunDataBought() const { return Ops::GetListByOwned(*this, true); }
std::vector<std::shared_ptr<GunDataController::GunData>> GunDataController::GetListGunDataNotBought() const { return Ops::GetListByOwned(*this, false); }
void GunDataController::UnlockGun(const std::string& gunID, bool saveOnServer) { Ops::Unlock(*this, gunID, saveOnServer); }
// The refresh follows the change so that the menus redraw with the new amount. It runs whatever
// the outcome of AddFrags, which is not checked here.
void GunDataController::AddGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    Ops::AddFrags(*this, gunID, amount, saveOnServer);
    Ops::RefreshMenus();
}
void GunDataController::SubtractGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    // The menus are refreshed only when SubtractFrags returns true. The method itself returns
    // nothing, so a caller that needs to know the outcome has to compare GetGunFrags before and
    // after.
    if (Ops::SubtractFrags(*this, gunID, amount, saveOnServer)) Ops::RefreshMenus();
}
int GunDataController::GetGunFrags(const std::string& gunID) { return Ops::GetFrags(*this, gunID); }
bool GunDataController::IsCanUnlockAnyGun() const { return Ops::IsCanUnlockAny(*this); }
bool GunDataController::IsCanBreakthroughAnyGun() { return Ops::IsCanBreakthroughAny(*this); }
bool GunDataController::IsCanUpgradeGun() { return Ops::IsCanUpgrade(*this); }

const GunDataController::FragsBoxData* GunDataController::GetFragsBoxDataByID(const std::string& id) const {
    return Ops::GetFragsBoxDataByID(*this, id);
}
// RegisterOps exposes this method under the string "TimeRemainingToOpenFragsBox", so anything that
// calls it by that name depends on the registration as well as on this definition.
void GunDataController::TimeRemainingToOpenFragsBox() { Ops::Tick(*this); }
void GunDataController::SetDateTimeToOpenGunFragsBoxFree(const std::string& fragsBoxID) {
    Ops::SetDateTimeToOpenFree(*this, fragsBoxID);
}
bool GunDataController::IsCanOpenAnyFragsBox() const { return Ops::IsCanOpenAnyFragsBox(*this); }
std::vector<std::string> GunDataController::GetListFragsInGunFragsBox(const std::string& fragsBoxID) const {
    return Ops::GetListFragsInBox(*this, fragsBoxID);
}

}  // namespace game::weapons
