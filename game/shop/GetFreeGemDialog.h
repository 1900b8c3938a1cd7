#pragma once
// The free gem dialog: a random number of gems for a rewarded video, and the way to the offer wall.
#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"

namespace game::shop {

class GetFreeGemDialog : public DialogController {
    VEX_COMPONENT(GetFreeGemDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<GetFreeGemDialog>& ops);
    struct AssignObjects {
        engine::Ref<engine::Text> watchVideoGemValue;
    };

    void WatchVideoButtonOnClick();
    void ViewTasksButtonOnClick();
    // The gems one video pays: an entry of the settings' list, each entry equally likely.
    static int DrawGemAmount();

    AssignObjects assignObjects;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
