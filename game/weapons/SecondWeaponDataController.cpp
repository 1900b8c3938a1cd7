/*
 * Runs the swords and axes through the same weapon logic as the guns, with SecondWeaponTraits
 * supplying the differences. The controller methods pass themselves and their arguments to
 * WeaponDataOps<SecondWeaponTraits>, while the catalogue, the stored record, the runtime records
 * and the ratings remain fields of the controller. What melee adds is a kind for each record,
 * derived from the weapon's ID. Start rebuilds records and then ratings in the menu scene, and
 * changes to frags are followed by a menu refresh.
 */
#include "game/weapons/SecondWeaponDataController.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "game/weapons/WeaponDataOps.h"

namespace game::weapons {

namespace {
// Has to offer the members that WeaponDataOps uses for this controller, under the same names as in
// the gun traits. A member the shared code starts to need must therefore be added to both.
struct SecondWeaponTraits {
    using Controller = SecondWeaponDataController;
    static constexpr const char* kName = "SecondWeaponDataController";
    // One weapon of each kind: by the rule in SetKind the first is a sword and the second an axe.
    // "Sword_01" is also the record's default ID and its default equipped weapon, so these values
    // belong together.
    static constexpr const char* kStarting[] = {"Sword_01", "Axe_01"};
    // Tells the shared code which field of the controller holds the runtime records, and the next
    // line does the same for the ratings. Both are resolved at compile time, so a field of another
    // name or type shows up when building.
    static constexpr auto items = &SecondWeaponDataController::listSecondWeaponData;
    static constexpr auto ratings = &SecondWeaponDataController::ratingValuesOfSecondWeapons;
    static constexpr bool kStatLines = false, kBaseDataLines = false, kUnlockLine = false;
    // The melee buy unlocks without saving, so its first write already holds both changes.
    static constexpr bool kUpgradePriceLine = true, kBuySavesOnce = true;
    // The catalogue names a sword "Sword_.." and everything else is an axe.
    static void SetKind(SecondWeaponDataController::SecondWeaponData& item,
                        const SecondWeaponDataController::SecondWeaponBaseData& b) {
        using Types = SecondWeaponDataController::Types;
        // The text before the first underscore decides. For "Sword_01" find returns 5 and substr
        // yields "Sword", so the type is Sword; "Axe_01" yields "Axe" and falls to Axe. Without an
        // underscore find returns npos and the whole ID is compared, so a bare "Sword" still
        // counts as a sword. The match is exact and case-sensitive: "Swords_01" or "sword_01"
        // would become an axe, as would an empty ID.
        item.Type = b.ID.substr(0, b.ID.find('_')) == "Sword" ? Types::Sword : Types::Axe;
    }
    // Returned by reference, so the shared code works on the one secondWeapon entry of WeaponSeams
    // and not on a copy. Guns use a separate entry, which keeps the two controllers' hooks apart.
    static KindSeams& Seams() { return WeaponSeams::S().secondWeapon; }
};
using Ops = WeaponDataOps<SecondWeaponTraits>;
}  // namespace

// Both callbacks may be left out, since they default to nullptr, and are moved into the shared
// code as they come. No check for an empty one is made at this level.
void SecondWeaponDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    Ops::GetAndSetData(*this, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetBaseDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::GetOldSecondWeaponData(Action onComplete, OnFail onFail) {
    Ops::GetOldData(*this, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    Ops::SaveDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::SetData() { Ops::SetData(*this); }

// Does nothing outside the scene named "Menu". There the order matters: SetData comes first so
// that the ratings are not worked out from the records as they stood before the rebuild.
void SecondWeaponDataController::Start() {
    if (engine::CurrentWorld().Scenes().ActiveName() != "Menu") return;
    SetData();
    GetRatingOfValuesOfSecondWeapons();
}

// Depends on its arguments alone, so the same call serves a weapon's present state and a preview.
// To preview one more upgrade of a stat at 3, pass 4 as upgradedTimes and leave the rest as it is.
SecondWeaponDataController::SecondWeaponData::ValueDetail SecondWeaponDataController::GetValueDetailUpgraded(float baseValue, float percentPerUpgrade, int upgradedTimes,
                                                     float percentPerBreakthrough, float breakthroughTimes) {
    return Ops::GetValueDetailUpgraded(baseValue, percentPerUpgrade, upgradedTimes, percentPerBreakthrough,
                                       breakthroughTimes);
}
// The cast turns the stat into the index the shared code expects. AttackSpeed is 1 here, the place
// FireRate has for guns, so the two enums have to keep the same order for shared code that works
// by index.
float SecondWeaponDataController::GetMaximumPossible(const std::string& secondWeaponID, ValueType type) const {
    return Ops::GetMaximumPossible(*this, secondWeaponID, int(type));
}
void SecondWeaponDataController::GetRatingOfValuesOfSecondWeapons() { Ops::GetRatingOfValues(*this); }
// The result is borrowed, not owned. Look it up again after GetRatingOfValuesOfSecondWeapons has
// run, since the ratings are held by value in a vector that a rebuild may move.
SecondWeaponDataController::RatingValuesOfSecondWeapon* SecondWeaponDataController::GetRatingValuesOfSecondWeapon(const std::string& secondWeaponID) {
    return Ops::GetRatingValues(*this, secondWeaponID);
}
float SecondWeaponDataController::GetRatingValueOfSecondWeapon(const std::string& secondWeaponID, ValueType type) {
    return Ops::GetRatingValue(*this, secondWeaponID, int(type));
}
float SecondWeaponDataController::Remap(float value, float from1, float to1, float from2, float to2) {
    return Ops::Remap(value, from1, to1, from2, to2);
}
int SecondWeaponDataController::GetPriceForNextUpgrade(const std::string& secondWeaponID, ValueType type) {
    return Ops::GetPriceForNextUpgrade(*this, secondWeaponID, int(type));
}
int SecondWeaponDataController::GetPriceBreakthrough(const std::string& secondWeaponID) { return Ops::GetPriceBreakthrough(*this, secondWeaponID); }
// Takes the source record as const and returns a separate shared pointer, so the raised values go
// into the copy. A percent of -1 is forwarded untouched for the shared code to resolve.
std::shared_ptr<SecondWeaponDataController::SecondWeaponData> SecondWeaponDataController::GetDataPowerUp(const SecondWeaponData& data, float percent) {
    return Ops::GetDataPowerUp(data, percent);
}
// Works on the record passed in and uses no controller, so it can also be applied to a copy from
// GetDataPowerUp. The record is taken as non-const because the detail is returned through a
// pointer that allows changes.
SecondWeaponDataController::SecondWeaponData::ValueDetail* SecondWeaponDataController::GetValueDetail(ValueType type, SecondWeaponData& data) {
    return Ops::GetValueDetail(int(type), data);
}
int SecondWeaponDataController::GetMaxOwnSecondWeaponIndex() const { return Ops::GetMaxOwnIndex(*this); }
std::vector<std::shared_ptr<SecondWeaponDataController::SecondWeaponData>> SecondWeaponDataController::GetListSecondWeaponAvaiableAtLevel(int level) const {
    return Ops::GetListAvailableAtLevel(*this, level);
}

void SecondWeaponDataController::UpgradeSecondWeapon(const std::string& secondWeaponID, ValueType type, Action onComplete, OnFail onFail) {
    Ops::Upgrade(*this, secondWeaponID, int(type), std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::BreakthroughSecondWeapon(const std::string& secondWeaponID, Action onComplete, OnFail onFail) {
    Ops::Breakthrough(*this, secondWeaponID, std::move(onComplete), std::move(onFail));
}
// Guided by kBuySavesOnce, which is true here: the weapon is unlocked without a save of its own,
// so no stored state exists with only one of the two changes.
void SecondWeaponDataController::BuySecondWeapon(const std::string& secondWeaponID, Action onComplete, OnFail onFail) {
    Ops::Buy(*this, secondWeaponID, std::move(onComplete), std::move(onFail));
}
void SecondWeaponDataController::EquipSecondWeapon(const std::string& secondWeaponID, Action onComplete, OnFail onFail) {
    Ops::Equip(*this, secondWeaponID, std::move(onComplete), std::move(onFail));
}
std::shared_ptr<SecondWeaponDataController::SecondWeaponBaseData> SecondWeaponDataController::GetBaseDataByID(const std::string& id, bool cloneToNewObject) {
    return Ops::GetBaseDataByID(*this, id, cloneToNewObject);
}
std::shared_ptr<SecondWeaponDataController::SecondWeaponData> SecondWeaponDataController::GetSecondWeaponDataByID(const std::string& id, bool cloneToNewObject) {
    return Ops::GetDataByID(*this, id, cloneToNewObject);
}
// The flag passed to GetListByOwned is the only difference from the next method. Each call returns
// a new vector, so adding or removing elements leaves listSecondWeaponData as it was.
std::vector<std::shared_ptr<SecondWeaponDataController::SecondWeaponData>> SecondWeaponDataController::GetListSecondWeaponBought() const { return Ops::GetListByOwned(*this, true); }
std::vector<std::shared_ptr<SecondWeaponDataController::SecondWeaponData>> SecondWeaponDataController::GetListSecondWeaponNotBought() const { return Ops::GetListByOwned(*this, false); }
void SecondWeaponDataController::UnlockSecondWeapon(const std::string& secondWeaponID, bool saveOnServer) { Ops::Unlock(*this, secondWeaponID, saveOnServer); }
// saveOnServer concerns only the change of the amount; the menus are refreshed afterwards whether
// or not a save was asked for.
void SecondWeaponDataController::AddSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer) {
    Ops::AddFrags(*this, secondWeaponID, amount, saveOnServer);
    Ops::RefreshMenus();
}
void SecondWeaponDataController::SubtractSecondWeaponFrags(const std::string& secondWeaponID, int amount, bool saveOnServer) {
    // A false result from SubtractFrags skips the refresh, and the caller is not told. Adding
    // frags differs in that it refreshes unconditionally.
    if (Ops::SubtractFrags(*this, secondWeaponID, amount, saveOnServer)) Ops::RefreshMenus();
}
int SecondWeaponDataController::GetSecondWeaponFrags(const std::string& secondWeaponID) { return Ops::GetFrags(*this, secondWeaponID); }
bool SecondWeaponDataController::IsCanUnlockAnySecondWeapon() const { return Ops::IsCanUnlockAny(*this); }
// Not const, and neither is the upgrade check below, while the unlock check above is. Code holding
// a const controller can therefore ask only about unlocking.
bool SecondWeaponDataController::IsCanBreakthroughAnySecondWeapon() { return Ops::IsCanBreakthroughAny(*this); }
bool SecondWeaponDataController::IsCanUpgradeSecondWeapon() { return Ops::IsCanUpgrade(*this); }

const SecondWeaponDataController::FragsBoxData* SecondWeaponDataController::GetFragsBoxDataByID(const std::string& id) const {
    return Ops::GetFragsBoxDataByID(*this, id);
}
// Also reachable by name through RegisterOps. The gun controller registers its own method under
// the same string, so the name alone does not tell which controller is meant.
void SecondWeaponDataController::TimeRemainingToOpenFragsBox() { Ops::Tick(*this); }
void SecondWeaponDataController::SetDateTimeToOpenSecondWeaponFragsBoxFree(const std::string& fragsBoxID) {
    Ops::SetDateTimeToOpenFree(*this, fragsBoxID);
}
bool SecondWeaponDataController::IsCanOpenAnyFragsBox() const { return Ops::IsCanOpenAnyFragsBox(*this); }
// The IDs are returned as a vector of strings by value, so the caller may change or keep the list
// without affecting the box data.
std::vector<std::string> SecondWeaponDataController::GetListFragsInSecondWeaponFragsBox(const std::string& fragsBoxID) const {
    return Ops::GetListFragsInBox(*this, fragsBoxID);
}

}  // namespace game::weapons
