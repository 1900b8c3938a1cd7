#pragma once
// The framework's small progress alert shown while a request runs.
#include "game/foundation/DialogController.h"

namespace game {

class ProgressingAlertDialog : public DialogController {
    VEX_COMPONENT(ProgressingAlertDialog, DialogController)
};

}  // namespace game
