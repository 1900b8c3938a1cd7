#pragma once
// The zombie level's start signal: shows itself, counts 3, 2, 1, "GO!!!", hides and calls back.
// A zombie screen builds it under its canvas and the wave director starts the level from the
// callback.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animation;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class ReadyAlert : public engine::Component {
    VEX_COMPONENT(ReadyAlert, engine::Component)

public:
    static constexpr float kCountDelay = 0.7f;
    static constexpr float kGoShown = 1;
    static constexpr float kHideToCallback = 0.5f;
    static constexpr float kClipSeconds = 0.4f;
    static constexpr const char* kShowClip = "ReadyAlertShow";
    static constexpr const char* kHideClip = "ReadyAlertHide";
    static void RegisterOps(engine::OpRegistrar<ReadyAlert>& ops);
    // The alert "ReadyAlert" under `canvas`, hidden.
    static ReadyAlert* Build(engine::GameObject& canvas);
    static ReadyAlert* Instance();

    engine::Ref<engine::Text> timeRemaining;
    engine::Ref<engine::GameObject> root;  // what shows and hides
    engine::Ref<engine::Animation> animation;  // its show and hide clips
    int currentTime = 3;

    void Show(std::function<void()> onComplete);
    void SetRemainingTime();
    bool IsShown() const;

private:
    std::function<void()> onShowComplete;
};

}  // namespace game
