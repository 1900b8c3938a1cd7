/*
 * Turns the state of the data controllers into alert marks on the menu. Check polls the gift,
 * achievement and ranking state on a timer, while the gun, second weapon, character and gemstone
 * checks run once at Start and again when called. Badges held in alertButtons are switched
 * directly; the three stands are reached through UIMenuController.
 */
#include "game/menu/AlertController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/menu/UIMenuController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace game::menu {

namespace {
// An empty reference or a destroyed badge is skipped, so a menu may leave badges out.
void SetShown(const engine::Ref<engine::GameObject>& badge, bool isShow) {
    if (auto* go = badge.Get()) go->SetActive(isShow);
}
}  // namespace

// Tries the world's singleton slot first and searches the scene only when that is empty.
AlertController* AlertController::Current() {
    engine::World& w = engine::CurrentWorld();
    if (auto* cached = w.SingletonSlot<AlertController>().Get()) return cached;
    return w.FindObjectOfType<AlertController>();
}

// All four start hidden, so no badge shows before its first check has decided.
void AlertController::Awake() {
    for (auto* badge : {&alertButtons.giftCenter, &alertButtons.achievement, &alertButtons.ranking,
                        &alertButtons.gemstone})
        SetShown(*badge, false);
}

void AlertController::Start() {
    // Finds the method by the name registered in RegisterOps; the two texts must stay equal. The
    // first run has no delay.
    InvokeRepeating("Check", 0, 1.5f);
    CheckGun();
    CheckSecondWeapon();
    CheckCharacter();
    CheckGemstone();
}

void AlertController::OnDestroy() { CancelInvoke(); }

void AlertController::Check() {
    auto* gifts = liveops::GiftCenterDataController::Instance();
    // Asked in this order, stopping at the first that holds.
    bool gift = gifts->IsCanGetDailyOnlineGift() || gifts->IsCanGetDailyLoginReward() ||
                gifts->IsCanGetInviteFriendsGift() || gifts->IsCanGetShareFacebookGift() ||
                gifts->IsCanGetSocialGift();
    SetShown(alertButtons.giftCenter, gift);
    SetShown(alertButtons.achievement, liveops::AchievementDataController::Instance()->HaveAchievementCompleted());
    auto* ranking = liveops::RankingDataController::Instance();
    SetShown(alertButtons.ranking, ranking->isCanGetRankingRewardsPVP || ranking->isCanGetRankingRewardsZombie);
}

bool AlertController::CheckGun() {
    auto* guns = weapons::GunDataController::Instance();
    // Stops at the first condition that holds, since one reason is enough to light the stand.
    bool on = guns->IsCanOpenAnyFragsBox() || guns->IsCanBreakthroughAnyGun() || guns->IsCanUnlockAnyGun();
    // Without a menu nothing is drawn, but the caller still gets the answer.
    if (auto* menu = UIMenuController::Current()) menu->ShowAlertGun(on);
    return on;
}

bool AlertController::CheckSecondWeapon() {
    auto* melee = weapons::SecondWeaponDataController::Instance();
    bool on = melee->IsCanOpenAnyFragsBox() || melee->IsCanBreakthroughAnySecondWeapon() ||
              melee->IsCanUnlockAnySecondWeapon();
    if (auto* menu = UIMenuController::Current()) menu->ShowAlertSecondWeapon(on);
    return on;
}

bool AlertController::CheckCharacter() {
    // Any unspent point lights the stand; zero turns it off.
    bool on = character::CharacterDataController::Instance()->dataOnServer.Points > 0;
    if (auto* menu = UIMenuController::Current()) menu->ShowAlertCharacter(on);
    return on;
}

bool AlertController::CheckGemstone() {
    auto* gems = character::GemstoneDataController::Instance();
    bool on = gems->IsCanOpenAnyGemstoneChest() || gems->IsCanUpgradeAnyGemstone();
    // Uses a badge of its own instead of a stand, so this check needs no menu controller.
    SetShown(alertButtons.gemstone, on);
    return on;
}

}  // namespace game::menu
