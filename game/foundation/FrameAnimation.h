#pragma once
// Flip-book of sprites on a sprite renderer: a resource folder or a given list, the whole list
// or a range, looping or once, frame delays in game or real time.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "engine/ui/Graphic.h"

namespace game {

class FrameAnimation : public engine::Component {
    VEX_COMPONENT(FrameAnimation, engine::Component)

public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::string pathToListSprites;  // a resource folder of sprites
    int startIndex = -1;            // -1: the whole list
    int endIndex = -1;              // -1 in a range: up to the list's end
    float delay = 0.05f;            // seconds per frame
    bool isLoop = true;
    bool playOnAwake = false;
    std::function<void()> onComplete;
    engine::Ref<engine::GameObject> destroyObjectWhenComplete;
    std::vector<const engine::Sprite*> listSprites;
    engine::Ref<engine::SpriteRenderer> imageComponent;  // the renderer being animated
    int index = 0;                                       // the next frame
    bool ignoreTimeScale = false;
    bool isPaused = false;

    // Add the component when missing (a new one does not play on awake), store the values, Play.
    static FrameAnimation* PlayAnimation(engine::GameObject* objectRunAnimation, const std::string& pathToListSprites,
                                         int startIndex = -1, int endIndex = -1, float delay = 0.05f,
                                         bool isLoop = true, std::function<void()> onComplete = nullptr);
    static FrameAnimation* PlayAnimation(engine::GameObject* objectRunAnimation,
                                         std::vector<const engine::Sprite*> listSprites, int startIndex = -1,
                                         int endIndex = -1, float delay = 0.05f, bool isLoop = true,
                                         std::function<void()> onComplete = nullptr);

    void Play();
    void Stop();
    // While paused the steps keep coming but show nothing new.
    void Pause(bool isPause) { isPaused = isPause; }
    bool IsPlaying() const { return pending != 0; }

    // Sprites ordered as the flip-book plays them: by number when the first name is all
    // digits, else by name.
    static void SortSprites(std::vector<const engine::Sprite*>& sprites);

    void OnEnable() override;

private:
    void Step();
    void Schedule();
    void Show(int i);
    void Finish();
    engine::TaskId pending = 0;
};

}  // namespace game
