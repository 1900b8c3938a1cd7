/*
 * Lets one set of screen templates serve both kinds at compile time: a template takes GunMenu or
 * SecondWeaponMenu as K and reaches types, template names, flags and data calls through member
 * names that both structs share. The structs hold no state of their own; their functions forward
 * to the data controller of the kind. WeaponFragsBox, for example, finds its box, credits frags
 * and restarts the timer through K alone. A member that a shared template uses must therefore
 * exist in both structs with a matching form.
 */
#pragma once
// The two kinds of weapon menus, guns and melee weapons: what each screen of a kind names and
// which data operation it calls. The screens are written once over these traits.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/menu/UIMenuController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace game::weaponmenus {

using menu::UIMenuController;

class GunPanelController;
class ListGunItem;
class GunValueItem;
class GunFragsBoxController;
class GetGunFragsPanel;
class SecondWeaponPanelController;
class ListSecondWeaponItem;
class SecondWeaponValueItem;
class SecondWeaponFragsBoxController;
class GetSecondWeaponFragsPanel;

using Action = std::function<void()>;

// The gun side. The type aliases come first so that shared code can name K::Box or K::Panel
// without knowing the class behind it.
struct GunMenu {
    using Data = game::weapons::GunDataController;
    using Item = Data::GunData;
    using Detail = Item::ValueDetail;
    using Box = Data::FragsBoxData;
    using Panel = GunPanelController;
    using Tile = ListGunItem;
    using Row = GunValueItem;
    using BoxTile = GunFragsBoxController;
    using FragsPanel = GetGunFragsPanel;

    // These strings are keys: the template names are registered in WeaponMenuTemplates.cpp under
    // the same constants, and the grid and frags panel names become object names there. Changing
    // one through its constant keeps both ends together.
    static constexpr const char* kPanel = "GunPanel";
    static constexpr const char* kGrid = "ListGunsGrid";
    static constexpr const char* kTileTemplate = "GunPanel/ListGunItem";
    static constexpr const char* kRowTemplate = "GunPanel/GunValueItem";
    static constexpr const char* kFragsPanel = "GetGunFragsPanel";
    // Also opens the log lines of the frag box tiles, so an error tells its kind.
    static constexpr const char* kBoxTemplate = "GunFragsBox";
    // A drawn reward has to begin with this to be credited by a box of this kind.
    static constexpr const char* kFragsPrefix = "GunFrags_";
    static constexpr const char* kToCenter = "GunToCenterGun";
    static constexpr const char* kFromCenter = "CenterGunToGun";
    static constexpr const char* kStatusTerm = "Upgrading";
    static constexpr bool kRechargeEffect = true;
    static constexpr const char* kBreakthroughDialog = "BreakThroughGunCompletedDialog";
    static constexpr const char* kBuyDialog = "BuyGunCompleteDialog";
    static constexpr const char* kSpeedTerm = "Fire Rate";
    static constexpr const char* kAbilityPrefix = "GunAbility/";
    static constexpr const char* kAchievement = "Achievement_UpgradeGun";
    // The melee flow stops at the breakthrough cap itself; the gun flow leaves it to its control.
    static constexpr bool kCapStopsBreakthrough = false;
    static constexpr bool kTapHidesTutorial = false;
    // The not-enough-frags Yes: the gun side closes the alert at once, the melee side animates it.
    static constexpr bool kYesClosesAtOnce = true;
    // The ability row hides its value background on the gun side only.
    static constexpr bool kAbilityHidesBackground = true;

    // The result of Instance() is dereferenced without a test, so the data controller must be
    // available before any function below is called.
    static Data& D() { return *Data::Instance(); }
    // A reference to the live list, not a copy: changes made through it reach the data controller.
    static std::vector<std::shared_ptr<Item>>& Items() { return D().listGunData; }
    // Callers have to test the result; the frag box takes an empty pointer as an unknown weapon.
    static std::shared_ptr<Item> Get(const std::string& id) { return D().GetGunDataByID(id); }
    static const std::string& Equipped() { return D().dataOnServer.EquippedGunID; }
    // The stat travels as a plain int and is cast unchecked here and in the calls below, so its
    // numbering must agree with ValueType and with the order in StatTerm.
    static Detail* Value(int type, Item& g) { return Data::GetValueDetail(Data::ValueType(type), g); }
    static float Rating(const std::string& id, int type) { return D().GetRatingValueOfGun(id, Data::ValueType(type)); }
    static int NextPrice(const std::string& id, int type) { return D().GetPriceForNextUpgrade(id, Data::ValueType(type)); }
    static int BreakthroughPrice(const std::string& id) { return D().GetPriceBreakthrough(id); }
    static void Buy(const std::string& id) { D().BuyGun(id); }
    static void Equip(const std::string& id) { D().EquipGun(id); }
    static void Breakthrough(const std::string& id) { D().BreakthroughGun(id); }
    // The callbacks arrive by value and are moved on, so they are handed over without another
    // copy.
    static void Upgrade(const std::string& id, int type, Action ok, OnFail fail) {
        D().UpgradeGun(id, Data::ValueType(type), std::move(ok), std::move(fail));
    }
    static std::vector<Box>& Boxes() { return D().listFragsBox; }
    // Points into the controller's own boxes and may be null. Look it up again after anything that
    // can rebuild them and do not store it.
    static const Box* FindBox(const std::string& id) { return D().GetFragsBoxDataByID(id); }
    static std::vector<std::string> FragsInBox(const std::string& id) { return D().GetListFragsInGunFragsBox(id); }
    // A negative quantity takes frags back, which the frag box relies on when its price is
    // refused.
    static void AddFrags(const std::string& weaponID, int q) { D().AddGunFrags(weaponID, q, true); }
    static void RestartFreeTimer(const std::string& boxID) { D().SetDateTimeToOpenGunFragsBoxFree(boxID); }
    // Points inside the given menu, so it is valid no longer than that menu.
    static UIMenuController::AssignObjects::Show* Stand(UIMenuController& m) { return &m.assignObjects.showRoot.Gun; }
    static const auto& Percents() { return D().baseData.percentIncreasePerBreakthrough; }
    static float SpeedPercent() { return Percents().FireRate; }
};

// The melee side, with the same member names as GunMenu. Each of its five bool flags has the
// opposite value, so shared code that branches on one takes the other path here.
struct SecondWeaponMenu {
    using Data = game::weapons::SecondWeaponDataController;
    using Item = Data::SecondWeaponData;
    using Detail = Item::ValueDetail;
    using Box = Data::FragsBoxData;
    using Panel = SecondWeaponPanelController;
    using Tile = ListSecondWeaponItem;
    using Row = SecondWeaponValueItem;
    using BoxTile = SecondWeaponFragsBoxController;
    using FragsPanel = GetSecondWeaponFragsPanel;

    static constexpr const char* kPanel = "SecondWeaponPanel";
    static constexpr const char* kGrid = "ListSecondWeaponsGrid";
    static constexpr const char* kTileTemplate = "SecondWeaponPanel/ListSecondWeaponItem";
    static constexpr const char* kRowTemplate = "SecondWeaponPanel/SecondWeaponValueItem";
    static constexpr const char* kFragsPanel = "GetSecondWeaponFragsPanel";
    static constexpr const char* kBoxTemplate = "SecondWeaponFragsBox";
    // Tested from the first character, so "GunFrags_X" does not pass for a melee box.
    static constexpr const char* kFragsPrefix = "SecondWeaponFrags_";
    static constexpr const char* kToCenter = "SecondWeaponToCenterSecondWeapon";
    static constexpr const char* kFromCenter = "CenterSecondWeaponToSecondWeapon";
    static constexpr const char* kStatusTerm = "Breakthroughing";
    static constexpr bool kRechargeEffect = false;
    static constexpr const char* kBreakthroughDialog = "BreakThroughSecondWeaponCompletedDialog";
    static constexpr const char* kBuyDialog = "BuySecondWeaponCompleteDialog";
    static constexpr const char* kSpeedTerm = "Attack Speed";
    static constexpr const char* kAbilityPrefix = "SecondWeaponAbility/";
    static constexpr const char* kAchievement = "Achievement_UpgradeSecondWeapon";
    static constexpr bool kCapStopsBreakthrough = true;
    static constexpr bool kTapHidesTutorial = true;
    static constexpr bool kYesClosesAtOnce = false;
    static constexpr bool kAbilityHidesBackground = false;

    static Data& D() { return *Data::Instance(); }
    static std::vector<std::shared_ptr<Item>>& Items() { return D().listSecondWeaponData; }
    static std::shared_ptr<Item> Get(const std::string& id) { return D().GetSecondWeaponDataByID(id); }
    static const std::string& Equipped() { return D().dataOnServer.EquippedSecondWeaponID; }
    static Detail* Value(int type, Item& g) { return Data::GetValueDetail(Data::ValueType(type), g); }
    static float Rating(const std::string& id, int type) {
        return D().GetRatingValueOfSecondWeapon(id, Data::ValueType(type));
    }
    static int NextPrice(const std::string& id, int type) { return D().GetPriceForNextUpgrade(id, Data::ValueType(type)); }
    static int BreakthroughPrice(const std::string& id) { return D().GetPriceBreakthrough(id); }
    static void Buy(const std::string& id) { D().BuySecondWeapon(id); }
    static void Equip(const std::string& id) { D().EquipSecondWeapon(id); }
    static void Breakthrough(const std::string& id) { D().BreakthroughSecondWeapon(id); }
    static void Upgrade(const std::string& id, int type, Action ok, OnFail fail) {
        D().UpgradeSecondWeapon(id, Data::ValueType(type), std::move(ok), std::move(fail));
    }
    static std::vector<Box>& Boxes() { return D().listFragsBox; }
    static const Box* FindBox(const std::string& id) { return D().GetFragsBoxDataByID(id); }
    // The two kinds' controllers name this operation differently; the shared name here hides that
    // from the tiles.
    static std::vector<std::string> FragsInBox(const std::string& id) {
        return D().GetListFragsInSecondWeaponFragsBox(id);
    }
    static void AddFrags(const std::string& weaponID, int q) { D().AddSecondWeaponFrags(weaponID, q, true); }
    static void RestartFreeTimer(const std::string& boxID) { D().SetDateTimeToOpenSecondWeaponFragsBoxFree(boxID); }
    static UIMenuController::AssignObjects::Show* Stand(UIMenuController& m) {
        return &m.assignObjects.showRoot.SecondWeapon;
    }
    static const auto& Percents() { return D().baseData.percentIncreasePerBreakthrough; }
    // The melee data calls its speed percentage FireRate as well, although the row is titled
    // "Attack Speed".
    static float SpeedPercent() { return Percents().FireRate; }
};

// The stat titles of the four rows, in stat order.
template <class K>
const char* StatTerm(int type) {
    // Stat 1 is the one title that depends on the kind: "Fire Rate" for guns, "Attack Speed" for
    // melee. Any value other than 0, 1 or 2 gives "Critical", so the caller must keep to the range
    // 0 to 3.
    switch (type) {
        case 0: return "Damage";
        case 1: return K::kSpeedTerm;
        case 2: return "Accuracy";
        default: return "Critical";
    }
}

// The term in the player's language.
std::string Term(const std::string& key);
// "General" number text: up to 7 significant digits, no trailing zeros ("4", "1.5", "0.25").
std::string GeneralNumber(float value);
// A name from data used as a template or sprite name: plain, never a path.
bool IsPlainName(const std::string& name);

}  // namespace game::weaponmenus
