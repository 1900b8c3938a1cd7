#pragma once
// One stat row of the character panel: title, final value and the button that spends a point on
// the stat. Template "CharacterValueItem".
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/ButtonController.h"

namespace game::menu {

class CharacterValueItem : public engine::Component {
    VEX_COMPONENT(CharacterValueItem, engine::Component)
public:
    using UpgradeableTypes = character::CharacterDataController::UpgradeableTypes;
    static constexpr const char* kTemplate = "CharacterValueItem";

    static void RegisterOps(engine::OpRegistrar<CharacterValueItem>& ops) {
        ops.Add("UpgradeButtonOnClick", &CharacterValueItem::UpgradeButtonOnClick);
    }

    struct AssignObjects {
        engine::Ref<engine::Text> txtTitle;
        engine::Ref<engine::Image> imgBgTitle;
        engine::Ref<engine::Text> txtValue;
        engine::Ref<ButtonController> upgradeButton;
    };
    AssignObjects assignObjects;
    std::vector<engine::Color> colorsTitle;
    UpgradeableTypes type = UpgradeableTypes::Health;

    void Set(const std::string& titleTerm, float value, UpgradeableTypes type, int colorIndex);
    void UpgradeButtonOnClick();
    // Whether a click would spend a point now.
    bool CanUpgrade() const;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
