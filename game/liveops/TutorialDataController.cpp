/*
 * Keeps the list of finished tutorials in memory and moves it to and from the player's stored
 * record. A login fills the list through GetDataOnServer, which checks each stored name before
 * accepting it; later DoneTutorial adds a name and sends the whole record back. Saving depends on
 * dataRead, so the load has to come first.
 */
#include "game/liveops/TutorialDataController.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"

namespace game::liveops {

namespace {

// Indexed by the numeric value of TutorialID, so the order must follow the enum: entry 6 is
// "Tutorial_PickItem" because that member is 6. These texts are also what the record stores, so
// changing one makes older records that hold it unreadable.
constexpr std::array<const char*, 15> kNames = {
    "None",
    "Tutorial_MoveCharacter",
    "Tutorial_Attack",
    "Tutorial_YourCharacter",
    "Tutorial_MoveCharacterToTheLocation",
    "Tutorial_AttackTarget",
    "Tutorial_PickItem",
    "Tutorial_UsingItem",
    "Tutorial_ChangeDefaultWeapon",
    "Tutorial_SecondWeaponAttackTarget",
    "Tutorial_WeaponSelection",
    "Tutorial_SelectWeapon",
    "Tutorial_SelectWeapon_OK",
    "Tutorial_ChangedGunAttackTarget",
    "Tutorial_Training",
};

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

// The stored record; every entry must be a tutorial's name, repeats collapse. Throws what it refuses.
TutorialDataController::DataOnServer ReadStored(const std::string& text) {
    auto read = ReadRecord<TutorialDataController::DataOnServer>(text);
    // Built afresh rather than edited in place, so the result holds checked names in their
    // first-seen order: A, B, A becomes A, B.
    TutorialDataController::DataOnServer data;
    for (const std::string& name : read.ListTutorialDone) {
        if (!TutorialDataController::ParseID(name))
            throw std::runtime_error("ListTutorialDone: unknown tutorial \"" + name + "\"");
        auto& list = data.ListTutorialDone;
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    return data;
}

}  // namespace

const char* TutorialDataController::Name(TutorialID id) {
    // A negative value turns into a huge unsigned one, so the single bound check below covers both
    // ends.
    auto i = size_t(id);
    return i < kNames.size() ? kNames[i] : "None";
}

std::optional<TutorialDataController::TutorialID> TutorialDataController::ParseID(const std::string& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return TutorialID(i);
    return std::nullopt;
}

void TutorialDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    // A new player: the empty record is stored before the login goes on.
    auto saveDefault = [](TutorialDataController& me, Action ok, OnFail fail) {
        me.SaveDataOnServer(std::move(ok), std::move(fail));
    };
    LoadPlayerRecord(*this, &TutorialDataController::dataOnServer, RecordLoad("TutorialDataController", KEYDATAONSERVER),
                     std::move(onComplete), std::move(onFail), nullptr, saveDefault, ReadStored);
}

void TutorialDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Logged before the check below, so the line also appears for a save that is then refused.
    L().Info("Save Data");
    // Writing before the stored record was read would replace the player's progress.
    if (!RecordReadForSave(dataRead, "TutorialDataController", KEYDATAONSERVER, onFail)) return;
    PlayFabManager::Instance()->SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer),
                                              std::move(onComplete), SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

bool TutorialDataController::IsTutorialDone(TutorialID id) const {
    const auto& list = dataOnServer.ListTutorialDone;
    return std::find(list.begin(), list.end(), Name(id)) != list.end();
}

void TutorialDataController::DoneTutorial(TutorialID id) {
    // Keeps names unique and spares a write when the tutorial is already recorded.
    if (IsTutorialDone(id)) return;
    dataOnServer.ListTutorialDone.push_back(Name(id));
    SaveDataOnServer();
}

}  // namespace game::liveops
