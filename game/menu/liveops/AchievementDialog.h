#pragma once
// The achievements screen: the rank with its name, the EXP bar to the next rank and the four
// rank bonuses, and one row per achievement. It sits on the content of "AchievementDialog" and
// on the achievements tab of "AchievementsMisionsDialog", and fills itself whenever it is shown.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class AchievementDialog : public engine::Component {
    VEX_COMPONENT(AchievementDialog, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<AchievementDialog>& ops);

    static constexpr const char* kTemplate = "AchievementDialog";

    struct AssignObjects {
        engine::Ref<engine::Image> currentRankIcon, nextRankIcon;
        engine::Ref<engine::Image> expAchievementProgessBar;
        engine::Ref<engine::Text> achievementRankName, expAchievementValue;
        engine::Ref<engine::Text> healthBonus, armorBonus, moveSpeedBonus, dodgeBonus;
        engine::Ref<engine::GameObject> listAchievementItemRoot;
        std::string achievementItemItem = "AchievementItemItem";
    };

    AssignObjects assignObjects;

    void OnEnable() override { Set(); }

    void Set();
    void SetQuests();
    void SetAchievementDetail();

    static AchievementDialog* Build(engine::GameObject& parent);
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
