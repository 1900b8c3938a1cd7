#pragma once
// One frag item: the weapon's icon on its tier background, and with detail its name, the
// quantity and the player's totals. Shown by the weapon panels, the frag box tiles and the
// congratulation of a frags reward.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::weaponmenus {

class FragsIcon : public engine::Component {
    VEX_COMPONENT(FragsIcon, engine::Component)
public:
    static constexpr const char* kTemplate = "FragsIcon";

    struct AssignObjects {
        engine::Ref<engine::Text> fragsName, quantity, total;
        engine::Ref<engine::Image> itemIcon, bg;
    };

    std::string itemID;
    AssignObjects assignObjects;

    void Set(const std::string& id, bool showDetail, int quantity, float scale);

    // The tier of a weapon number: guns step every 4, melee weapons every 2.
    static int Tier(int number, bool melee);
};

}  // namespace game::weaponmenus
