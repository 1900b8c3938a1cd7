#include "game/weapons/SecondWeaponDataController.h"

#include "game/weapons/WeaponDataOps.h"

namespace game::weapons {

namespace {
struct SecondWeaponTraits {
    using Controller = SecondWeaponDataController;
    static constexpr const char* kName = "SecondWeaponDataController";
    static constexpr const char* kStarting[] = {"Sword_01", "Axe_01"};
    static constexpr auto items = &SecondWeaponDataController::listSecondWeaponData;
    // The catalogue names a sword "Sword_.." and everything else is an axe.
    static void SetKind(SecondWeaponDataController::SecondWeaponData& item,
                        const SecondWeaponDataController::SecondWeaponBaseData& b) {
        using Types = SecondWeaponDataController::Types;
        item.Type = b.ID.substr(0, b.ID.find('_')) == "Sword" ? Types::Sword : Types::Axe;
    }
};
using Ops = WeaponDataOps<SecondWeaponTraits>;
}  // namespace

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

std::shared_ptr<SecondWeaponDataController::SecondWeaponData> SecondWeaponDataController::GetSecondWeaponDataByID(
    const std::string& id, bool cloneToNewObject) {
    return Ops::GetDataByID(*this, id, cloneToNewObject);
}
const SecondWeaponDataController::FragsBoxData* SecondWeaponDataController::GetFragsBoxDataByID(
    const std::string& id) const {
    return Ops::GetFragsBoxDataByID(*this, id);
}
void SecondWeaponDataController::UnlockSecondWeapon(const std::string& secondWeaponID, bool saveOnServer) {
    Ops::Unlock(*this, secondWeaponID, saveOnServer);
}
void SecondWeaponDataController::AddSecondWeaponFrags(const std::string& secondWeaponID, int amount,
                                                      bool saveOnServer) {
    Ops::AddFrags(*this, secondWeaponID, amount, saveOnServer);
    RefreshMenus();
}
void SecondWeaponDataController::SubtractSecondWeaponFrags(const std::string& secondWeaponID, int amount,
                                                           bool saveOnServer) {
    if (Ops::SubtractFrags(*this, secondWeaponID, amount, saveOnServer)) RefreshMenus();
}
int SecondWeaponDataController::GetSecondWeaponFrags(const std::string& secondWeaponID) {
    return Ops::GetFrags(*this, secondWeaponID);
}

// The melee panel and the menu badge follow once those screens are built.
void SecondWeaponDataController::RefreshMenus() {}

}  // namespace game::weapons
