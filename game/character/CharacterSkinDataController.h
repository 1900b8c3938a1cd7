#pragma once
// The character's skins: the catalogue (title data "CharacterSkinBaseData"), the owned skins and
// the skin in use (player data "CharacterSkins"): loading, saving, the first-character swap,
// unlocking and buying with gems.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"

namespace game::character {

class CharacterSkinDataController : public Singleton<CharacterSkinDataController> {
    VEX_COMPONENT(CharacterSkinDataController, Singleton<CharacterSkinDataController>)
public:
    using Action = std::function<void()>;
    static void RegisterOps(engine::OpRegistrar<CharacterSkinDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "CharacterSkinBaseData";
    static constexpr const char* KEYDATAONSERVER = "CharacterSkins";

    struct CharacterSkinBaseData {
        std::string ID = "CharacterSkin_01";
        std::string Name = "Normal Skin";
        float BonusHeatlh = 0;
        float BonusMoveSpeed = 0;
        float BonusArmor = 0;
        float BonusDodge = 0;
        int Price = 100;
        VEX_RECORD(CharacterSkinBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(BonusHeatlh).In(0, sane::kPercent),
                   VEX_FIELD(BonusMoveSpeed).In(0, sane::kPercent), VEX_FIELD(BonusArmor).In(0, sane::kPercent),
                   VEX_FIELD(BonusDodge).In(0, sane::kPercent), VEX_FIELD(Price).In(0, sane::kPrice))
    };
    struct CharacterSkinData : CharacterSkinBaseData {
        bool IsBought = false;
        VEX_RECORD_EXTENDS(CharacterSkinData, CharacterSkinBaseData, VEX_FIELD(IsBought))
    };
    struct BaseData {
        std::vector<CharacterSkinBaseData> listCharacterSkin;
        VEX_RECORD(BaseData, VEX_FIELD(listCharacterSkin).Rows(0, sane::kRows))
    };
    struct CharacterSkinDataOnServer {
        std::string CharacterSkinID = "CharacterSkin_01";
        VEX_RECORD(CharacterSkinDataOnServer, VEX_FIELD(CharacterSkinID))
    };
    struct DataOnServer {
        std::string UsedCharacterSkinID;
        std::string FirstCharacterID = "CharacterSkin_01";
        std::vector<CharacterSkinDataOnServer> ListCharacterSkin;
        VEX_RECORD(DataOnServer, VEX_FIELD(UsedCharacterSkinID), VEX_FIELD(FirstCharacterID),
                   VEX_FIELD(ListCharacterSkin))
    };

    // Which child of the mesh resource "CharacterMeshPrefab" holds a skin's meshes.
    struct CharacterSkinMeshAndMaterial {
        std::string MeshName;
        std::string MaterialName;
    };

    void Awake() override;
    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();
    std::shared_ptr<CharacterSkinData> GetDataByID(const std::string& id, bool cloneToNewObject = false);
    std::string CheckFirstCharacterID(const std::string& skinID) const;
    void UnlockCharacterSkin(const std::string& characterSkinID, bool saveOnServer);
    // Puts a skin on (empty: the skin in use) and returns its stored identifier. The character's
    // skinned-mesh renderers (inactive ones included, in hierarchy order) take the meshes and
    // materials of the displayed skin's child of "CharacterMeshPrefab"; renderers beyond the
    // skin's parts are switched off. A skin without meshes logs and leaves the object as it was.
    // With isSaveDataOnServer it becomes the skin in use, the stats are rebuilt and the record saved.
    std::string SetCharacterSkin(engine::GameObject* character, const std::string& skinID, bool isSaveDataOnServer,
                                 bool isHighQuality = false);
    // Buys a skin with gems: the backend takes the gems first, then the skin is owned and saved.
    // Refused (onFail) for an unknown or owned skin or too few gems.
    void BuyCharacterSkin(const std::string& characterSkinID, Action onComplete = nullptr, OnFail onFail = nullptr);

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    BaseData baseData;
    std::vector<std::shared_ptr<CharacterSkinData>> listCharacterSkinData;
    std::map<std::string, CharacterSkinMeshAndMaterial> listCharacterSkinMeshAndMaterial;

private:
    // Copies the displayed skin's meshes onto the character; false (logged) when it has none.
    bool DressCharacter(engine::GameObject& character, const std::string& displayID);
};

}  // namespace game::character
