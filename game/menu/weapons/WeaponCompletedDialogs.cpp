/*
 * Fills and closes the dialogs that follow a weapon purchase, breakthrough or upgrade. The
 * breakthrough and upgrade dialogs take their figures from the current weapon panel, which must
 * still hold the record from before the change beside the current one; each Set clears the old
 * rows and builds four new ones. The buy dialog instead takes the weapon id from its parameters
 * and equips it. The templates are written once for guns and melee weapons, with K supplying the
 * panel, the percents and the equip call.
 */
#include "game/menu/weapons/WeaponCompletedDialogs.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "game/foundation/Extension.h"
#include "game/menu/weapons/BreakThroughGunCompletedDialog.h"
#include "game/menu/weapons/BreakThroughSecondWeaponCompletedDialog.h"
#include "game/menu/weapons/BuyGunCompleteDialog.h"
#include "game/menu/weapons/BuySecondWeaponCompleteDialog.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/menu/weapons/SecondWeaponValueItemAfterUpgraded.h"
#include "game/menu/weapons/UpgradeSecondWeaponCompletedDialog.h"
#include "game/menu/weapons/WeaponBreakthroughCompleteValueItem.h"

namespace game::weaponmenus {

namespace {

// Hides the old rows before clearing them, so none can show beside the new ones even if removal is
// not immediate. A null root is accepted.
void ClearChildren(engine::GameObject* root) {
    if (!root) return;
    for (engine::Transform* child : root->GetTransform().Children()) child->GetGameObject().SetActive(false);
    Extension::ClearAllChilds(root);
}

// A row beyond the panel's colour list gets white rather than an out-of-range read.
engine::Color ColorAt(const std::vector<engine::Color>& colors, size_t i) {
    return i < colors.size() ? colors[i] : engine::Color(1, 1, 1, 1);
}

// Any press closes the dialog, also while it opens.
void CloseOnPress(DialogController& dialog) {
    if (!dialog.isShowing) return;
    if (dialog.GetWorld().Service<engine::Input>().PrimaryDown()) dialog.Close();
}

}  // namespace

// ---- breakthrough completed ----

template <class K>
void WeaponBreakthroughDialog<K>::OnStart() {
    DialogController::OnStart();
    pfValueItem = kRowTemplate;
    Set();
}

// Rebuilds the rows on each showing, since the panel's records may have changed since the last
// one.
template <class K>
void WeaponBreakthroughDialog<K>::OnShowDialog() {
    pfValueItem = kRowTemplate;
    Set();
}

template <class K>
void WeaponBreakthroughDialog<K>::OnUpdate() {
    CloseOnPress(*this);
}

// Clears first and checks afterwards, so a missing panel or record leaves an empty list, not the
// rows of an earlier weapon.
template <class K>
void WeaponBreakthroughDialog<K>::Set() {
    engine::GameObject* root = valueRoot.Get();
    ClearChildren(root);
    auto* panel = K::Panel::Current();
    if (!root || !panel || !panel->currentData) return;
    // With no earlier record the bonus counts from zero breakthroughs.
    const int before = panel->dataBeforeBreakthrough ? panel->dataBeforeBreakthrough->BreakthroughTimes : 0;
    const int now = panel->currentData->BreakthroughTimes;
    const auto& p = K::Percents();
    // The order must match the indexes StatTerm takes, or a title would stand beside another
    // stat's bonus. Each value is percent times count: at 5 percent, going from 2 to 3
    // breakthroughs gives 10 before and 15 now.
    const float percents[4] = {p.Damage, K::SpeedPercent(), p.Accuracy, p.Critical};
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* go = Extension::AddChild(root, pfValueItem);
        if (auto* row = go ? go->GetComponent<WeaponBreakthroughCompleteValueItem>() : nullptr)
            row->Set(StatTerm<K>(i), percents[i] * float(before), percents[i] * float(now),
                     ColorAt(panel->colorsTitleOfValue, size_t(i)));
    }
}

void WeaponBreakthroughCompleteValueItem::Set(const std::string& title, float valueBefore, float valueNow,
                                              engine::Color color) {
    if (auto* t = txtTitle.Get()) t->SetText(Term(title));
    if (auto* t = txtValueBefore.Get()) t->SetText("+" + GeneralNumber(valueBefore) + "%");
    if (auto* t = txtValueNow.Get()) t->SetText("+" + GeneralNumber(valueNow) + "%");
    if (auto* bg = imgBgTitle.Get()) bg->SetColor(color);
}

// ---- buy completed ----

template <class K>
void WeaponBuyDialog<K>::EquipButtonOnClick() {
    if (parameters.empty()) {
        Close();
        return;
    }
    // Equipping comes before the two refreshes, so the panel and the menu character are updated
    // after the change. Either may be absent.
    K::Equip(parameters[0]);
    if (auto* panel = K::Panel::Current()) panel->SetDetailInfo();
    if (auto* menu = UIMenuController::Current()) menu->SetCharacterShow();
    Close();
}

// ---- the melee upgrade ----

void UpgradeSecondWeaponCompletedDialog::OnStart() {
    pfValueItem = kRowTemplate;
    // Looks the root up by name only when none is bound, so a bound one is kept.
    if (!valueRoot.Get()) valueRoot = Extension::GetChildByName(&GetGameObject(), "ValueRoot", true);
    Set();
}

void UpgradeSecondWeaponCompletedDialog::OnShowDialog() {
    if (!valueRoot.Get()) return;  // filled when it first starts
    Set();
}

void UpgradeSecondWeaponCompletedDialog::OnUpdate() { CloseOnPress(*this); }

void UpgradeSecondWeaponCompletedDialog::Set() {
    engine::GameObject* root = valueRoot.Get();
    ClearChildren(root);
    auto* panel = SecondWeaponPanelController::Current();
    // Unlike the breakthrough dialog, this one needs the earlier record too: a gain cannot be
    // worked out without it, so no rows are built.
    if (!root || !panel || !panel->currentData || !panel->dataBeforeBreakthrough) return;
    using Data = SecondWeaponMenu::Data;
    for (int i = 0; i < 4; ++i) {
        auto* now = Data::GetValueDetail(Data::ValueType(i), *panel->currentData);
        auto* before = Data::GetValueDetail(Data::ValueType(i), *panel->dataBeforeBreakthrough);
        engine::GameObject* go = Extension::AddChild(root, pfValueItem);
        // The gain is the difference of the two upgrade parts: 1.25 before and 1.50 now shows
        // "+0.25". If either record lacks the stat, the row shows "+0.00".
        if (auto* row = go ? go->GetComponent<SecondWeaponValueItemAfterUpgraded>() : nullptr)
            row->Set(StatTerm<SecondWeaponMenu>(i), (now && before) ? now->Upgrade - before->Upgrade : 0,
                     ColorAt(panel->colorsTitleOfValue, size_t(i)));
    }
}

void SecondWeaponValueItemAfterUpgraded::Set(const std::string& title, float upgradeValue, engine::Color color) {
    if (auto* t = txtTitle.Get()) t->SetText(Term(title));
    char text[32];
    // Always two decimals; snprintf cuts an overlong number to the buffer instead of writing past
    // it.
    std::snprintf(text, sizeof text, "%.2f", double(upgradeValue));
    if (auto* t = txtUpgradeValue.Get()) t->SetText(std::string("+") + text);
    if (auto* bg = imgBgTitle.Get()) bg->SetColor(color);
}

// The template members are defined in this source file, so other sources can link only to the
// kinds instantiated here. Another weapon kind needs its own lines.
template class WeaponBreakthroughDialog<GunMenu>;
template class WeaponBreakthroughDialog<SecondWeaponMenu>;
template class WeaponBuyDialog<GunMenu>;
template class WeaponBuyDialog<SecondWeaponMenu>;

}  // namespace game::weaponmenus
