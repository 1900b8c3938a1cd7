#pragma once
// The two-tab dialog of the achievements and the daily missions; it always opens on the
// achievements tab.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/foundation/DialogController.h"

namespace game::menu {

class AchievementsMisionsDialog : public DialogController {
    VEX_COMPONENT(AchievementsMisionsDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<AchievementsMisionsDialog>& ops);

    static constexpr const char* kTemplate = "AchievementsMisionsDialog";

    engine::Ref<engine::GameObject> AchievementDialog;
    engine::Ref<engine::GameObject> DailyMisionsDialog;

    void OnShowDialog() override;
    void Set() { OpenAchievements(); }
    void OpenAchievements();
    void OpenDailyMision();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
