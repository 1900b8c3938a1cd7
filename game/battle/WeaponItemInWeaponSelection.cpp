/*
 * Builds the weapon tile, paints its state and carries out its press. The template makes a tile
 * with no weapon, and Set later gives it one along with its state. A press writes the weapon ID
 * into the match records and the saved data of its kind, then moves the equipped mark across the
 * panel's tiles and re-arms the own fighter. The records are written first because the rebuild of
 * the fighter's stats and SetWeapon come after them.
 */
#include "game/battle/WeaponItemInWeaponSelection.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/ButtonController.h"
#include "game/liveops/TutorialController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace game {

using engine::GameObject;

namespace {

constexpr float kTileSize = 110;

void TileTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetSize({kTileSize, kTileSize});
    auto* tile = root.AddComponent<WeaponItemInWeaponSelection>();
    tile->bg = root.AddComponent<engine::Image>();
    tile->bg->SetColor(tile->normalColor);
    GameObject* icon = engine::CurrentWorld().CreateObject("Icon", &root.GetTransform());
    auto& ir = engine::RectOf(*icon);
    ir.SetSize({kTileSize - 16, kTileSize - 16});
    tile->icon = icon->AddComponent<engine::Image>();
    // The icon and the padlock don't catch presses, so a press on either lands on the root, which
    // carries the background and the button.
    tile->icon->raycastTarget = false;
    GameObject* lock = engine::CurrentWorld().CreateObject("LockIcon", &root.GetTransform());
    auto& lr = engine::RectOf(*lock);
    // Anchor and pivot both sit in the top right corner, so -4, -4 moves the padlock inwards from
    // it.
    lr.SetAnchors({1, 1}, {1, 1});
    lr.SetPivot({1, 1});
    lr.SetSize({34, 34});
    lr.SetAnchoredPosition({-4, -4});
    auto* lockImage = lock->AddComponent<engine::Image>();
    lockImage->SetSprite("lock_icon");
    lockImage->raycastTarget = false;
    tile->lockedIcon = lock;
    lock->SetActive(false);
    auto* button = root.AddComponent<ButtonController>();
    button->onClick.AddListener([tile] { tile->EquipWeapon(); });
    tile->button = button;
}

// Sets the same colour at another opacity.
void SetOpacity(engine::Image& image, float alpha) {
    engine::Color c = image.GetColor();
    c.a = alpha;
    image.SetColor(c);
}

}  // namespace

void WeaponItemInWeaponSelection::RegisterOps(engine::OpRegistrar<WeaponItemInWeaponSelection>& ops) {
    ops.Add("EquipWeapon", &WeaponItemInWeaponSelection::EquipWeapon);
}

void WeaponItemInWeaponSelection::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, TileTemplate);
}

void WeaponItemInWeaponSelection::Set(const std::string& id, bool equiping, bool locked) {
    isLocked = locked;
    weaponID = id;
    // The kind is read from the ID without regard to case: Gun_03 gives Gun, Axe_01 gives
    // SecondWeapon. An ID with none of the three words leaves the kind the tile had before.
    std::string lower = id;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.find("gun") != std::string::npos) weaponType = WeaponTypes::Gun;
    else if (lower.find("sword") != std::string::npos || lower.find("axe") != std::string::npos)
        weaponType = WeaponTypes::SecondWeapon;
    if (engine::Image* i = icon.Get()) {
        i->SetSprite(id + "_Icon");
        SetOpacity(*i, locked ? 0.5f : 1.0f);
    }
    // SetEquip paints the background by the equipped flag alone, so the locked colour has to be
    // laid on after it.
    SetEquip(equiping);
    if (GameObject* lock = lockedIcon.Get()) lock->SetActive(locked);
    if (locked)
        if (engine::Image* b = bg.Get()) b->SetColor(lockedColor);
    if (ButtonController* b = button.Get()) b->SetEnabled(!locked);
}

void WeaponItemInWeaponSelection::SetEquip(bool isEquip) {
    isEquiping = isEquip;
    if (engine::Image* b = bg.Get()) b->SetColor(isEquip ? equipingColor : normalColor);
}

void WeaponItemInWeaponSelection::EquipWeapon() {
    // A locked tile's button is off; a press that still arrives chooses nothing.
    if (isLocked || weaponID.empty()) return;
    auto* characters = character::CharacterDataController::Instance();
    CharacterControllerInMatch* own = WeaponSelectionDialog::OwnFighter();
    const bool gun = weaponType == WeaponTypes::Gun;
    // The conditional yields a reference to one of the two fields, so the assignment changes that
    // one and leaves the other kind's weapon alone.
    auto setIn = [&](character::CharacterDataController::CharacterData& record) {
        (gun ? record.EquippedGunID : record.EquippedSecondWeaponID) = weaponID;
    };
    if (own && own->data) setIn(*own->data);
    setIn(characters->currentCharacterDataInMatch);
    if (gun) {
        auto* guns = weapons::GunDataController::Instance();
        guns->dataOnServer.EquippedGunID = weaponID;
        // The choice is kept like one made in the menu, not only when something else saves.
        guns->SaveDataOnServer();
    } else {
        auto* melee = weapons::SecondWeaponDataController::Instance();
        melee->dataOnServer.EquippedSecondWeaponID = weaponID;
        melee->SaveDataOnServer();
    }

    // Both pages, the hidden one too.
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance())
        for (WeaponItemInWeaponSelection* tile : panel->Tiles())
            if (!tile->isLocked && tile->weaponType == weaponType) tile->SetEquip(false);
    // The loop takes the mark off this tile too, so it is set again afterwards. The argument is
    // the tile's own weaponID, passed by reference: Set must copy it before it changes that field.
    Set(weaponID, true, false);

    if (own && own->data) {
        // The weapon's bonuses to health, armour, speed and dodge follow the new weapon. The
        // rebuild keeps health and the energy gathered; during a power-up the raised stats stay
        // until it ends.
        if (own->isMine) {
            characters->SetData(false);
            // Capped after the rebuild, against the new maximum: 120 health under a maximum of 100
            // becomes 100, while 80 stays 80.
            own->data->CurrentHealth = std::min(own->data->CurrentHealth, own->data->MaxHealth);
        }
        // The kind put in the hand comes from DefaultWeapon, not from the tile, so choosing a
        // sword doesn't by itself select the melee kind.
        own->SetWeapon(characters->dataOnServer.DefaultWeapon);
    }

    MatchContext* match = MatchContext::Current();
    if (match && match->IsTraining()) {
        using liveops::TutorialController;
        // The selection hint gives way to the OK hint, which closing the panel hides again.
        TutorialController::Hide(TutorialController::TutorialID::Tutorial_SelectWeapon, true, false);
        TutorialController::Show(TutorialController::TutorialID::Tutorial_SelectWeapon_OK);
    }
}

}  // namespace game
