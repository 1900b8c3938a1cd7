/*
 * Dresses and poses a display figure from the current character record. SetCharacter is the hub:
 * it copies the record, builds the weapon model, applies the skin, then sets the layer and strips
 * the rigidbodies below this object. FindParts has to run before it, because SetWeapon and
 * SetAnimation work through the holders and animator found there; OnEnable keeps that order. A
 * missing holder, model or animator is skipped, not treated as an error.
 */
#include "game/menu/character/CharacterControllerInMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/foundation/Extension.h"

namespace game::menu {

namespace {

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
    // bytes, hence the cast through unsigned char.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Weapon identifiers come from the player's record: only a plain template name builds a model.
bool IsModelName(const std::string& name) {
    // The slash test comes on top of the path check, so "Guns/Rifle" is refused even if it is a
    // valid relative path.
    return !name.empty() && engine::Resources::IsSafeRelativePath(name) && name.find('/') == std::string::npos;
}

void Clear(engine::GameObject* holder) {
    if (!holder) return;
    // The loop runs over its own copy of the child list, so destroying children cannot disturb it.
    // Deactivating first hides the old model however late Destroy takes effect.
    std::vector<engine::Transform*> children = holder->GetTransform().Children();
    for (engine::Transform* child : children) {
        child->GetGameObject().SetActive(false);
        holder->GetWorld().Destroy(&child->GetGameObject());
    }
}

}  // namespace

void CharacterControllerInMenu::FindParts() {
    engine::GameObject& me = GetGameObject();
    animator = nullptr;
    // The search can also return an animator on this object itself, so that one is passed over and
    // the first one below wins. Without any, the null set above remains.
    for (auto* a : me.GetComponentsInChildren<engine::Animator>(true))
        if (&a->GetGameObject() != &me) {
            animator = a;
            break;
        }
    weaponRoot.Gun = Extension::GetChildByName(&me, "GunRoot", true);
    weaponRoot.Sword = Extension::GetChildByName(&me, "SwordRoot", true);
    weaponRoot.Axe = Extension::GetChildByName(&me, "AxeRoot", true);
}

void CharacterControllerInMenu::OnEnable() {
    FindParts();
    SetCharacter();
}

void CharacterControllerInMenu::Start() { SetCharacter(); }

void CharacterControllerInMenu::SetCharacter() {
    data = character::CharacterDataController::Instance()->currentCharacterData;
    data.DefaultWeapon = GameContrants::WeaponTypes::Gun;
    SetWeapon(GameContrants::WeaponTypes::Gun);
    character::CharacterSkinDataController::Instance()->SetCharacterSkin(&GetGameObject(), "", false, false);
    // The layer and rigidbody steps come after the weapon and the skin so that they also reach the
    // objects those steps added. A negative layer means the name is unknown, and the layers then
    // stay as they are.
    const int layer = GetWorld().Service<engine::Physics>().GetLayers().NameToLayer(layerName);
    if (layer >= 0) SetLayerRecursively(GetGameObject(), layer);
    RemoveAllRigidbody();
}

void CharacterControllerInMenu::SetWeapon(GameContrants::WeaponTypes type) {
    auto& res = GetWorld().GetResources();
    // Empties the holder before checking the identifier, so an unusable name leaves it empty
    // instead of showing the previous model. The null result also resets the matching weapon
    // field.
    auto build = [&](engine::GameObject* holder, const std::string& id, float scale) -> engine::GameObject* {
        Clear(holder);
        if (!holder) return nullptr;
        if (!IsModelName(id) || !res.HasTemplate(id)) {
            GetWorld().GetLog().Info("CharacterControllerInMenu: no model \"" + id + "\" to hold");
            return nullptr;
        }
        engine::GameObject* model = Extension::AddChild(holder, id, scale);
        if (model) model->GetTransform().SetLocalPosition({0, 0, 0});
        return model;
    };
    // Asking for the gun while none is equipped falls through to melee. With no gun and a second
    // weapon "FireAxe", the lowered "fireaxe" has no "sword" but contains "axe", so the axe holder
    // is filled and shown. A name with both words counts as a sword; one with neither leaves the
    // holders as they were.
    if (type == GameContrants::WeaponTypes::Gun && !data.EquippedGunID.empty()) {
        weapon.Gun = build(weaponRoot.Gun.Get(), data.EquippedGunID, 0.95f);
        if (auto* g = weaponRoot.Sword.Get()) g->SetActive(false);
        if (auto* g = weaponRoot.Axe.Get()) g->SetActive(false);
        if (auto* g = weaponRoot.Gun.Get()) g->SetActive(true);
    } else {
        const std::string melee = Lower(data.EquippedSecondWeaponID);
        if (Contains(melee, "sword")) {
            weapon.Sword = build(weaponRoot.Sword.Get(), data.EquippedSecondWeaponID, -1);
            if (auto* g = weaponRoot.Gun.Get()) g->SetActive(false);
            if (auto* g = weaponRoot.Axe.Get()) g->SetActive(false);
            if (auto* g = weaponRoot.Sword.Get()) g->SetActive(true);
        } else if (Contains(melee, "axe")) {
            weapon.Axe = build(weaponRoot.Axe.Get(), data.EquippedSecondWeaponID, -1);
            if (auto* axe = weapon.Axe.Get()) axe->GetTransform().SetLocalEulerAngles({90, 0, 0});
            if (auto* g = weaponRoot.Gun.Get()) g->SetActive(false);
            if (auto* g = weaponRoot.Sword.Get()) g->SetActive(false);
            if (auto* g = weaponRoot.Axe.Get()) g->SetActive(true);
        }
    }
    SetAnimation();
}

void CharacterControllerInMenu::SetAnimation() {
    std::string kind = "Gun";
    if (data.DefaultWeapon == GameContrants::WeaponTypes::SecondWeapon)
        kind = Contains(data.EquippedSecondWeaponID, "Sword") ? "Sword" : "Axe";
    // The result must equal a state name added in RegisterTemplate, such as "Base-Gun-Idle". It is
    // stored even when there is no animator to play it.
    idleState = "Base-" + kind + "-Idle";
    if (auto* a = animator.Get()) a->Play(idleState);
}

void CharacterControllerInMenu::SetLayerRecursively(engine::GameObject& go, int layer) {
    go.SetLayer(layer);
    for (engine::Transform* child : go.GetTransform().Children()) SetLayerRecursively(child->GetGameObject(), layer);
}

void CharacterControllerInMenu::RemoveAllRigidbody() {
    for (auto* body : GetGameObject().GetComponentsInChildren<engine::Rigidbody>(true)) GetWorld().Destroy(body);
}

void CharacterControllerInMenu::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        engine::GameObject* model = w.GetResources().Instantiate(character::CharacterMeshTemplates::kCharacterModel,
                                                                 &root.GetTransform());
        // Without the character model an empty object takes its place, so the animator and the
        // holders still have a parent.
        if (!model) model = w.CreateObject("Model", &root.GetTransform());
        model->SetName("Model");
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        for (const char* state : {"Base-Gun-Idle", "Base-Sword-Idle", "Base-Axe-Idle"}) layer.AddState(state, 2, true);
        model->AddComponent<engine::Animator>()->SetController(ctl);
        // The ragdoll bodies the fighter uses in a match; the menu takes them off.
        model->AddComponent<engine::Rigidbody>();
        // FindParts looks the holders up by exactly these names.
        for (const char* holder : {"GunRoot", "SwordRoot", "AxeRoot"}) w.CreateObject(holder, &model->GetTransform());
        // Added last, so the model, animator and holders already exist when the component looks
        // for them.
        root.AddComponent<CharacterControllerInMenu>();
    });
}

}  // namespace game::menu
