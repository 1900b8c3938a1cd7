/*
 * Keeps the treasure chest's countdown and carries out its opening for the menu button, the dialog
 * and the panel. The next opening is stored as a server time in GiftCenterDataController; a
 * controller in the scene caches the seconds left and counts them down once a second. Open plays a
 * rewarded video, then OpenNow stamps the next opening and grants the rewards at once, and their
 * display waits for the chest animation. Chest is the set of parts that BuildChest creates and the
 * owner passes back to Open and ResetChest.
 */
#include "game/menu/liveops/TreasureChestController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerClock.h"
#include "game/backend/ServerTime.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/ButtonEffect.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/UIMenuController.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/AdsController.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using engine::GameObject;
using liveops::GiftCenterDataController;

void TreasureChestController::RegisterOps(engine::OpRegistrar<TreasureChestController>& ops) {
    ops.Add("ShowTreasureChestDialog", &TreasureChestController::ShowTreasureChestDialog);
}

// Prefers the world's singleton slot and searches the scene only when it is empty. The result may
// be null, and the static methods then work from the stored time.
TreasureChestController* TreasureChestController::Current() {
    engine::World& w = engine::CurrentWorld();
    if (auto* cached = w.SingletonSlot<TreasureChestController>().Get()) return cached;
    return w.FindObjectOfType<TreasureChestController>();
}

// Calculates the seconds left from the stored time, without the cached count. A chest with no
// stored time is ready, and an unreadable one counts as ready too after an error is logged.
int TreasureChestController::GetTimeRemaining() {
    auto* gifts = GiftCenterDataController::Instance();
    const std::string& stored = gifts->dataOnServer.timeToGetTreasureChest;
    if (stored.empty()) return 0;
    auto moment = ParseServerTime(stored);
    if (!moment) {
        engine::CurrentWorld().GetLog().Error("TreasureChestController: unreadable next opening \"" + stored + "\"");
        return 0;
    }
    // Without a server time read yet a stamped chest waits a whole interval, never opens early.
    // A moment in the past is a ready chest, never a negative countdown.
    return std::max(0, SecondsUntilFreeOpen(*moment, ServerClock::Now(),
                                            gifts->baseData.treasureChest.MinutesToGet * 60));
}

// Refreshes the cached count from the stored time; Tick then changes it by one each second.
int TreasureChestController::getTimeRemaining() {
    timeRemaining = GetTimeRemaining();
    return timeRemaining;
}

// Screens read the controller's count when there is one, so they follow the same countdown as the
// menu button. That count can be -1 after a tick on a ready chest, so compare with <= 0 and not ==
// 0.
int TreasureChestController::SecondsLeft() {
    if (auto* c = Current()) return c->timeRemaining;
    return GetTimeRemaining();
}

// Expects to sit directly under the chest button and sets that parent up as its button. Without a
// parent the button setup is skipped and the countdown still runs.
void TreasureChestController::Awake() {
    if (engine::Transform* parent = GetTransform().Parent()) {
        GameObject& button = parent->GetGameObject();
        treasureChestButton = &button;
        // The button's own label moves up to make room for the countdown.
        if (engine::Transform* label = parent->Find("Text")) engine::RectOf(label->GetGameObject()).SetAnchoredPosition({0, 10});
        // The chest button opens the chest dialog and pulses while the chest is ready.
        if (auto* b = button.GetComponent<engine::Button>()) {
            engine::Ref<TreasureChestController> self(this);
            // Earlier listeners are dropped so that a press does nothing but open the chest
            // dialog. The Ref covers a button that outlives this component.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([self] {
                if (TreasureChestController* c = self.Get()) c->ShowTreasureChestDialog();
            });
        }
        // Its attention pulse: the effect's trigger plays it on the button's own animator.
        auto* animator = button.GetComponent<engine::Animator>();
        // An animator already on the button keeps its own controller; the pulse controller is set
        // just on one added here.
        if (!animator) {
            animator = button.AddComponent<engine::Animator>();
            animator->SetController(ButtonEffect::PulseController());
        }
        mainMenuButton = button.GetComponent<ButtonEffect>();
        if (!mainMenuButton.Get()) mainMenuButton = button.AddComponent<ButtonEffect>();
        mainMenuButton->animator = animator;
    }
    // The count must be loaded before the timer starts, as the first tick subtracts from it.
    getTimeRemaining();
    TimeInterval();
}

// Schedules a single tick; Tick schedules the next one itself. The flag is true while one is
// pending, which lets ResetTime avoid a second chain that would count twice as fast.
void TreasureChestController::TimeInterval() {
    ticking = true;
    Delay(1, [this] {
        // Cleared before Tick, because Tick may call TimeInterval and set it again; clearing it
        // afterwards would hide a pending tick.
        ticking = false;
        Tick();
    });
}

// From 2 the count goes to 1, which is shown, and another tick is scheduled. The next one reaches
// 0, switches to the ready look and ends the chain until ResetTime starts it again. A chest ready
// at the start goes from 0 to -1 and takes the same branch.
void TreasureChestController::Tick() {
    --timeRemaining;
    // The button and labels are touched only while the menu exists, but the count goes on either
    // way.
    const bool menu = UIMenuController::Current() != nullptr;
    engine::Button* button = nullptr;
    if (auto* b = treasureChestButton.Get()) button = b->GetComponent<engine::Button>();
    if (timeRemaining > 0) {
        if (menu) {
            if (auto* e = mainMenuButton.Get()) e->EnableDisableEffect(false);
            if (auto* t = txtTimeRemaining.Get()) {
                t->GetGameObject().SetActive(true);
                t->SetText(Master::ConvertSecondsToHours(timeRemaining));
            }
            if (auto* t = txtOpen.Get()) t->GetGameObject().SetActive(false);
            if (button) button->SetInteractable(false);
        }
        TimeInterval();
        return;
    }
    if (menu) {
        if (auto* e = mainMenuButton.Get()) e->EnableDisableEffect(true);
        if (auto* t = txtTimeRemaining.Get()) t->GetGameObject().SetActive(false);
        if (auto* t = txtOpen.Get()) t->GetGameObject().SetActive(true);
        if (button) button->SetInteractable(true);
    }
}

// Stamps the current server time plus the interval, so an opening at 10:00 with 30 minutes stores
// 10:30. Without a server time the old stamp stays and nothing is saved.
void TreasureChestController::StoreNextOpening() {
    auto* gifts = GiftCenterDataController::Instance();
    const auto now = ServerClock::Now();
    if (!now) {
        engine::CurrentWorld().GetLog().Warning("TreasureChestController: no server time to stamp the next opening");
        return;
    }
    gifts->dataOnServer.timeToGetTreasureChest =
        FormatServerTime(*now + std::chrono::minutes(gifts->baseData.treasureChest.MinutesToGet));
    gifts->SaveDataOnServer();
}

// The order matters: the new stamp is stored first, then the cached count is read back from it,
// and only then is a stopped countdown restarted.
void TreasureChestController::ResetTime() {
    StoreNextOpening();
    getTimeRemaining();
    // The tick already scheduled goes on counting; only a stopped countdown needs a new one.
    if (!ticking) TimeInterval();
}

void TreasureChestController::ShowTreasureChestDialog() {
    // The name has to match OpenTreasureChestDialog::kTemplate, under which the dialog is
    // registered.
    DialogController::Show("OpenTreasureChestDialog", {}, nullptr, true, 1, false);
}

// Returns null and grants nothing when the chest is not due, judged by the stored time and not by
// the ticking count. Otherwise it advances the daily quest and the achievement, stamps the next
// opening, draws the rewards and returns the function that shows them.
std::function<void(std::function<void()>)> TreasureChestController::OpenNow() {
    if (GetTimeRemaining() > 0) return nullptr;
    liveops::DailyQuestDataController::Instance()->IncreaseProgressDailyQuest("DailyQuest_OpenTreasurechest", 1);
    liveops::AchievementDataController::Instance()->IncreaseProgressAchievement("Achievement_OpenTreasureChest", 1);
    // The next opening's time and the chest's payout go as one request.
    PlayFabManager::OneWrite together;
    // The restorer is taken before the stamp changes, so a refused request brings back the earlier
    // opening time.
    together.IfRefused(GiftCenterDataController::Instance()->Restorer());
    // With a controller in the scene its countdown must restart too; without one, storing the
    // stamp is enough.
    if (auto* c = Current()) c->ResetTime();
    else StoreNextOpening();
    auto* rewards = rewards::RewardDataController::Instance();
    auto drawn = rewards->GetRandomRewards(GiftCenterDataController::Instance()->baseData.treasureChest, 0);
    return rewards->GotRewardsShownLater(std::move(drawn));
}

// Puts the parts back to the closed look, both when a screen starts and after an opening. It
// leaves openButton alone, so Open has to show that again itself.
void TreasureChestController::ResetChest(Chest& chest) {
    if (auto* a = chest.treasureChestAnimation.Get()) a->Stop();
    if (auto* e = chest.openedEffect.Get()) e->SetActive(false);
    if (auto* i = chest.treasureChestIcon.Get()) i->SetSprite("TreasureChest_Icon");
    if (auto* b = chest.blockTouch.Get()) b->SetActive(false);
    chest.isOpening = false;
}

// Runs one opening: video, grant, animation, then the rewards. The chest must belong to the
// opener, because the callbacks keep a plain pointer to it and rely on the opener's Ref to tell
// whether it still exists. Of the two callbacks, onPaid runs after a successful grant and
// onNotPaid after a video that did not pay.
void TreasureChestController::Open(engine::Component& opener, Chest& chest, std::function<void()> onPaid,
                                   std::function<void()> onNotPaid) {
    if (chest.isOpening || SecondsLeft() > 0) return;
    // Set before the video is requested, so a second press during loading or playback returns at
    // the check above.
    chest.isOpening = true;
    engine::Ref<engine::Component> self(&opener);
    Chest* parts = &chest;
    shop::AdsController::Instance()->ShowRewardedVideo(
        [self, parts, onPaid] {
            // Granted now, whatever happens to the screen: only the showing waits for the chest.
            auto showLater = OpenNow();
            // With the screen gone there is no chest to animate, so the granted rewards are shown
            // at once and parts is not touched.
            if (!self) {
                if (showLater) showLater(nullptr);
                return;
            }
            // The chest was no longer due when the video ended. Clearing the flag lets the player
            // try again later, and neither callback runs.
            if (!showLater) {
                parts->isOpening = false;
                return;
            }
            if (onPaid) onPaid();
            if (auto* b = parts->blockTouch.Get()) b->SetActive(true);
            if (auto* b = parts->openButton.Get()) b->SetActive(false);
            if (auto* a = parts->treasureChestAnimation.Get()) a->Play();
            AudioController::Instance()->PlaySound("snd_openGift", 1.8f);
            // Both delays count from this moment and are not chained. If kOpenDelay were 2 and
            // kOpenedTime 1, the chest would change to its opened look at 2 and the rewards would
            // appear at 3.
            self->Delay(
                kOpenDelay,
                [parts] {
                    if (auto* i = parts->treasureChestIcon.Get()) i->SetSprite("TreasureChest_Opened_Icon");
                    if (auto* a = parts->treasureChestAnimation.Get()) a->Stop();
                    if (auto* e = parts->openedEffect.Get()) e->SetActive(true);
                },
                true);
            self->Delay(
                kOpenDelay + kOpenedTime,
                [parts, showLater] {
                    // The reset lowers the touch blocker and clears isOpening before the rewards
                    // are shown; the open button, hidden since the start of the animation, comes
                    // back last.
                    ResetChest(*parts);
                    showLater(nullptr);
                    if (auto* b = parts->openButton.Get()) b->SetActive(true);
                },
                true);
        },
        [self, parts, onNotPaid](const std::string&) {
            // The flag lives in the opener's chest, so the opener is checked first. Clearing it
            // makes the button usable again.
            if (!self) return;
            parts->isOpening = false;
            if (onNotPaid) onNotPaid();
        });
}

// Creates the parts under parent, while the open button calls "Open" on target, so a component
// there must register that operation. The owner's SetTimeRemaining writes the button's caption
// through textOpenButton.
void TreasureChestController::BuildChest(engine::GameObject& parent, engine::GameObject& target, Chest& chest) {
    engine::Image* icon = shop::AddImage(parent, "TreasureChestIcon", {220, 220}, {0, 40});
    icon->SetSprite("TreasureChest_Icon");
    icon->raycastTarget = false;
    chest.treasureChestIcon = icon;
    auto* shake = icon->GetGameObject().AddComponent<engine::Animation>();
    // The shake loops until it is stopped, so it must not start by itself: Open plays it, and the
    // end of the delay or ResetChest stops it.
    shake->playAutomatically = false;
    engine::AnimationClipDef clip;
    clip.name = "Open";
    clip.length = 0.4f;
    clip.loop = true;
    shake->AddClip(clip);
    shake->clip = "Open";
    chest.treasureChestAnimation = shake;
    engine::Image* effect = shop::AddImage(parent, "OpenedEffect", {300, 300}, {0, 40});
    effect->SetColor(engine::Color(1, 0.9f, 0.4f, 0.35f));
    effect->raycastTarget = false;
    effect->GetGameObject().SetActive(false);
    chest.openedEffect = &effect->GetGameObject();
    engine::GameObject* open = shop::AddButton(parent, target, "OpenButton", "", "Open", {240, 70}, {0, -140});
    open->GetComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.6f, 0.1f, 1));
    chest.openButton = open;
    chest.textOpenButton = shop::TextOf(open);
    // Over everything while the chest opens, so nothing else is pressed meanwhile.
    engine::GameObject* block = shop::UiObject(parent, "BlockTouch", {1280, 720});
    engine::RectOf(*block).Stretch();
    // Invisible through its zero alpha, yet it keeps its default raycastTarget, unlike the icon
    // and the effect, so it can catch presses.
    block->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
    block->SetActive(false);
    chest.blockTouch = block;
}

// The countdown and the "Open" label share one position and both start hidden; Tick shows one and
// hides the other, the first time a second after Awake.
void TreasureChestController::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).Stretch();
        auto* controller = root.AddComponent<TreasureChestController>();
        engine::Text* time = shop::AddText(root, "TimeRemaining", 18, {200, 24}, {0, -18});
        time->raycastTarget = false;
        time->GetGameObject().SetActive(false);
        controller->txtTimeRemaining = time;
        engine::Text* open = shop::AddTermText(root, "Open", 18, {200, 24}, {0, -18}, "Open");
        open->raycastTarget = false;
        open->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
        open->GetGameObject().SetActive(false);
        controller->txtOpen = open;
    });
}

}  // namespace game::menu
