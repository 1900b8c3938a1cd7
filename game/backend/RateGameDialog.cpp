/*
 * Limits the rating prompt to regular match counts until the rate button is pressed, which sets a
 * saved flag.
 */
#include "game/backend/RateGameDialog.h"

#include "engine/Engine.h"
#include "game/backend/NoticeDataController.h"
#include "game/foundation/Master.h"

namespace game {

void RateGameDialog::RegisterOps(engine::OpRegistrar<RateGameDialog>& ops) {
    ops.Add("RateButtonOnClick", &RateGameDialog::RateButtonOnClick);
}

bool RateGameDialog::ShouldShow(int playedCount, int times) {
    if (engine::CurrentWorld().Prefs().GetInt("RatedGame", 0) != 0) return false;
    // With times 5, matches 5, 10 and 15 qualify; testing times first avoids a modulo by zero.
    return times > 0 && playedCount > 0 && playedCount % times == 0;
}

void RateGameDialog::RateButtonOnClick() {
    Master::Instance()->GoToGameOnStore();
    GetWorld().Prefs().SetInt("RatedGame", 1);
    GetWorld().Prefs().Save();
}

}  // namespace game
