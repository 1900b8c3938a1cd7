#pragma once
// The treasure chest as a dialog: the chest, its countdown on the open button, and the opening
// after a rewarded video. A video that does not pay out changes nothing.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/foundation/DialogController.h"
#include "game/menu/liveops/TreasureChestController.h"

namespace game::menu {

class OpenTreasureChestDialog : public DialogController {
    VEX_COMPONENT(OpenTreasureChestDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<OpenTreasureChestDialog>& ops);

    static constexpr const char* kTemplate = "OpenTreasureChestDialog";

    TreasureChestController::Chest chest;

    void OnAwake() override;
    void SetTimeRemaining();
    void Open();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
