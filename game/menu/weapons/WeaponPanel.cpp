/*
 * Runs the gun menu and the second weapon menu from one set of templates, with K supplying the
 * data, names and switches in which they differ. Set rebuilds the tiles and then selects one;
 * SetSelected is the hub, moving the highlight, model, details, scroll target and alert together.
 * Equipping, buying and breaking through change the data through K and then select again to
 * redraw. A breakthrough is a chain of delayed steps that keeps touches blocked from its start
 * until BreakthroughDone or OnDestroy lifts the block.
 */
#include "game/menu/weapons/WeaponPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/foundation/TextCase.h"
#include "game/foundation/TouchController.h"
#include "game/liveops/TutorialController.h"
#include "game/menu/MenuWeaponModel.h"
#include "game/menu/weapons/FragsRequire.h"
#include "game/menu/weapons/GetGunFragsPanel.h"
#include "game/menu/weapons/GetSecondWeaponFragsPanel.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/GunValueItem.h"
#include "game/menu/weapons/ListGunItem.h"
#include "game/menu/weapons/ListSecondWeaponItem.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/menu/weapons/SecondWeaponValueItem.h"
#include "game/foundation/SimpleMove.h"

namespace game::weaponmenus {

namespace {

// Effects the panels leave on the stands go away by themselves.
constexpr float kEffectLife = 3;

// A reference that is unset or whose object is gone is skipped, so callers need not check the
// optional parts of a panel.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get()) g->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

// Destroys the children of `root`, hidden at once so that searches this frame skip them.
void ClearChildren(engine::GameObject* root) {
    if (!root) return;
    for (engine::Transform* child : root->GetTransform().Children()) child->GetGameObject().SetActive(false);
    Extension::ClearAllChilds(root);
}

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

}  // namespace

// ---- the panel ----

template <class K>
typename K::Panel* WeaponPanel<K>::Current() {
    return engine::CurrentWorld().FindObjectOfType<typename K::Panel>();
}

// References already assigned are kept and only the missing ones are looked up by name. The grid's
// x at this moment becomes the origin from which SetSelected works out its scroll targets, so it
// has to be read before anything scrolls the grid.
template <class K>
void WeaponPanel<K>::Awake() {
    engine::GameObject& self = GetGameObject();
    if (!listGrid.Get()) listGrid = Extension::GetChildByName(&self, K::kGrid, true);
    if (!animator.Get()) animator = self.GetComponent<engine::Animator>();
    if (auto* grid = listGrid.Get()) {
        firstListGridPositionX = engine::RectOf(*grid).AnchoredPosition().x;
        newListGridPositionX = firstListGridPositionX;
    }
}

template <class K>
void WeaponPanel<K>::Start() {
    // The list and details are filled before the panel is hidden. The animator stays off until
    // Show, Hide or a breakthrough step enables it again.
    Set(true);
    if (auto* a = animator.Get()) a->SetEnabled(false);
    SetActive(main, false);
}

template <class K>
void WeaponPanel<K>::OnDestroy() {
    // A breakthrough cut short never leaves the menu blocked.
    if (breakingThrough) {
        breakingThrough = false;
        TouchController::BlockTouch(false);
    }
}

// SetList has to come first: it replaces the tiles, and SetSelected looks the weapon up among the
// new ones. Reselecting is needed even for an unchanged ID, because the new tiles carry no
// highlight yet.
template <class K>
void WeaponPanel<K>::Set(bool isBegin) {
    SetList();
    SetSelected(isBegin ? K::Equipped() : currentID);
    SetStatus("");
}

// Fills two maps over the same tiles, by ID for selection and by position for Next and Prev. Both
// are emptied before the grid is checked, so without a grid nothing can be selected.
template <class K>
void WeaponPanel<K>::SetList() {
    listItems.clear();
    listItemsByIndex.clear();
    engine::GameObject* grid = listGrid.Get();
    ClearChildren(grid);
    if (!grid) return;
    int index = 0;
    // The position advances only when a tile was really made, so positions run from 0 without gaps
    // even if a template fails.
    auto add = [&](const std::shared_ptr<Item>& g) {
        engine::GameObject* go = Extension::AddChild(grid, pfListItem);
        auto* tile = go ? go->GetComponent<Tile>() : nullptr;
        if (!tile) return;
        tile->Set(g->ID, g->IsUnlocked);
        listItems[g->ID] = tile;
        listItemsByIndex[index++] = tile;
    };
    // Two passes put the unlocked weapons ahead of the locked ones, each group in catalogue order.
    // With A locked, B and C unlocked, the positions are B 0, C 1, A 2.
    for (const auto& g : K::Items())
        if (g && g->IsUnlocked) add(g);
    for (const auto& g : K::Items())
        if (g && !g->IsUnlocked) add(g);
}

// Redraws everything that depends on the chosen weapon. It is also called with the ID already
// selected, to show data that has just changed, so it must not skip that case.
template <class K>
void WeaponPanel<K>::SetSelected(const std::string& id) {
    auto found = listItems.find(id);
    // An equipped weapon that left the catalogue (or none stored) falls back to the first tile.
    if (found == listItems.end() || !found->second.Get()) {
        Tile* first = listItemsByIndex.empty() ? nullptr : listItemsByIndex.begin()->second.Get();
        // These checks end the recursion after one step: the first tile must have a different ID
        // and be in the map. If they fail, the former selection and details stay as they are.
        if (!first || first->id == id || !listItems.count(first->id)) return;
        if (!id.empty()) L().Warning(std::string(K::kPanel) + ": no tile for \"" + id + "\"; the first one is selected");
        SetSelected(first->id);
        return;
    }
    for (auto& [key, tile] : listItems)
        if (auto* t = tile.Get()) t->SetSelected(false);
    Tile* selected = found->second.Get();
    selected->SetSelected(true);
    currentSelectedItem = selected;
    currentSelectedItemIndex = 0;
    for (auto& [position, tile] : listItemsByIndex)
        if (tile.Get() == selected) {
            currentSelectedItemIndex = position;
            break;
        }
    currentData = K::Get(id);
    currentID = id;
    ShowModel(id);
    SetDetailInfo();
    // Tiles at positions 0 and 1 set no new target. From 2 on the grid is sent left of its origin;
    // position 4, for example, gives the first x minus (4 * kTileStep - kScrollLead). Update does
    // the actual moving.
    if (currentSelectedItemIndex >= 2) {
        newListGridPositionX = firstListGridPositionX - float(currentSelectedItemIndex * kTileStep - kScrollLead);
        selectChanged = true;
    }
    CheckAlert();
}

// The weapon's ID doubles as its template name, hence the name check before the lookup. The old
// model is cleared first, so a weapon without a template leaves the stand empty and does not show
// the previous one.
template <class K>
void WeaponPanel<K>::ShowModel(const std::string& id) {
    UIMenuController* menu = UIMenuController::Current();
    auto* stand = menu ? K::Stand(*menu) : nullptr;
    engine::GameObject* root = stand ? stand->ShowingObjectRoot.Get() : nullptr;
    if (!root) return;
    ClearChildren(root);
    stand->ObjectShowing = nullptr;
    engine::Resources& res = GetWorld().GetResources();
    if (!IsPlainName(id) || !res.HasTemplate(id)) return;
    stand->ObjectShowing = res.Instantiate(id, &root->GetTransform());
    menu::MarkAsMenuModel(stand->ObjectShowing.Get());
}

template <class K>
engine::GameObject* WeaponPanel<K>::EffectRoot() {
    UIMenuController* menu = UIMenuController::Current();
    auto* stand = menu ? K::Stand(*menu) : nullptr;
    return stand ? stand->EffectRoot.Get() : nullptr;
}

// Slides the grid towards the target at a constant speed and stops exactly on it. From x 0 to a
// target of -100 with a step of 30, the frames give -30, -60, -90 and then -100, because the
// overshoot to -120 is clamped. Without the clamp the grid would swing back and forth around the
// target.
template <class K>
void WeaponPanel<K>::Update() {
    if (!selectChanged) return;
    engine::GameObject* grid = listGrid.Get();
    if (!grid) {
        selectChanged = false;
        return;
    }
    auto& rect = engine::RectOf(*grid);
    engine::Vec2 p = rect.AnchoredPosition();
    const float t = newListGridPositionX;
    const float step = kScrollSpeed * GetWorld().GetTime().deltaTime;
    if (p.x > t) {
        p.x -= step;
        if (p.x <= t) {
            p.x = t;
            selectChanged = false;
        }
    } else if (p.x < t) {
        p.x += step;
        if (p.x >= t) {
            p.x = t;
            selectChanged = false;
        }
    } else {
        selectChanged = false;
    }
    rect.SetAnchoredPosition(p);
}

template <class K>
void WeaponPanel<K>::Next() {
    // The size is cast to int before the subtraction, so an empty list gives -1 and the test
    // fails; unsigned arithmetic would wrap to a huge number.
    if (currentSelectedItemIndex < int(listItemsByIndex.size()) - 1) {
        auto it = listItemsByIndex.find(currentSelectedItemIndex + 1);
        if (it != listItemsByIndex.end() && it->second.Get()) SetSelected(it->second->id);
    }
}

template <class K>
void WeaponPanel<K>::Prev() {
    if (currentSelectedItemIndex > 0) {
        auto it = listItemsByIndex.find(currentSelectedItemIndex - 1);
        if (it != listItemsByIndex.end() && it->second.Get()) SetSelected(it->second->id);
    }
}

template <class K>
void WeaponPanel<K>::SetStatus(const std::string& text) {
    if (text.empty()) {
        SetActive(goStatus, false);
        return;
    }
    SetActive(goStatus, true);
    SetText(txtStatus, text);
}

// Concerns the selected weapon alone: the alert shows when it is still locked and its frags cover
// the price, so 10 frags at a price of 10 are enough. The level requirement plays no part here.
template <class K>
void WeaponPanel<K>::CheckAlert() {
    SetActive(alerts.unlockAlert, false);
    if (currentData && !currentData->IsUnlocked && currentData->Frags >= currentData->Price)
        SetActive(alerts.unlockAlert, true);
}

template <class K>
void WeaponPanel<K>::SetDetailInfo() {
    auto& d = detailInfoObjects;
    auto& b = d.buttons;
    // All five buttons are hidden first, so each branch below only turns on what applies and
    // nothing is left over from the weapon shown before.
    for (auto* go : {&b.btnBuy, &b.btnEquip, &b.btnBreakthrough, &b.btnEquiped, &b.btnMaxLevel}) SetActive(*go, false);
    if (!currentData) return;
    Item& g = *currentData;
    SetText(d.txtName, TextCase::Upper(g.Name));
    const std::string frags = std::string(K::kFragsPrefix) + g.ID;
    if (g.IsUnlocked) {
        SetActive(b.btnBreakthrough, true);
        SetActive(d.txtUnlockAtLevelAlert, false);
        SetActive(g.ID == K::Equipped() ? b.btnEquiped : b.btnEquip, true);
        if (auto* r = d.fragsRequireToBreakthrough.Get()) {
            r->GetGameObject().SetActive(true);
            r->Set(frags, g.Frags, K::BreakthroughPrice(g.ID));
        }
        if (auto* r = d.fragsRequireToUnlock.Get()) r->GetGameObject().SetActive(false);
    } else {
        SetActive(b.btnBuy, true);
        const int level = character::CharacterDataController::Instance()->dataOnServer.Level;
        // Reaching the required level is enough: at level 5 a requirement of 5 no longer locks,
        // while one of 6 does and is shown as the number.
        const bool locked = level < g.LevelRequire;
        SetActive(d.txtUnlockAtLevelAlert, locked);
        if (locked) SetText(d.txtUnlockAtLevelVale, std::to_string(g.LevelRequire));
        if (auto* r = d.fragsRequireToUnlock.Get()) {
            r->GetGameObject().SetActive(true);
            r->Set(frags, g.Frags, g.Price);
        }
        if (auto* r = d.fragsRequireToBreakthrough.Get()) r->GetGameObject().SetActive(false);
    }

    engine::GameObject* values = d.goValuesRoot.Get();
    ClearChildren(values);
    if (values) {
        // Types 0 to 3 are filled by the row from the weapon's data. The fifth row gets the
        // ability text and its parameters directly, with an empty list when the weapon has none.
        for (int type = 0; type < 4; ++type) {
            engine::GameObject* row = Extension::AddChild(values, d.pfvalueItem);
            if (auto* r = row ? row->GetComponent<typename K::Row>() : nullptr) r->Set(type, currentData);
        }
        engine::GameObject* row = Extension::AddChild(values, d.pfvalueItem);
        if (auto* r = row ? row->GetComponent<typename K::Row>() : nullptr)
            r->Set("Ability", g.Ability, g.OtherParameters ? *g.OtherParameters : std::vector<float>{}, 4);
    }

    // A cap of -1 means no limit. With a cap of 5, a weapon broken through 4 times is still open,
    // and at 5 the button is disabled and the max mark replaces the frags requirement.
    const int cap = K::D().baseData.MaxBreakthroughTimes;
    const bool open = cap == -1 || g.BreakthroughTimes < cap;
    if (engine::GameObject* go = b.btnBreakthrough.Get())
        if (auto* button = go->GetComponent<engine::Button>()) button->SetInteractable(open);
    SetActive(b.fragsRequire, open);
    SetActive(b.max, !open);
}

template <class K>
void WeaponPanel<K>::EquipButtonOnClick() {
    AudioController::Instance()->PlaySound("snd_equiped", 1.5f);
    const std::string id = currentID;
    // Equipping comes before the reselection because SetDetailInfo compares the ID with
    // K::Equipped() to choose between the Equip and Equiped buttons.
    K::Equip(id);
    SetSelected(id);
    character::CharacterDataController::Instance()->SetData(true);
    if (auto* menu = UIMenuController::Current()) menu->SetCharacterShow();
}

// The answer arrives later, when the panel may already be gone, so the callback holds a reference
// and checks it instead of capturing this.
template <class K>
void WeaponPanel<K>::NotEnoughFrags() {
    engine::Ref<WeaponPanel<K>> self(this);
    DialogController::ShowConfirmAlertDialog(
        Term("AlertDialog/Not enough frags"), Term("AlertDialog/Not enough frags content"), true, true,
        [self] {
            // Menus that set this switch close the alert at once, before the frags panel opens.
            if constexpr (K::kYesClosesAtOnce) {
                for (auto* d : DialogController::ShowingDialogs())
                    if (d->GetGameObject().Name() == "ConfirmAlertDialog") d->CloseImmediately();
            }
            if (auto* me = self.Get()) me->OpenFragsPanel();
        },
        nullptr, "Yes", "No");
}

template <class K>
void WeaponPanel<K>::BuyButtonOnClick() {
    if (!currentData) return;
    const std::string id = currentID;
    const int level = character::CharacterDataController::Instance()->dataOnServer.Level;
    // The level is tested before the frags, so a player short of both is told about the level and
    // is not sent to collect frags.
    if (level < currentData->LevelRequire) {
        DialogController::ShowConfirmAlertDialog(Term("AlertDialog/Can not buy"), Term("AlertDialog/Can not buy gun content"), true,
                                                 false, nullptr, nullptr, "Ok");
        return;
    }
    if (currentData->IsUnlocked) return;  // a second tap while the first buy lands
    if (currentData->Frags < currentData->Price) {
        NotEnoughFrags();
        return;
    }
    K::Buy(id);
    CheckAlert();
    // The tile is looked up after the purchase, since a rebuilt list would have replaced it.
    // Testing count first keeps the [] from adding an empty entry for an unknown ID.
    if (auto* tile = listItems.count(id) ? listItems[id].Get() : nullptr) tile->Set(id, true);
    EffectController::CreateEffect("Eff_Bought", {0, 0, 0}, EffectRoot(), 1.3f, kEffectLife);
    AudioController::Instance()->PlaySound("snd_buy");
    SetSelected(id);
    // The ID is copied into the delayed step because the player can select another weapon during
    // the half second, and the dialog must still name the one bought.
    Delay(0.5f, [this, id] {
        SetStatus("");
        if (auto* menu = UIMenuController::Current()) menu->SetCharacterShow();
        DialogController::Show(K::kBuyDialog, {id}, nullptr, true, 1.4f);
    });
}

// Checks the request and starts the sequence: the charge begins after 0.6 seconds, the explosion
// 1.6 later at 2.2, and the dialog opens at about 2.7. A repeated call is ignored while one is
// running.
template <class K>
void WeaponPanel<K>::Breakthrough() {
    if (!currentData || breakingThrough) return;
    const std::string id = currentID;
    if constexpr (K::kCapStopsBreakthrough) {
        const int cap = K::D().baseData.MaxBreakthroughTimes;
        if (cap != -1 && currentData->BreakthroughTimes >= cap) return;
    }
    if (currentData->Frags < K::BreakthroughPrice(id)) {
        NotEnoughFrags();
        return;
    }
    // The flag and the touch block go on together and must come off together. A new way out of the
    // sequence after this point has to pass through BreakthroughDone, or the menu stays blocked.
    breakingThrough = true;
    TouchController::BlockTouch(true);
    if (auto* menu = UIMenuController::Current())
        if (auto* cam = menu->assignObjects.animatorCamera.Get()) cam->Play(K::kToCenter);
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("Hide");
    }
    // currentData only points at the weapon, so the old values are cloned now, before
    // K::Breakthrough is called in the next step.
    dataBeforeBreakthrough = std::make_shared<Item>(Master::CloneObject(*currentData));
    Delay(0.6f, [this, id] { BreakthroughCharge(id); });
}

// The weapon's data is changed here, while the charge effect plays. The explosion step then
// selects the weapon again, which redraws the details with the new values.
template <class K>
void WeaponPanel<K>::BreakthroughCharge(const std::string& id) {
    SetStatus(Term(K::kStatusTerm));
    if constexpr (K::kRechargeEffect)
        rechargeEffect = EffectController::CreateEffect("Eff_UpgradeRecharge", {0, 0, 0}, EffectRoot(), 1.2f);
    AudioController::Instance()->PlaySound("snd_upgrading");
    Delay(1.6f, [this, id] { BreakthroughExplode(id); });
    K::Breakthrough(id);
    CheckAlert();
}

template <class K>
void WeaponPanel<K>::BreakthroughExplode(const std::string& id) {
    // The charge effect was created without a lifetime, unlike the others, so it is removed by
    // hand. In a menu without that effect the reference is empty and this does nothing.
    if (auto* effect = rechargeEffect.Get()) GetWorld().Destroy(effect);
    rechargeEffect = nullptr;
    AudioController::Instance()->PlaySound("snd_breakthrough");
    EffectController::CreateEffect("Eff_UpgradeExplosion", {0, 0, 0}, EffectRoot(), 0.9f, kEffectLife);
    SetSelected(id);
    Delay(0.5f, [this] { BreakthroughDialog(); });
}

template <class K>
void WeaponPanel<K>::BreakthroughDialog() {
    SetStatus("");
    engine::GameObject* go = DialogController::Show(K::kBreakthroughDialog, {}, nullptr, true, 1);
    auto* dialog = go ? go->GetComponent<DialogController>() : nullptr;
    if (!dialog) {
        // No dialog to wait for: the panel comes back at once.
        L().Error(std::string(K::kPanel) + ": the breakthrough dialog did not open");
        BreakthroughDone();
        return;
    }
    // The dialog can outlive the panel, so its close callback checks a reference before finishing
    // the breakthrough.
    engine::Ref<WeaponPanel<K>> self(this);
    dialog->onCloseComplete = [self] {
        if (auto* me = self.Get()) me->BreakthroughDone();
    };
}

// Undoes what Breakthrough set up: lifts the touch block, plays the camera's return and shows the
// panel again. The flag test ensures the block is released only by a breakthrough that still holds
// it.
template <class K>
void WeaponPanel<K>::BreakthroughDone() {
    if (breakingThrough) {
        breakingThrough = false;
        TouchController::BlockTouch(false);
    }
    if (auto* menu = UIMenuController::Current())
        if (auto* cam = menu->assignObjects.animatorCamera.Get()) cam->Play(K::kFromCenter);
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("Show");
    }
}

template <class K>
void WeaponPanel<K>::Show() {
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("Show");
    }
}

template <class K>
void WeaponPanel<K>::Hide() {
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("GunToHome");
    }
}

template <class K>
void WeaponPanel<K>::OpenFragsPanel() {
    if (auto* panel = K::FragsPanel::Current()) panel->Show();
}

// Leaving is refused during a breakthrough, because its later steps still move the camera and
// animate this panel.
template <class K>
void WeaponPanel<K>::BackToHome() {
    if (breakingThrough) return;
    if (auto* menu = UIMenuController::Current()) menu->GoToHome();
}

void SecondWeaponPanelController::ScrollViewFocusOnSecondWeapon() {
    if (currentSelectedItemIndex < 3) return;
    engine::GameObject* grid = listGrid.Get();
    Tile* tile = currentSelectedItem.Get();
    if (!grid || !tile) return;
    engine::Vec3 at = grid->GetTransform().Position();
    at.x = tile->GetGameObject().GetTransform().Position().x;
    SimpleMove::MoveTo(grid, at, 10000, false);
}

// ---- the tiles ----

template <class K>
void WeaponTile<K>::Awake() {
    engine::GameObject& self = GetGameObject();
    auto image = [&](const char* name) -> engine::Image* {
        engine::GameObject* go = Extension::GetChildByName(&self, name, true);
        return go ? go->GetComponent<engine::Image>() : nullptr;
    };
    imgIcon = image("Icon");
    imgBG = image("Main");
    lockIcon = image("LockIcon");
}

template <class K>
void WeaponTile<K>::Set(const std::string& weaponID, bool isUnlocked) {
    // A tile filled in the frame it was made may not have woken yet.
    if (!imgIcon.Get()) Awake();
    id = weaponID;
    // The sprite name is built from the ID, so "Rifle" would ask for "Rifle_Icon". An ID that is
    // not a plain name keeps the present sprite.
    if (auto* icon = imgIcon.Get())
        if (IsPlainName(id)) icon->SetSprite(id + "_Icon");
    if (auto* lock = lockIcon.Get()) lock->GetGameObject().SetActive(!isUnlocked);
}

// Icon and background share one tint. The background's sprite changes only if a name is set for
// that state, so a tile without such sprites shows its selection by colour alone.
template <class K>
void WeaponTile<K>::SetSelected(bool isSelected) {
    if (!imgIcon.Get()) Awake();
    const engine::Color c = isSelected ? selectedColor : normalColor;
    if (auto* icon = imgIcon.Get()) icon->SetColor(c);
    if (auto* bg = imgBG.Get()) {
        bg->SetColor(c);
        const std::string& sprite = isSelected ? imgSelected : imgUnselected;
        if (!sprite.empty()) bg->SetSprite(sprite);
    }
}

// The tile only passes on its ID; the panel removes the highlight from the other tiles.
template <class K>
void WeaponTile<K>::OnClick() {
    if (auto* panel = WeaponPanel<K>::Current()) panel->SetSelected(id);
    if constexpr (K::kTapHidesTutorial) liveops::TutorialController::HideCurrentTutorial(true, false);
}

// The member bodies live in this source file, so these instantiations make them available to the
// rest of the program. A further menu kind needs its own pair here, or its uses elsewhere will not
// link.
template class WeaponPanel<GunMenu>;
template class WeaponPanel<SecondWeaponMenu>;
template class WeaponTile<GunMenu>;
template class WeaponTile<SecondWeaponMenu>;

}  // namespace game::weaponmenus
