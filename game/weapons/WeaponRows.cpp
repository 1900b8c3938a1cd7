/*
 * Extracts the weapon part of a frags identifier and writes weapon records to the player data with
 * a visible failure path. A save hands the caller's onComplete straight to PlayFabManager, while
 * onFail is first wrapped by SaveFailed and then by a lambda that raises the alert. No state is
 * kept here between calls.
 */
#include "game/weapons/WeaponRows.h"

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/DialogController.h"
#include "platform/i18n/Localization.h"

namespace game::weapons {

namespace {
// Looks the text up in the world that is current at the time of the call, so a world with a
// Localization service must be current whenever an alert is built.
std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }
}  // namespace

// Works on separator positions alone and does not check that the weapon exists. In
// "GunFrags_Gun_01" the separators are at 8 and 12 and there is no third, so the result runs from
// 9 to the end: "Gun_01".
std::string WeaponIDOfFrags(const std::string& fragsID) {
    const size_t first = fragsID.find('_');
    if (first == std::string::npos) return {};
    const size_t second = fragsID.find('_', first + 1);
    if (second == std::string::npos) return {};
    // A third separator ends the weapon part, so a longer identifier still gives a plain weapon
    // ID. In "GunFrags_Gun_01_x" it is at 15, and 15 - 8 - 1 = 6 characters from index 9 give
    // "Gun_01".
    const size_t third = fragsID.find('_', second + 1);
    std::string id = fragsID.substr(first + 1, third == std::string::npos ? std::string::npos : third - first - 1);
    return id;
}

void SaveWeaponRecord(const char* key, const std::string& json, Action onComplete, OnFail onFail) {
    // The handler for this key is built now and kept inside the lambda, because the answer may
    // come after this function has returned and its key pointer and parameters are gone.
    auto refused = [failed = SaveFailed(key, onFail)](const std::string& reason) {
        DialogController::ShowConfirmAlertDialog(Term("ActionFailed"),
                                                 Term("ActionFailedContent"), true, false,
                                                 nullptr, nullptr, "Yes", "No");
        // Runs after the alert has been requested and passes the backend's reason on unchanged;
        // without it the caller would never learn that the save failed.
        failed(reason);
    };
    // Both callbacks are moved into the call, so neither may be used after this line.
    PlayFabManager::Instance()->SetPlayerData(key, json, std::move(onComplete), std::move(refused));
}

}  // namespace game::weapons
