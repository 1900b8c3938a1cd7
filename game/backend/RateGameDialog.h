#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/World.h"
#include "game/foundation/DialogController.h"

namespace game {

class RateGameDialog : public DialogController {
    VEX_COMPONENT(RateGameDialog, DialogController)

public:
    static void RegisterOps(engine::OpRegistrar<RateGameDialog>& ops);
    // Whether the match-over screen offers the prompt; 0 matches between prompts means never.
    static bool ShouldShow(int playedCount, int timesLevelCompleteToShowRatingDialog);
    void RateButtonOnClick();
};

}  // namespace game
