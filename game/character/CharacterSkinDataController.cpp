/*
 * Joins the skin catalogue with the player's stored record into one list that knows which skins
 * are owned, and puts a skin's meshes on a character. Loading fills baseData and dataOnServer, and
 * SetData then derives listCharacterSkinData from both, so it has to run again after either
 * changes. Unlocking, buying and choosing a skin change the record first, then rebuild, then save.
 * Identifiers are stored as the catalogue names them; the first-character swap is applied only on
 * the way to DressCharacter.
 */
#include "game/character/CharacterSkinDataController.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/Extension.h"

namespace game::character {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

// What a character holds (its weapons and thrown items, under these mounts) keeps its own look.
bool IsHeld(const engine::SkinnedMeshRenderer& r, const engine::GameObject& character) {
    // Climbs from the renderer towards the character and stops before testing the character
    // itself, so the character's own name cannot count as a mount. A renderer at any depth below a
    // mount is held.
    for (const engine::Transform* t = &r.GetGameObject().GetTransform(); t && &t->GetGameObject() != &character; t = t->Parent())
        for (const char* mount : {"WeaponRoot", "GunRoot", "SwordRoot", "AxeRoot", "ItemRoot"})
            if (t->GetGameObject().Name() == mount) return true;
    return false;
}
}  // namespace

// Keys and mesh names share their number: "CharacterSkin_03" leads to "Character_03", which must
// match a child name in the mesh template. The "0" prefix gives two digits only while the numbers
// stay below 10.
void CharacterSkinDataController::Awake() {
    for (int i = 1; i <= 7; ++i) {
        const std::string n = "0" + std::to_string(i);
        listCharacterSkinMeshAndMaterial["CharacterSkin_" + n] = {"Character_" + n, "Mat_Character_" + n};
    }
}

// SetData is handed over as the closing step because it needs both the catalogue and the record.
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
                         // The starting record owns and wears the first skin, while
                         // FirstCharacterID keeps its default. Passing done and fail to the save
                         // makes this load end with the result of that write.
                         me.dataOnServer.ListCharacterSkin.push_back({"CharacterSkin_01"});
                         me.dataOnServer.UsedCharacterSkinID = "CharacterSkin_01";
                         me.SaveDataOnServer(done, fail);
                     });
}

// Nothing is written unless the stored record was read before, otherwise the defaults in memory
// could replace the player's real skins.
void CharacterSkinDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "CharacterSkinDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// Rebuilds the list in catalogue order with new objects, so a pointer obtained earlier keeps its
// old values. An owned identifier without a catalogue row gets no entry here but stays in the
// record.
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

// Returns the list's own entry unless a clone is asked for, so changes to an uncloned result show
// up for every holder until the next SetData. An unknown identifier gives null.
std::shared_ptr<CharacterSkinDataController::CharacterSkinData> CharacterSkinDataController::GetDataByID(
    const std::string& id, bool cloneToNewObject) {
    for (const auto& s : listCharacterSkinData)
        if (s->ID == id) return cloneToNewObject ? std::make_shared<CharacterSkinData>(*s) : s;
    return nullptr;
}

// Swaps the first two skins for a player whose first character is "CharacterSkin_02": 01 becomes
// 02, 02 becomes 01, and 05 stays 05. Applying it twice gives back the stored identifier, so it
// must run exactly once before display.
std::string CharacterSkinDataController::CheckFirstCharacterID(const std::string& skinID) const {
    if (dataOnServer.FirstCharacterID != "CharacterSkin_02") return skinID;
    if (skinID == "CharacterSkin_01") return "CharacterSkin_02";
    if (skinID == "CharacterSkin_02") return "CharacterSkin_01";
    return skinID;
}

void CharacterSkinDataController::UnlockCharacterSkin(const std::string& characterSkinID, bool saveOnServer) {
    dataOnServer.ListCharacterSkin.push_back({characterSkinID});
    // IsBought is derived from the record, so the list is rebuilt after the new entry is added.
    SetData();
    if (saveOnServer) SaveDataOnServer();
}

void CharacterSkinDataController::BuyCharacterSkin(const std::string& characterSkinID, Action onComplete,
                                                   OnFail onFail) {
    engine::Log& log = GetWorld().GetLog();
    auto skin = GetDataByID(characterSkinID);
    if (!skin) {
        log.Error("CharacterSkinDataController: no skin " + characterSkinID + " to buy");
        Fail(onFail, "no skin " + characterSkinID);
        return;
    }
    if (skin->IsBought) {
        Fail(onFail, "the skin " + characterSkinID + " is owned already");
        return;
    }
    auto* currency = economy::CurrencyController::Instance();
    const int price = skin->Price;
    // A balance equal to the price is enough: 100 gems buy a skin at 100 and leave 0.
    if (price < 0 || currency->Gem() < price) {
        Fail(onFail, "not enough gems");
        return;
    }
    // The skin becomes the player's only once the backend took the gems; a free skin is saved
    // at once, as no gem change answers.
    engine::Ref<CharacterSkinDataController> self(this);
    // Runs once ownership may be recorded, possibly much later, so it holds a Ref and does
    // nothing, not even onComplete, if the controller is gone by then.
    auto own = [self, characterSkinID, onComplete] {
        auto* me = self.Get();
        if (!me) return;
        me->UnlockCharacterSkin(characterSkinID, true);
        if (onComplete) onComplete();
    };
    if (price == 0) return own();
    // Checked before the gems are touched, so a record that may not be saved costs the player
    // nothing.
    if (!RecordReadForSave(dataRead, "CharacterSkinDataController", KEYDATAONSERVER, onFail)) return;
    // The gems and the record with the skin go as one request, so a game that dies on the way
    // leaves both or neither; the skin joins the local record once the backend has them.
    DataOnServer withSkin = dataOnServer;
    withSkin.ListCharacterSkin.push_back({characterSkinID});
    PlayFabManager::OneWrite together;
    // The failure is reported through this call alone; the record write below gets no handler, so
    // onFail is not wired up twice for one purchase.
    currency->SetGem(currency->Gem() - price, nullptr, [onFail](const std::string& reason) { Fail(onFail, reason); });
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(withSkin), own, nullptr);
}

std::string CharacterSkinDataController::SetCharacterSkin(engine::GameObject* character, const std::string& skinID,
                                                         bool isSaveDataOnServer, bool /*isHighQuality*/) {
    const std::string id = skinID.empty() ? dataOnServer.UsedCharacterSkinID : skinID;
    // With "CharacterSkin_02" as first character, asking for "CharacterSkin_01" shows 02 yet
    // stores and returns 01. A null character skips the dressing but can still change the skin in
    // use.
    if (character) DressCharacter(*character, CheckFirstCharacterID(id));
    if (isSaveDataOnServer) {
        // The stored identifier, never the displayed one.
        dataOnServer.UsedCharacterSkinID = id;
        SetData();
        CharacterDataController::Instance()->SetData(true);
        SaveDataOnServer();
    }
    return id;
}

// Every lookup that can fail comes before the first change to the character, which is how a
// failure leaves its look whole.
bool CharacterSkinDataController::DressCharacter(engine::GameObject& character, const std::string& displayID) {
    engine::Log& log = GetWorld().GetLog();
    auto entry = listCharacterSkinMeshAndMaterial.find(displayID);
    if (entry == listCharacterSkinMeshAndMaterial.end()) {
        log.Error("CharacterSkinDataController: no mesh for skin \"" + displayID + "\"; \"" + character.Name() +
                  "\" keeps its look");
        return false;
    }
    auto& resources = GetWorld().GetResources();
    const engine::Template* prefab = resources.LoadTemplate(CharacterMeshTemplates::kMeshPrefab);
    if (!prefab) {
        log.Error("CharacterSkinDataController: no mesh resource for skin \"" + displayID + "\"; \"" +
                  character.Name() + "\" keeps its look");
        return false;
    }
    // The names are copied out of a passing copy of the resource: renderers share meshes by name.
    struct Look {
        std::string mesh;
        std::vector<std::string> materials;
    };
    std::vector<Look> sources;
    bool found = false;
    engine::GameObject* copy = resources.Instantiate(*prefab, &GetGameObject().GetTransform());
    if (engine::Transform* child = copy ? copy->GetTransform().Find(entry->second.MeshName) : nullptr) {
        found = true;
        for (auto* r : child->GetGameObject().GetComponentsInChildren<engine::SkinnedMeshRenderer>())
            sources.push_back({r->sharedMesh, r->sharedMaterials});
    }
    // The renderers die with the copy, so their names must be in sources by now.
    if (copy) GetWorld().DestroyImmediate(copy);
    if (!found) {
        log.Error("CharacterSkinDataController: the mesh resource has no \"" + entry->second.MeshName +
                  "\" for skin \"" + displayID + "\"; \"" + character.Name() + "\" keeps its look");
        return false;
    }
    // Inactive renderers are included so that parts an earlier skin switched off can come back.
    auto targets = character.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
    targets.erase(std::remove_if(targets.begin(), targets.end(), [&character](auto* r) { return IsHeld(*r, character); }),
                  targets.end());
    // Parts are matched by position, not by name. On a four-part model "Character_06" fills
    // indexes 0 and 1 and switches off 2 and 3; "Character_03" afterwards fills and switches on
    // all four. Sources beyond the last target are dropped.
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i < sources.size()) {
            targets[i]->sharedMesh = sources[i].mesh;
            targets[i]->sharedMaterials = sources[i].materials;
            targets[i]->GetGameObject().SetActive(true);
        } else {
            targets[i]->GetGameObject().SetActive(false);
        }
    }
    return true;
}

}  // namespace game::character
