#pragma once
// The free treasure chest of the main menu: the countdown to the next opening (stored in the
// gift center's record as a server time) and the menu's chest button, and the one opening both
// openers (OpenTreasureChestDialog, OpenTreasureChestPanel) run after a rewarded video.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/foundation/ButtonEffect.h"
#include "game/foundation/Singleton.h"

namespace game::menu {

class TreasureChestController : public Singleton<TreasureChestController> {
    VEX_COMPONENT(TreasureChestController, Singleton<TreasureChestController>)
public:
    static void RegisterOps(engine::OpRegistrar<TreasureChestController>& ops);

    // The countdown the menu puts on its chest button.
    static constexpr const char* kTemplate = "TreasureChestCountdown";
    static constexpr float kOpenDelay = 1.7f;   // real seconds the chest shakes before it opens
    static constexpr float kOpenedTime = 0.3f;  // and shows itself open

    // The parts of a chest on screen, shared by both openers.
    struct Chest {
        engine::Ref<engine::Animation> treasureChestAnimation;
        engine::Ref<engine::Image> treasureChestIcon;
        engine::Ref<engine::GameObject> openedEffect;
        engine::Ref<engine::GameObject> openButton;
        engine::Ref<engine::Text> textOpenButton;
        engine::Ref<engine::GameObject> blockTouch;
        // Between the open press and the end of the opening: a second press does nothing.
        bool isOpening = false;
    };

    engine::Ref<engine::GameObject> treasureChestButton;
    engine::Ref<ButtonEffect> mainMenuButton;
    engine::Ref<engine::Text> txtTimeRemaining, txtOpen;
    int timeRemaining = 0;

    // The chest of the active scene, never created: null when none is loaded.
    static TreasureChestController* Current();
    // Seconds from the last server time to the stored next opening; 0 when it is empty or past.
    static int GetTimeRemaining();
    int getTimeRemaining();
    // Seconds left as the openers see them: the menu's running countdown, else the stored time.
    static int SecondsLeft();

    void Awake() override;
    void TimeInterval();
    void Tick();
    void ResetTime();
    void ShowTreasureChestDialog();

    // The opening: a rewarded video, and on its reward the chest opens. `onPaid` runs first
    // when the video pays out (the panel's "Opening" label); `onNotPaid` when it does not.
    static void Open(engine::Component& opener, Chest& chest, std::function<void()> onPaid,
                     std::function<void()> onNotPaid);
    // Creation of an opener: the closed chest, no effect, no block.
    static void ResetChest(Chest& chest);

    // Builds a chest's parts under `parent`; the open button calls "Open" on `target`.
    static void BuildChest(engine::GameObject& parent, engine::GameObject& target, Chest& chest);
    static void RegisterTemplate(engine::Resources& resources);

private:
    // The reward of a chest that is still ready when the video pays out: reports, the next
    // opening stamped and saved, the draw granted now; returns what shows it, or null when the
    // chest was opened meanwhile.
    static std::function<void(std::function<void()>)> OpenNow();
    static void StoreNextOpening();

    bool ticking = false;  // a tick is due
};

}  // namespace game::menu
