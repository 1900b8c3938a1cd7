/*
 * Fills one row of a weapon panel's detail, with the kind K supplying records, prices and ratings.
 * One Set overload shows a stat and its upgrade state, the other shows a title with text; each
 * switches on the objects the other hides, so a row can change from one form to the other. Upgrade
 * works on the data, stat index and price that the stat form left behind, so that form must run
 * first. It hands the purchase to K, and the callbacks fill the row again when the answer comes.
 */
#include "game/menu/weapons/WeaponValueItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/EffectController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/GunValueItem.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/menu/weapons/SecondWeaponValueItem.h"
#include "game/shop/ShopUi.h"

namespace game::weaponmenus {

namespace {

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}
// Switches the whole object that carries the component, not just the component; an unset reference
// is skipped.
template <class C>
void SetActive(const engine::Ref<C>& c, bool active) {
    if (auto* p = c.Get()) p->GetGameObject().SetActive(active);
}
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) { SetActive(go.Get(), active); }

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

// Channels run from 0 to 255. The cast to float comes before the division, because integer
// division would turn every value below 255 into 0.
engine::Color Rgb(int r, int g, int b) { return engine::Color(float(r) / 255, float(g) / 255, float(b) / 255, 1); }

}  // namespace

template <class K>
const engine::Color WeaponValueItem<K>::kGrey{0.5f, 0.5f, 0.5f, 1};
template <class K>
const engine::Color WeaponValueItem<K>::kWhite{1, 1, 1, 1};

template <class K>
std::vector<engine::Color> WeaponValueItem<K>::DefaultTitleColors() {
    return {Rgb(255, 69, 69), Rgb(54, 189, 94), Rgb(33, 211, 227), Rgb(255, 170, 62), Rgb(223, 90, 255)};
}

// The weapon is stored before the null test, so a null one leaves the visuals as they were but
// makes Upgrade return at once.
template <class K>
void WeaponValueItem<K>::Set(int type, std::shared_ptr<Item> weapon) {
    data = std::move(weapon);
    valueType = type;
    auto& a = assignObjects;
    if (!data) return;
    SetText(a.txtTitle, Term(StatTerm<K>(type)));
    typename K::Detail* v = K::Value(type, *data);
    if (v) {
        // Base and breakthrough are shown as one number and the upgrade part apart: 100, 20 and 15
        // read as 120 and +15.
        SetText(a.txtBaseValue, GeneralNumber(v->Base + v->Breakthrough));
        SetText(a.txtUpgradeValue, "+" + GeneralNumber(v->Upgrade));
    }
    const engine::Color title = colorsTitle.size() > size_t(type) ? colorsTitle[size_t(type)] : kWhite;
    if (auto* t = a.txtTitle.Get()) t->SetColor(title);
    if (auto* t = a.txtBaseValue.Get()) t->SetColor(title);
    if (auto* fill = a.imgRating.Get()) fill->SetFillAmount(K::Rating(data->ID, type));
    SetActive(a.bgValue, true);
    if (auto* times = a.upgradedTimes.Get())
        if (auto* parent = times->GetGameObject().GetTransform().Parent()) parent->GetGameObject().SetActive(true);
    SetActive(a.ratingBar, true);
    SetActive(a.valueRoot, true);
    SetActive(a.upgradeButton, true);
    SetActive(a.valueContent, false);
    // A missing or short count list reads as zero upgrades for this stat.
    const int count = data->UpgradedTimes && data->UpgradedTimes->size() > size_t(type)
                          ? (*data->UpgradedTimes)[size_t(type)]
                          : 0;
    SetText(a.upgradedTimes, "+" + std::to_string(count));
    // Kept as the price the player has seen; Upgrade compares it with the current one before
    // charging.
    upgradePrice = K::NextPrice(data->ID, type);
    SetText(a.upgradePrice, std::to_string(upgradePrice));

    const int cap = K::D().baseData.MaxUpgradeTimes;
    bool enabled = true, atCap = false;
    if (!data->IsUnlocked) {
        // A locked weapon disables the button but leaves atCap false, so the price stays visible.
        // With a cap of 10, an unlocked weapon at count 10 shows the max mark instead, and a cap
        // of -1 means no limit.
        enabled = false;
    } else if (cap != -1 && count >= cap) {
        enabled = false;
        atCap = true;
    }
    // A pending purchase keeps the button off even if the row is filled again meanwhile; the
    // icon's colour ignores it.
    if (auto* b = a.upgradeButton.Get()) b->SetInteractable(enabled && !upgrading);
    if (auto* icon = a.upgradeIcon.Get()) icon->SetColor(enabled ? kWhite : kGrey);
    SetActive(a.priceRoot, !atCap);
    SetActive(a.maxRoot, atCap);
}

// Picks the text in three ways: a bonus text has its stat words translated and its marker removed,
// an ability is looked up by the weapon's id, and other content is used as it is.
template <class K>
std::string WeaponValueItem<K>::ContentText(const std::string& title, const std::string& content,
                                            const std::vector<float>& otherParameters, const std::string& selectedID) {
    std::string text;
    if (content.find("[BonusValue]") != std::string::npos) {
        text = content;
        for (const char* word : {"Health", "Move Speed", "Armor", "Dodge"}) text = shop::ReplaceAll(text, word, Term(word));
        text = shop::ReplaceAll(text, "[BonusValue]", "");
    } else if (title == "Ability") {
        text = content == "None" ? Term("None") : Term(std::string(K::kAbilityPrefix) + selectedID + "_Ability");
    } else {
        text = content;
    }
    // Placeholders count from 0, so {5, 2} puts 5 for <$parameter0> and 2 for <$parameter1>. This
    // runs after the lookup, so placeholders inside a translated term are filled too.
    for (size_t i = 0; i < otherParameters.size(); ++i)
        text = shop::ReplaceAll(text, "<$parameter" + std::to_string(i) + ">", GeneralNumber(otherParameters[i]));
    return shop::ReplaceAll(text, "<greenValueColor>", kGreenValueColor);
}

template <class K>
void WeaponValueItem<K>::Set(const std::string& title, const std::string& valueContent,
                             const std::vector<float>& otherParameters, int colorTitle) {
    auto& a = assignObjects;
    SetText(a.txtTitle, Term(title));
    if (auto* t = a.txtTitle.Get())
        if (colorTitle >= 0 && size_t(colorTitle) < colorsTitle.size()) t->SetColor(colorsTitle[size_t(colorTitle)]);
    SetActive(a.valueContent, true);
    SetActive(a.ratingBar, false);
    SetActive(a.valueRoot, false);
    SetActive(a.upgradeButton, false);
    if constexpr (K::kAbilityHidesBackground) SetActive(a.bgValue, false);
    if (auto* times = a.upgradedTimes.Get())
        if (auto* parent = times->GetGameObject().GetTransform().Parent()) parent->GetGameObject().SetActive(false);
    // The ability term is built from the panel's currentID, so the panel must hold its new
    // selection before it fills this row.
    auto* panel = K::Panel::Current();
    SetText(a.valueContent, ContentText(title, valueContent, otherParameters, panel ? panel->currentID : std::string()));
}

template <class K>
void WeaponValueItem<K>::Upgrade() {
    if (!data || upgrading) return;
    const int cap = K::D().baseData.MaxUpgradeTimes;
    const int count = data->UpgradedTimes && data->UpgradedTimes->size() > size_t(valueType)
                          ? (*data->UpgradedTimes)[size_t(valueType)]
                          : 0;
    if (cap != -1 && count >= cap) return;
    // A row shown before a rebuild may show an older price: the price charged is the one tested.
    if (const int price = K::NextPrice(data->ID, valueType); price != upgradePrice) {
        // The refill replaces data and upgradePrice together, which is why data is tested for null
        // again.
        Set(valueType, K::Get(data->ID));
        if (!data) return;
    }
    // Gold equal to the price is enough: at a price of 500, 500 goes on and 499 opens the dialog.
    if (economy::CurrencyController::Instance()->Gold() < upgradePrice) {
        DialogController::Show("NotEnoughCurrencyDialog", {"GO"}, nullptr, true, 1);
        return;
    }
    // The upgrade counts once the backend took the gold; the button waits until then.
    upgrading = true;
    if (auto* b = assignObjects.upgradeButton.Get()) b->SetInteractable(false);
    // Copied for the callbacks, since the row's own fields can change while the request is
    // pending.
    const std::string id = data->ID;
    const int type = valueType;
    engine::Ref<WeaponValueItem<K>> self(this);
    K::Upgrade(
        id, type,
        [self, id, type] {
            auto* me = self.Get();
            if (!me) return;
            // Cleared before Set, which would otherwise leave the button disabled.
            me->upgrading = false;
            AudioController::Instance()->PlaySound("snd_upgraded");
            UIMenuController* menu = UIMenuController::Current();
            auto* stand = menu ? K::Stand(*menu) : nullptr;
            EffectController::CreateEffect("Eff_UpgradeCharacter", {0, 0, 0}, stand ? stand->EffectRoot.Get() : nullptr,
                                           0.7f, 3);
            // The record is fetched again by id, because the one held here may have been replaced
            // by a rebuild.
            me->Set(type, K::Get(id));
            liveops::AchievementDataController::Instance()->IncreaseProgressAchievement(K::kAchievement, 1);
        },
        [self, type](const std::string&) {
            auto* me = self.Get();
            if (!me) return;
            me->upgrading = false;
            // A refusal refills the row from the record it holds, which brings the button back if
            // an upgrade is still allowed.
            me->Set(type, me->data);
        });
}

// The template bodies live in this source, so other units can link only the kinds instantiated
// here; a new kind needs its own line.
template class WeaponValueItem<GunMenu>;
template class WeaponValueItem<SecondWeaponMenu>;

}  // namespace game::weaponmenus
