#include "game/liveops/TutorialDataController.h"

#include <algorithm>
#include <array>

#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"

namespace game::liveops {

namespace {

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

// The stored record, or none with the reason: every entry a tutorial's name; repeats collapse.
std::optional<TutorialDataController::DataOnServer> ReadStored(const std::string& text, std::string& error) {
    auto read = Extension::DeserializeObject<TutorialDataController::DataOnServer>(text, &error);
    if (!read) return std::nullopt;
    TutorialDataController::DataOnServer data;
    for (const std::string& name : read->ListTutorialDone) {
        if (!TutorialDataController::ParseID(name)) {
            error = "ListTutorialDone: unknown tutorial \"" + name + "\"";
            return std::nullopt;
        }
        auto& list = data.ListTutorialDone;
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    return data;
}

}  // namespace

const char* TutorialDataController::Name(TutorialID id) {
    auto i = size_t(id);
    return i < kNames.size() ? kNames[i] : "None";
}

std::optional<TutorialDataController::TutorialID> TutorialDataController::ParseID(const std::string& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return TutorialID(i);
    return std::nullopt;
}

void TutorialDataController::GetDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<TutorialDataController> self(this);
    PlayFabManager::Instance()->GetPlayerData(
        KEYDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            TutorialDataController* me = self.Get();
            if (!me) return;
            std::string error;
            auto data = ReadStored(text, error);
            if (!data) {
                L().Error(std::string("TutorialDataController: \"") + KEYDATAONSERVER +
                          "\" is not a tutorial record: " + error);
                if (onFail) onFail();
                return;
            }
            me->dataOnServer = std::move(*data);
            me->dataRead = true;
            if (onComplete) onComplete();
        },
        [self, onComplete, onFail](const std::string& error) {
            TutorialDataController* me = self.Get();
            if (!me) return;
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            // A new player: the empty record is stored before the login goes on.
            me->dataOnServer = DataOnServer{};
            me->dataRead = true;
            me->SaveDataOnServer(onComplete, onFail);
        });
}

void TutorialDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    L().Info("Save Data");
    if (!dataRead) {
        // Writing before the stored record was read would replace the player's progress.
        L().Warning("TutorialDataController: the stored record has not been read yet; nothing saved");
        if (onFail) onFail();
        return;
    }
    PlayFabManager::Instance()->SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer),
                                              std::move(onComplete), std::move(onFail));
}

bool TutorialDataController::IsTutorialDone(TutorialID id) const {
    const auto& list = dataOnServer.ListTutorialDone;
    return std::find(list.begin(), list.end(), Name(id)) != list.end();
}

void TutorialDataController::DoneTutorial(TutorialID id) {
    if (IsTutorialDone(id)) return;
    dataOnServer.ListTutorialDone.push_back(Name(id));
    SaveDataOnServer();
}

}  // namespace game::liveops
