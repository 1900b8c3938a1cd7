#include "game/character/CharacterSkinDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/Extension.h"

namespace game::character {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

void CharacterSkinDataController::GetAndSetData(Action onComplete, Action onFail) {
    engine::Ref<CharacterSkinDataController> self(this);
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            auto* me = self.Get();
            if (!me) return;
            me->GetDataOnServer(
                [self, onComplete] {
                    if (auto* m = self.Get()) m->SetData();
                    if (onComplete) onComplete();
                },
                onFail);
        },
        onFail);
}

void CharacterSkinDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<CharacterSkinDataController> self(this);
    Gateway().GetTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->baseData = economy::ReadRecord<BaseData>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("CharacterSkinDataController: malformed CharacterSkinBaseData: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete](const std::string&) {
            // Until the operators publish this table the game runs with an empty one rather
            // than stopping the login.
            auto* me = self.Get();
            if (!me) return;
            L().Warning("CharacterSkinDataController: no CharacterSkinBaseData; an empty table is used");
            me->baseData = BaseData{};
            if (onComplete) onComplete();
        });
}

void CharacterSkinDataController::GetDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<CharacterSkinDataController> self(this);
    Gateway().GetPlayerData(
        KEYDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->dataOnServer = economy::ReadRecord<DataOnServer>(text);
                me->dataRead = true;
            } catch (const std::exception& e) {
                L().Error(std::string("CharacterSkinDataController: malformed CharacterSkins: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete, onFail](const std::string& error) {
            auto* me = self.Get();
            if (!me) return;
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            me->dataOnServer = DataOnServer{};
            me->dataRead = true;
            me->dataOnServer.ListCharacterSkin.push_back({"CharacterSkin_01"});
            me->dataOnServer.UsedCharacterSkinID = "CharacterSkin_01";
            me->SaveDataOnServer(onComplete, onFail);
        });
}

void CharacterSkinDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    if (!dataRead) {
        // Written before the stored record was read, it would replace what the player holds.
        L().Error("CharacterSkinDataController: the player record is not loaded yet; nothing saved");
        if (onFail) onFail();
        return;
    }
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            std::move(onFail));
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
