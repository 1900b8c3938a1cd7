#include "game/character/CharacterSkinDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"

namespace game::character {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

void CharacterSkinDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &CharacterSkinDataController::GetBaseDataOnServer,
                        &CharacterSkinDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(); });
}

void CharacterSkinDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &CharacterSkinDataController::baseData, {"CharacterSkinDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void CharacterSkinDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(*this, &CharacterSkinDataController::dataOnServer,
                     {"CharacterSkinDataController", KEYDATAONSERVER}, std::move(onComplete), std::move(onFail),
                     nullptr,
                     [](CharacterSkinDataController& me, Action done, OnFail fail) {
                         me.dataOnServer.ListCharacterSkin.push_back({"CharacterSkin_01"});
                         me.dataOnServer.UsedCharacterSkinID = "CharacterSkin_01";
                         me.SaveDataOnServer(done, fail);
                     });
}

void CharacterSkinDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "CharacterSkinDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

void CharacterSkinDataController::SetData() {
    listCharacterSkinData.clear();
    for (const auto& b : baseData.listCharacterSkin) {
        auto s = std::make_shared<CharacterSkinData>();
        static_cast<CharacterSkinBaseData&>(*s) = b;
        for (const auto& owned : dataOnServer.ListCharacterSkin)
            if (owned.CharacterSkinID == b.ID) s->IsBought = true;
        listCharacterSkinData.push_back(s);
    }
}

std::shared_ptr<CharacterSkinDataController::CharacterSkinData> CharacterSkinDataController::GetDataByID(
    const std::string& id, bool cloneToNewObject) {
    for (const auto& s : listCharacterSkinData)
        if (s->ID == id) return cloneToNewObject ? std::make_shared<CharacterSkinData>(*s) : s;
    return nullptr;
}

std::string CharacterSkinDataController::CheckFirstCharacterID(const std::string& skinID) const {
    if (dataOnServer.FirstCharacterID != "CharacterSkin_02") return skinID;
    if (skinID == "CharacterSkin_01") return "CharacterSkin_02";
    if (skinID == "CharacterSkin_02") return "CharacterSkin_01";
    return skinID;
}

void CharacterSkinDataController::UnlockCharacterSkin(const std::string& characterSkinID, bool saveOnServer) {
    dataOnServer.ListCharacterSkin.push_back({characterSkinID});
    SetData();
    if (saveOnServer) SaveDataOnServer();
}

}  // namespace game::character
