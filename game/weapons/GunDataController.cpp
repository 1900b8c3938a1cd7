#include "game/weapons/GunDataController.h"

#include "game/weapons/WeaponDataOps.h"

namespace game::weapons {

namespace {
struct GunTraits {
    using Controller = GunDataController;
    static constexpr const char* kName = "GunDataController";
    static constexpr const char* kStarting[] = {"Gun_01", "Gun_02"};
    static constexpr auto items = &GunDataController::listGunData;
    static void SetKind(GunDataController::GunData&, const GunDataController::GunBaseData&) {}
};
using Ops = WeaponDataOps<GunTraits>;
}  // namespace

void GunDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    Ops::GetAndSetData(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetBaseDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    Ops::GetDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::GetOldGunData(Action onComplete, OnFail onFail) {
    Ops::GetOldData(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    Ops::SaveDataOnServer(*this, std::move(onComplete), std::move(onFail));
}
void GunDataController::SetData() { Ops::SetData(*this); }

std::shared_ptr<GunDataController::GunData> GunDataController::GetGunDataByID(const std::string& id,
                                                                              bool cloneToNewObject) {
    return Ops::GetDataByID(*this, id, cloneToNewObject);
}
const GunDataController::FragsBoxData* GunDataController::GetFragsBoxDataByID(const std::string& id) const {
    return Ops::GetFragsBoxDataByID(*this, id);
}
void GunDataController::UnlockGun(const std::string& gunID, bool saveOnServer) {
    Ops::Unlock(*this, gunID, saveOnServer);
}
void GunDataController::AddGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    Ops::AddFrags(*this, gunID, amount, saveOnServer);
    RefreshMenus();
}
void GunDataController::SubtractGunFrags(const std::string& gunID, int amount, bool saveOnServer) {
    if (Ops::SubtractFrags(*this, gunID, amount, saveOnServer)) RefreshMenus();
}
int GunDataController::GetGunFrags(const std::string& gunID) { return Ops::GetFrags(*this, gunID); }

// The gun panel and the menu badge follow once those screens are built.
void GunDataController::RefreshMenus() {}

}  // namespace game::weapons
