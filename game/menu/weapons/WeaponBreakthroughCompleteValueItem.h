#pragma once
// One stat row of a breakthrough-completed dialog: the bonus before and now, in percent.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::weaponmenus {

class WeaponBreakthroughCompleteValueItem : public engine::Component {
    VEX_COMPONENT(WeaponBreakthroughCompleteValueItem, engine::Component)
public:
    engine::Ref<engine::Text> txtTitle, txtValueBefore, txtValueNow;
    engine::Ref<engine::Image> imgBgTitle;

    void Set(const std::string& title, float valueBefore, float valueNow, engine::Color color);
};

}  // namespace game::weaponmenus
