/*
 * Builds clips out of small effects, each a function of the clip's normalised time t. Fades write
 * the alpha of a canvas group that is created on first need, and Within squeezes an effect into a
 * part of the clip. The builders return plain definitions; nothing touches an object until
 * AddAnimation attaches a clip or an effect is applied.
 */
#include "game/battle/HudClips.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace game {

using engine::Vec3;
namespace anim = engine::anim;

namespace {

// The fades act on the whole object, children included.
engine::CanvasGroup& Group(engine::GameObject& g) {
    auto* cg = g.GetComponent<engine::CanvasGroup>();
    return cg ? *cg : *g.AddComponent<engine::CanvasGroup>();
}

engine::StateEffect GroupFade(std::string target, float from, float to) {
    return {std::move(target), [from, to](engine::GameObject& g, float t, engine::EffectContext&) {
                // Linear: a fade from 1 to 0 gives 0.75 at t = 0.25.
                Group(g).alpha = from + (to - from) * t;
            }};
}

}  // namespace

engine::StateEffect HudClips::Within(engine::StateEffect inner, float from, float to) {
    // Taken out before inner.apply is replaced, and captured by value, so the new function does
    // not call itself and outlives this call.
    auto apply = std::move(inner.apply);
    inner.apply = [apply, from, to](engine::GameObject& g, float t, engine::EffectContext& ctx) {
        const float span = to - from;
        // For the part [0, 0.125], t = 0.0625 gives 0.5. An empty part jumps from 0 to 1 at `to`
        // instead of dividing by zero.
        const float local = span > 0 ? std::clamp((t - from) / span, 0.0f, 1.0f) : (t >= to ? 1.0f : 0.0f);
        apply(g, local, ctx);
    };
    return inner;
}

engine::AnimationClipDef HudClips::Banner(std::string name, float length, float inTime, float outTime) {
    engine::AnimationClipDef clip;
    clip.name = std::move(name);
    clip.length = length;
    // With length 2 and the default times, in is 0.125 and out is 1 - 0.2 = 0.8. In a clip too
    // short for both fades, out is held at in, so the fade-out starts no earlier than the fade-in
    // ends: length 0.5 gives 0.5 for both.
    const float in = length > 0 ? std::clamp(inTime / length, 0.0f, 1.0f) : 0;
    const float out = length > 0 ? std::clamp(1 - outTime / length, in, 1.0f) : 1;
    clip.effects = {Within(anim::Scale("", Vec3(1.4f, 1.4f, 1), Vec3(1, 1, 1)), 0, in),
                    {"", [in, out](engine::GameObject& g, float t, engine::EffectContext&) {
                         float a = 1;
                         // With in at 0 this branch is not taken for t from 0 up, so there is no
                         // division by zero. With out at 0.8, t = 0.9 gives an alpha of 0.5.
                         if (t < in) a = t / in;
                         else if (t > out) a = out < 1 ? (1 - t) / (1 - out) : 0;
                         Group(g).alpha = std::clamp(a, 0.0f, 1.0f);
                     }}};
    return clip;
}

engine::AnimationClipDef HudClips::ScaleShow(std::string name, const std::string& target, float length) {
    engine::AnimationClipDef clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.effects = {anim::Show(target), anim::Scale(target, Vec3(0.6f, 0.6f, 1), Vec3(1, 1, 1)), GroupFade(target, 0, 1)};
    return clip;
}

engine::AnimationClipDef HudClips::ScaleHide(std::string name, const std::string& target, float length) {
    engine::AnimationClipDef clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.effects = {anim::Scale(target, Vec3(1, 1, 1), Vec3(0.6f, 0.6f, 1)), GroupFade(target, 1, 0), anim::Hide(target)};
    return clip;
}

engine::AnimationClipDef HudClips::Pulse(std::string name, float length) {
    engine::AnimationClipDef clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.effects = {anim::Scale("", Vec3(1.5f, 1.5f, 1), Vec3(1, 1, 1))};
    return clip;
}

engine::Animation& HudClips::AddAnimation(engine::GameObject& go, engine::AnimationClipDef clip) {
    // Gives `go` its canvas group up front; a descendant named as a fade's target gets one when
    // the fade first runs on it.
    Group(go);
    auto* a = go.AddComponent<engine::Animation>();
    a->playAutomatically = false;
    a->AddClip(std::move(clip));
    return *a;
}

}  // namespace game
