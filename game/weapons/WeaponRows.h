#pragma once
// What the gun and the melee controllers share: rows found by identifier, the failed-save alert
// and the frags identifier's weapon part.
#include <functional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"

namespace game::weapons {

using Action = std::function<void()>;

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

// A player-record write of a weapon controller; a failure shows the "ActionFailed" alert, then
// runs onFail.
void SaveWeaponRecord(const char* key, const std::string& json, Action onComplete, OnFail onFail);

}  // namespace game::weapons
