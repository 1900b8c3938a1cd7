#pragma once
// The light gemstone icon of reward rows and level details: the picture with one level, or a
// level range for a gemstone not drawn yet. Template "GemstoneIcon".
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class GemstoneIcon : public engine::Component {
    VEX_COMPONENT(GemstoneIcon, engine::Component)
public:
    static constexpr const char* kTemplate = "GemstoneIcon";
    static void RegisterOps(engine::OpRegistrar<GemstoneIcon>&) {}

    std::string gemstoneID;
    engine::Ref<engine::Image> gemstoneIcon;
    engine::Ref<engine::GameObject> levelRoot;
    engine::Ref<engine::Text> levelGemstoneMain, levelGemstoneExtraAttack, levelGemstoneExtraBase;
    engine::Ref<engine::Text> levelNotIdentity;
    engine::Ref<engine::Text> levelTextUsing;

    // `id` names the picture ("Gemstone_Main_Damage"); its second part the type, whose level
    // text shows `level`. An ID without a type shows the level in the main gemstones' text.
    void Set(const std::string& id, int level);
    void SetGemstoneLevelInRange(const std::string& id, int minLevel, int maxLevel);

    static void Build(engine::GameObject& root);
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
