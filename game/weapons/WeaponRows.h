#pragma once
// What the gun and the melee controllers share: rows found by identifier, the failed-save alert
// and the frags identifier's weapon part.
#include <functional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Singleton.h"

namespace game::weapons {

using Action = std::function<void()>;

// The menu refreshes of one weapon kind. Each checks its own condition: the panel ones act only
// while that kind's panel is open, the badge only while the main menu shows none of its panels.
struct KindSeams {
    Action refreshPanel;     // the open panel's Set (isBegin false), then its CheckAlert
    Action checkPanelAlert;  // the open panel's CheckAlert
    Action checkMenuBadge;   // the main menu's badge of the kind (AlertController.CheckGun / CheckSecondWeapon)
};

// What the weapon records read from, and tell, the folders above them. Each seam is filled by
// its owner's Install; an unset one does nothing (or gives the value named).
struct WeaponSeams {
    // The gemstone totals of the slotted gemstones, in percent.
    struct StatTotals {
        float Damage = 0, AttackSpeed = 0, Accuracy = 0, Critical = 0;
    };
    struct Statics {
        std::function<StatTotals()> gemstoneTotals;               // unset: all 0
        std::function<void(bool isFromBegining)> setCharacterData;  // the character's fighting stats
        std::function<float()> increasePercentPowerUp;            // unset: 40, the character table's default
        KindSeams gun, secondWeapon;
    };
    static Statics& S() { return StaticsOf<WeaponSeams>(); }
};

// The first row whose identifier member equals `id`; null when there is none.
template <class Row>
Row* FindRow(std::vector<Row>& rows, std::string Row::*idMember, const std::string& id) {
    for (auto& r : rows)
        if (r.*idMember == id) return &r;
    return nullptr;
}

// The weapon a frags identifier names: its second and third "_"-parts ("GunFrags_Gun_01" ->
// "Gun_01"); empty when the identifier has fewer parts.
std::string WeaponIDOfFrags(const std::string& fragsID);

// A player-record write of a weapon, character or gemstone controller; a failure shows the
// "ActionFailed" alert, then runs onFail.
void SaveWeaponRecord(const char* key, const std::string& json, Action onComplete, OnFail onFail);

}  // namespace game::weapons
