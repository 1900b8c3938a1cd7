#pragma once
// The lucky wheel's panel: the wheel, the spins the player holds, the free spin's countdown and
// the rewarded video that earns extra spins. The menu scene holds one ("MiniGamePanel", opened by
// its `Show`); the dialog "WheelDialog" shows the same panel through the dialog framework.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/liveops/LuckyWheelController.h"

namespace engine {
class Animator;
}

namespace game::liveops {

class MiniGamePanel : public engine::Component {
    VEX_COMPONENT(MiniGamePanel, engine::Component)
public:
    using Action = std::function<void()>;
    static void RegisterOps(engine::OpRegistrar<MiniGamePanel>& ops);

    static constexpr const char* kTemplate = "MiniGamePanel";
    static constexpr const char* kDialog = "WheelDialog";
    static constexpr const char* kVideoFailedTitle = "Load Video Failed!";

    struct AssignObjects {
        engine::Ref<engine::GameObject> timerObject;
        engine::Ref<engine::Text> ticketHave;
        engine::Ref<engine::Text> timeRemaining;
        engine::Ref<engine::Text> videoTimeRemaining;
        engine::Ref<engine::Text> videoCounter;
        engine::Ref<LuckyWheelController> luckyWheel;
    };

    struct Statics {
        // A rewarded video for an extra spin: `watched` when it paid out, `notWatched` when it
        // failed or was closed early. Filled by the shop's ads; unset, no video can be shown.
        std::function<void(Action watched, Action notWatched)> showRewardedVideo;
    };
    static Statics& S() { return StaticsOf<MiniGamePanel>(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Show();
    void Close();
    void SetInfo();
    void EnableDisableVideoTimer(bool enable);
    void VideoRewardedBtn();

    AssignObjects assignObjects;
    engine::Ref<engine::Animator> animator;

    // "MiniGamePanel" (a panel for a menu scene, hidden until `Show`) and "WheelDialog".
    static void RegisterTemplates(engine::Resources& resources);
    // The panel's widgets under `content`; its buttons call `owner`'s operations, its close
    // button `closeTarget`'s "Close".
    static MiniGamePanel* Build(engine::GameObject& content, engine::GameObject& owner,
                                engine::GameObject& closeTarget);
};

}  // namespace game::liveops
