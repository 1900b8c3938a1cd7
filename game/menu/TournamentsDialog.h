#pragma once
// The tournaments notice of the first menu of a run; its info button opens the tournaments
// web page of the game information record.
#include "engine/Resources.h"
#include "game/foundation/DialogController.h"

namespace game::menu {

class TournamentsDialog : public DialogController {
    VEX_COMPONENT(TournamentsDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<TournamentsDialog>& ops) {
        ops.Add("OnInfo", &TournamentsDialog::OnInfo);
    }
    void OnInfo();
    // The tournaments page of the game information record, in the system browser.
    static void OpenTournamentsPage();

    static void RegisterTemplate(engine::Resources& resources);
};

// The wheel's dialog behaves as every framework dialog does; the wheel itself is its own screen.
class WheelFortuneDialog : public DialogController {
    VEX_COMPONENT(WheelFortuneDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<WheelFortuneDialog>&) {}
};

}  // namespace game::menu
