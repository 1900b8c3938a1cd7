#pragma once
// A weapon's frags against what an unlock or a breakthrough needs; red while short.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::weaponmenus {

class FragsIcon;

class FragsRequire : public engine::Component {
    VEX_COMPONENT(FragsRequire, engine::Component)
public:
    engine::Ref<FragsIcon> fragsIcon;
    engine::Ref<engine::Text> txtCurrentValue, txtRequireValue;

    void Set(const std::string& itemID, int currentValue, int requireValue);
};

}  // namespace game::weaponmenus
