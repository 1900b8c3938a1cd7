#pragma once
// The short clips of the match screens' banners and alerts: scale and fade over a part of the
// clip's time, played by the engine's animation components.
#include <string>

#include "engine/anim/Animator.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class HudClips {
public:
    // `inner` runs over the part [from, to] of the clip's normalised time: before it as at 0,
    // after it as at 1.
    static engine::StateEffect Within(engine::StateEffect inner, float from, float to);
    // Pops in (scale 1.4 -> 1, fade in) over `inTime` seconds, holds, and fades out over the last
    // `outTime` seconds of `length`.
    static engine::AnimationClipDef Banner(std::string name, float length, float inTime = 0.25f, float outTime = 0.4f);
    // Shows the target (a descendant path, "" the object itself) and scales and fades it in.
    static engine::AnimationClipDef ScaleShow(std::string name, const std::string& target, float length);
    // Scales and fades the target out, then hides it.
    static engine::AnimationClipDef ScaleHide(std::string name, const std::string& target, float length);
    // A number's beat: scale 1.5 -> 1.
    static engine::AnimationClipDef Pulse(std::string name, float length = 0.3f);
    // A legacy animation on `go` with `clip` as its default, played only when asked. Every fade
    // here acts on a canvas group, so it takes the object's children with it.
    static engine::Animation& AddAnimation(engine::GameObject& go, engine::AnimationClipDef clip);
};

}  // namespace game
