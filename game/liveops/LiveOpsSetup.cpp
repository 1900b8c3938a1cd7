/*
 * Connects the live-ops controllers to the login, the menu and the systems that must not depend on
 * them directly. Install first registers one login step per controller, then the screen templates,
 * and last fills in the hooks that rewards, character stats and the login's first scene call. The
 * steps and hooks are only stored here; each finds its controller through Instance() when it runs,
 * so the controllers need not have loaded their data at this point.
 */
#include "game/liveops/LiveOpsSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/backend/UILoginController.h"
#include "game/character/AchievementBonus.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/liveops/RankingDialog.h"
#include "game/liveops/RankingDataController.h"
#include "game/liveops/TutorialDataController.h"

namespace game::liveops {

void LiveOpsSetup::Install(engine::World& world) {
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    // A step is given by its name, the call that starts the load, a flag and the text for a failed
    // read. The load must answer through `ok` or `fail`, which are moved on to the controller, so
    // the lambda cannot use them afterwards.
    LoginSteps::Register(world, {"MiniGameDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     MiniGameDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"MiniGamesData\" could not be read"});
    LoginSteps::Register(world, {"AchievementDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     AchievementDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                         std::move(fail));
                                 },
                                 true, "\"AchievementBaseData\" or \"AchievementData\" could not be read"});
    LoginSteps::Register(world, {"DailyQuestDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     DailyQuestDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                        std::move(fail));
                                 },
                                 true, "\"DailyQuestBaseData\" or \"DailyQuestData\" could not be read"});
    // This load also installs the day hooks that empty the claimed online gifts, so they are in
    // place once the step succeeds.
    LoginSteps::Register(world, {"GiftCenterDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     GiftCenterDataController::Instance()->GetAndSetData(std::move(ok),
                                                                                        std::move(fail));
                                 },
                                 true, "\"GiftCenterBaseData\" or \"GiftCenterData\" could not be read"});
    LoginSteps::Register(world, {"RankingDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     RankingDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"RankingBaseData_2.0\" or \"RankingData_2.0\" could not be read"});
    // Unlike the other steps, this one calls GetDataOnServer directly, and its failure text names
    // a single record.
    LoginSteps::Register(world, {"TutorialDataController.GetDataOnServer",
                                 [](Done ok, OnFail fail) {
                                     TutorialDataController::Instance()->GetDataOnServer(std::move(ok), std::move(fail));
                                 },
                                 true, "\"TutorialData\" could not be read"});

    // The menu's screens of the rankings and the lucky wheel.
    RankingDialog::RegisterTemplate(world.GetResources());
    MiniGamePanel::RegisterTemplates(world.GetResources());

    // The registrations above are handed `world`, but the S() calls below take none. The scope
    // names this world for the rest of the function, so the hook assignments must stay after it.
    engine::World::Scope scope(world);
    // Rewards of mini-game tickets.
    rewards::RewardDataController::S().owners.addTicket = [](int q) { MiniGameDataController::Instance()->AddTicket(q); };
    // The character's final stats take the achievement rank's bonuses; its level-ups move the
    // level-up achievement.
    auto& bonus = character::AchievementBonus::S();
    // The rank and the bonus values are read anew at each call, so a changed rank shows the next
    // time stats ask. The values are given by position: rank, health, armor, move speed, dodge.
    bonus.provider = [] {
        const auto* a = AchievementDataController::Instance();
        const auto& b = a->baseData.BonusBaseData;
        return character::AchievementBonus{a->dataOnServer.CurrentAchievementRank, b.Health.FinalValue,
                                           b.Armor.FinalValue, b.MoveSpeed.FinalValue, b.Dodge.FinalValue};
    };
    // Passes on the level reached, not the number of levels gained.
    bonus.levelReached = [](int level) { AchievementDataController::Instance()->SetLevelProgress(level); };
    // The login's first scene asks the tutorial record whether the training was done.
    UILoginController::S().tutorialDone = [](const std::string& tutorial) {
        // A name that ParseID does not know yields no ID, and the answer is then false, the same
        // as for a training not yet done.
        auto id = TutorialDataController::ParseID(tutorial);
        return id && TutorialDataController::Instance()->IsTutorialDone(*id);
    };
}

}  // namespace game::liveops
