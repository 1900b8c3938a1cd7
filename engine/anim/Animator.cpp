/*
 * Plays states and clips on game objects, either through an animator with layers, parameters and
 * transitions or through a simpler one-clip-at-a-time component. Both hand time to the same
 * playback step, which advances the clock, fires the events crossed and then applies effects as
 * functions of normalised time. Each frame the animator goes layer by layer: transitions first,
 * then the fade timer, then the step. Playback holds raw pointers into the declared states, so
 * those must stay in place while in use. Effects share a per-component context of rest placements,
 * and calls are logged to a recorder held by the world.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"
#include "engine/GameObject.h"

namespace engine {

// ---- effects ----

const EffectContext::Rest& EffectContext::RestOf(GameObject& target) {
    auto it = rest.find(target.InstanceId());
    // The placement is stored once, before the first move or scale writes to the target. Reading
    // it afresh each step would take the already moved position as rest, and the offsets would
    // pile up. Position and scale are stored together, so whichever effect comes first fixes both.
    if (it == rest.end()) {
        Transform& t = target.GetTransform();
        it = rest.emplace(target.InstanceId(), Rest{t.LocalPosition(), t.LocalScale()}).first;
    }
    return it->second;
}

namespace anim {

// Runs on each step rather than just on entry, so a target that something else deactivates is
// activated again while the state plays.
StateEffect Show(std::string target) {
    return {std::move(target), [](GameObject& g, float, EffectContext&) { g.SetActive(true); }};
}

StateEffect Hide(std::string target, float at) {
    return {std::move(target), [at](GameObject& g, float t, EffectContext&) {
                // With `at` left at 1 on a non-looping state this waits for the end, where the
                // step clamps t to exactly 1.
                if (t >= at) g.SetActive(false);
            }};
}

StateEffect Move(std::string target, Vec3 from, Vec3 to) {
    return {std::move(target), [from, to](GameObject& g, float t, EffectContext& ctx) {
                const auto& rest = ctx.RestOf(g);
                // Writes an absolute position from rest, so repeated steps don't accumulate. With
                // rest y 20, from 800 and to 0, t = 0.5 gives 20 + 400 = 420.
                g.GetTransform().SetLocalPosition(rest.localPosition + math::Lerp(from, to, t));
            }};
}

StateEffect Scale(std::string target, Vec3 from, Vec3 to) {
    return {std::move(target), [from, to](GameObject& g, float t, EffectContext& ctx) {
                const auto& rest = ctx.RestOf(g);
                g.GetTransform().SetLocalScale(rest.localScale * math::Lerp(from, to, t));
            }};
}

StateEffect Fade(std::string target, float from, float to) {
    return {std::move(target), [from, to](GameObject& g, float t, EffectContext&) {
                // Unlike move and scale, the alpha is absolute and ignores what the target had
                // before.
                float a = math::Lerp(from, to, t);
                // A canvas group wins over a graphic when the target has both. A group is added
                // only when neither exists.
                if (CanvasGroup* cg = g.GetComponent<CanvasGroup>()) cg->alpha = a;
                else if (Graphic* gr = g.GetComponent<Graphic>()) gr->SetAlpha(a);
                else g.AddComponent<CanvasGroup>()->alpha = a;
            }};
}

}  // namespace anim

// ---- declarations ----

AnimatorState& AnimatorLayer::AddState(std::string stateName, float length, bool loop) {
    AnimatorState s;
    s.name = std::move(stateName);
    s.length = length;
    s.loop = loop;
    // The returned reference points into a vector, so another AddState on this layer may
    // invalidate it. Finish setting up one state before adding the next.
    states.push_back(std::move(s));
    return states.back();
}

AnimatorTransition& AnimatorLayer::AddTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    transitions.push_back(std::move(t));
    return transitions.back();
}

// Names aren't checked for uniqueness when states are added; the first match wins and later
// duplicates can't be reached by name.
const AnimatorState* AnimatorLayer::Find(const std::string& n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

AnimatorLayer& AnimatorController::AddLayer(std::string name) {
    // Adding a layer can move the earlier ones, which invalidates references returned by previous
    // calls.
    layers.push_back({});
    layers.back().name = std::move(name);
    return layers.back();
}

void AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    parameters.push_back({std::move(name), type, defaultValue});
}

std::vector<std::string> AnimationRecorder::Summary(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& r : records)
        if (r.object == path) out.push_back(r.kind + " " + r.name);
    return out;
}

// ---- playback ----

float ClipPlayback::NormalizedTime() const {
    // No state or no length counts as finished, which also avoids dividing by zero. Otherwise the
    // result isn't wrapped: a 0.4 s loop at 1.0 s gives 2.5, which lets exit times lie beyond the
    // first pass.
    if (!state || state->length <= 0) return 1;
    return float(time / double(state->length));
}

void ClipPlayback::Enter(const AnimatorState* s, double startTime) {
    state = s;
    time = startTime;
    // Clearing this makes the next step treat the start time as inside its event range.
    evaluated = false;
    justEntered = true;
}

void ClipPlayback::Step(double dt, GameObject& owner, EffectContext& ctx, const std::function<void(const AnimationEvent&)>& fire) {
    if (!state) return;
    double before = time;
    bool first = !evaluated;
    // The first step after entering stays at the start time, so effects show the starting pose for
    // one frame and events placed exactly there can fire.
    if (!justEntered) time += dt;
    justEntered = false;
    evaluated = true;
    double len = state->length;
    // Events crossed in (before, time], and those at the start time on the first evaluation.
    if (!state->events.empty() && len > 0 && time >= before) {
        // k numbers the passes of a loop. With length 1, a step from 0.9 to 2.1 covers passes 0 to
        // 2, and an event at 0.5 is tested at 0.5, 1.5 and 2.5, firing only for 1.5.
        long k0 = state->loop ? long(std::floor(before / len)) : 0;
        long k1 = state->loop ? long(std::floor(time / len)) : 0;
        // Bounds the work after a huge jump or with a tiny length: only the latest 1001 passes are
        // searched.
        if (k1 - k0 > 1000) k0 = k1 - 1000;
        for (long k = k0; k <= k1; ++k)
            for (const auto& e : state->events) {
                double at = double(e.time) + double(k) * len;
                // An event placed past the end of a non-looping state fires at the end instead:
                // with length 0.4, one at 0.5 counts as 0.4.
                if (!state->loop && e.time > len) at = len;
                // The range excludes its start except on the first evaluation, so an event lying
                // exactly on a frame boundary isn't fired by both neighbouring steps.
                bool hit = first ? (at >= before && at <= time) : (at > before && at <= time);
                if (hit) fire(e);
            }
    }
    if (!state->effects.empty()) {
        float n = NormalizedTime();
        // Loops keep just the fraction, so 2.25 becomes 0.25. Other states hold at 1 once past the
        // end, which keeps their final pose applied.
        float t = state->loop ? n - std::floor(n) : std::clamp(n, 0.0f, 1.0f);
        for (const auto& fx : state->effects) {
            GameObject* target = &owner;
            if (!fx.target.empty()) {
                Transform* tr = owner.GetTransform().Find(fx.target);
                // A path that finds nothing skips this effect alone; the others still run.
                target = tr ? &tr->GetGameObject() : nullptr;
            }
            if (target && fx.apply) fx.apply(*target, t, ctx);
        }
    }
}

// ---- Animator ----

void Animator::Record(const std::string& kind, const std::string& name, int layer, float value) {
    GetWorld().Service<AnimationRecorder>().Add({GetWorld().GetTime().frameCount, PathOf(GetGameObject()), "Animator", kind, name, layer, value});
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    // Values set under the previous controller are dropped, and the new one's defaults take their
    // place.
    params.clear();
    if (controller)
        for (auto& p : controller->parameters) params[p.name] = p.defaultValue;
    // The layers still point at states of the old controller, which may be gone by now, so they
    // must be rebuilt before anything reads them.
    Reset();
}

void Animator::Reset() {
    // Rest placements stay: a dialog closed off-screen must slide back to where it began.
    layers.clear();
    // Parameters aren't touched here, so a trigger still pending survives a restart.
    if (!controller) return;
    for (auto& l : controller->layers) {
        LayerState ls;
        // An unnamed default means the first state. A named one that doesn't exist leaves the
        // layer without a state.
        const AnimatorState* def = l.defaultState.empty() ? (l.states.empty() ? nullptr : &l.states.front()) : l.Find(l.defaultState);
        if (def) ls.play.Enter(def, 0);
        // Pushed even without a state, so that indices here match the controller's layers; Enter
        // and CheckTransitions rely on that.
        layers.push_back(ls);
    }
}

void Animator::SetSpeed(float s) {
    speed = s;
    Record("Speed", "", 0, s);
}

// A negative layer asks for a search and is overwritten with the first layer that has the state.
// On failure s is null and layer is unchanged.
bool Animator::Resolve(const std::string& state, int& layer, const AnimatorState*& s) const {
    s = nullptr;
    if (!controller) return false;
    if (layer >= 0) {
        if (layer >= int(controller->layers.size())) return false;
        s = controller->layers[size_t(layer)].Find(state);
        return s != nullptr;
    }
    for (size_t i = 0; i < controller->layers.size(); ++i)
        if ((s = controller->layers[i].Find(state))) {
            layer = int(i);
            return true;
        }
    return false;
}

bool Animator::HasState(int layer, const std::string& state) const {
    const AnimatorState* s;
    return Resolve(state, layer, s);
}

void Animator::Enter(int layer, const AnimatorState* s, float normalizedTime, float fade) {
    LayerState& ls = layers[size_t(layer)];
    bool same = ls.play.state == s;
    // NaN means "don't disturb": asking for the state already playing leaves its time and any
    // running fade alone. An explicit time restarts it.
    if (same && std::isnan(normalizedTime)) return;
    double start = std::isnan(normalizedTime) ? 0.0 : double(normalizedTime) * double(s->length);
    // Re-entering the same state never fades, since there is nothing to fade from.
    ls.previous = fade > 0 && !same ? ls.play.state : nullptr;
    // Fade length is a fraction of the target state: 0.25 into a 2 s state takes 0.5 s.
    ls.fadeTotal = ls.fadeLeft = ls.previous ? double(fade) * double(s->length) : 0;
    ls.play.Enter(s, start);
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    int l = layer;
    const AnimatorState* s;
    // Recorded before the lookup, so failed calls appear too. The layer logged is the requested
    // one, with 0 for a search, not the one found.
    Record("Play", state, layer < 0 ? 0 : layer, std::isnan(normalizedTime) ? 0.0f : normalizedTime);
    if (!Resolve(state, l, s)) {
        GetWorld().GetLog().Warning("Animator.Play: no state \"" + state + "\" on " + PathOf(GetGameObject()));
        return;
    }
    Enter(l, s, normalizedTime, 0);
}

void Animator::CrossFade(const std::string& state, float duration, int layer, float normalizedTime) {
    int l = layer;
    const AnimatorState* s;
    Record("CrossFade", state, layer < 0 ? 0 : layer, duration);
    if (!Resolve(state, l, s)) {
        GetWorld().GetLog().Warning("Animator.CrossFade: no state \"" + state + "\" on " + PathOf(GetGameObject()));
        return;
    }
    Enter(l, s, normalizedTime, duration);
}

float* Animator::Param(const std::string& name, AnimatorParameterType type, const char* op) {
    if (controller)
        for (auto& p : controller->parameters)
            if (p.name == name) {
                // Leaves the loop for the warning below, so a name declared with another type is
                // reported like a missing one.
                if (p.type != type) break;
                return &params[name];
            }
    GetWorld().GetLog().Warning(std::string("Animator.") + op + ": no parameter \"" + name + "\" of that kind on " + PathOf(GetGameObject()));
    return nullptr;
}

void Animator::SetTrigger(const std::string& n) {
    Record("SetTrigger", n, 0, 1);
    // The trigger stays set until a transition uses it or ResetTrigger clears it.
    if (float* p = Param(n, AnimatorParameterType::Trigger, "SetTrigger")) *p = 1;
}
void Animator::ResetTrigger(const std::string& n) {
    Record("ResetTrigger", n, 0, 0);
    if (float* p = Param(n, AnimatorParameterType::Trigger, "ResetTrigger")) *p = 0;
}
void Animator::SetBool(const std::string& n, bool v) {
    Record("SetBool", n, 0, v ? 1.0f : 0.0f);
    if (float* p = Param(n, AnimatorParameterType::Bool, "SetBool")) *p = v ? 1.0f : 0.0f;
}
void Animator::SetInteger(const std::string& n, int v) {
    Record("SetInteger", n, 0, float(v));
    // All kinds share one float map, so whole numbers are held exactly up to 16777216.
    if (float* p = Param(n, AnimatorParameterType::Int, "SetInteger")) *p = float(v);
}
void Animator::SetFloat(const std::string& n, float v) {
    Record("SetFloat", n, 0, v);
    if (float* p = Param(n, AnimatorParameterType::Float, "SetFloat")) *p = v;
}
bool Animator::GetBool(const std::string& n) const {
    // Getters check neither type nor declaration: an unknown name reads as false or 0 without a
    // warning, and a pending trigger reads as true.
    auto it = params.find(n);
    return it != params.end() && it->second != 0;
}
int Animator::GetInteger(const std::string& n) const {
    auto it = params.find(n);
    return it == params.end() ? 0 : int(it->second);
}
float Animator::GetFloat(const std::string& n) const {
    auto it = params.find(n);
    return it == params.end() ? 0.0f : it->second;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= int(layers.size())) return info;
    const ClipPlayback& p = layers[size_t(layer)].play;
    if (!p.state) return info;
    info.name = p.state->name;
    info.normalizedTime = p.NormalizedTime();
    info.length = p.state->length;
    info.loop = p.state->loop;
    info.speed = p.state->speed;
    return info;
}

std::vector<ClipInfo> Animator::GetCurrentClipInfo(int layer) const {
    if (layer < 0 || layer >= int(layers.size()) || !layers[size_t(layer)].play.state) return {};
    const AnimatorState* s = layers[size_t(layer)].play.state;
    return {{s->ClipName(), s->length, s->loop}};
}

bool Animator::IsInTransition(int layer) const {
    // A transition with zero duration leaves no fade time, so it is never reported here.
    return layer >= 0 && layer < int(layers.size()) && layers[size_t(layer)].fadeLeft > 0;
}

std::vector<ClipInfo> Animator::Clips() const {
    std::vector<ClipInfo> out;
    if (!controller) return out;
    for (auto& l : controller->layers)
        for (auto& s : l.states) {
            // States can share a clip; the length and loop flag kept are those of the first state
            // declared with it.
            bool dup = std::any_of(out.begin(), out.end(), [&](const ClipInfo& c) { return c.name == s.ClipName(); });
            if (!dup) out.push_back({s.ClipName(), s.length, s.loop});
        }
    return out;
}

void Animator::OnEnable() {
    Record("Enable", "", 0, 1);
    if (!keepStateOnDisable) Reset();
}

void Animator::OnDisable() { Record("Disable", "", 0, 0); }

void Animator::CheckTransitions(int layer) {
    const AnimatorLayer& decl = controller->layers[size_t(layer)];
    LayerState& ls = layers[size_t(layer)];
    // Declaration order is priority: the first transition that passes is taken and the rest wait
    // for a later update.
    for (const auto& t : decl.transitions) {
        const AnimatorState* cur = ls.play.state;
        if (!t.from.empty() && (!cur || cur->name != t.from)) continue;
        // Without this, an any-state transition would restart its own target every frame while its
        // conditions hold.
        if (t.from.empty() && cur && cur->name == t.to) continue;
        // Normalised time is unwrapped, so on a loop an exit time of 2.5 means halfway through the
        // third pass.
        if (t.hasExitTime && ls.play.NormalizedTime() < t.exitTime) continue;
        bool ok = true;
        for (const auto& c : t.conditions) {
            auto it = params.find(c.parameter);
            // A parameter missing from the map counts as 0, so IfNot passes on it.
            float v = it == params.end() ? 0.0f : it->second;
            switch (c.mode) {
                case AnimatorCondition::Mode::If: ok = v != 0; break;
                case AnimatorCondition::Mode::IfNot: ok = v == 0; break;
                case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
                case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
                case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
                case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
            }
            if (!ok) break;
        }
        // A transition with neither conditions nor an exit time never fires, rather than firing at
        // once.
        if (!ok || (t.conditions.empty() && !t.hasExitTime)) continue;
        const AnimatorState* to = decl.Find(t.to);
        // Checked before triggers are cleared, so a missing target doesn't use them up.
        if (!to) continue;
        // Triggers are used up by the transition they fire.
        for (const auto& c : t.conditions)
            for (auto& p : controller->parameters)
                if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) params[p.name] = 0;
        Record("Transition", t.to, layer, t.duration);
        // The explicit 0, not NaN, lets a transition from a state to itself restart it.
        Enter(layer, to, 0, t.duration);
        return;
    }
}

void Animator::Update() {
    if (!controller) return;
    const Time& time = GetWorld().GetTime();
    double dt = double(updateMode == UpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime) * double(speed);
    // Event handlers can destroy this animator, so the loop and the callback test this reference
    // before going on.
    Ref<Animator> self(this);
    for (size_t i = 0; i < layers.size() && self; ++i) {
        CheckTransitions(int(i));
        LayerState& ls = layers[i];
        if (ls.fadeLeft > 0) {
            // Fades run on the animator's speed alone, while the state's own speed scales only its
            // playback below.
            ls.fadeLeft -= dt;
            if (ls.fadeLeft <= 0) {
                ls.fadeLeft = 0;
                ls.previous = nullptr;
            }
        }
        const AnimatorState* s = ls.play.state;
        double stateDt = dt * double(s ? s->speed : 1.0f);
        Ref<GameObject> owner(&GetGameObject());
        ls.play.Step(stateDt, GetGameObject(), context, [&](const AnimationEvent& e) {
            if (!self || !owner) return;
            Record("Event", e.operation, int(i), float(e.time));
            owner->SendMessage(e.operation, e.argument);
        });
    }
}

// ---- Animation ----

void Animation::Record(const std::string& kind, const std::string& name) {
    GetWorld().Service<AnimationRecorder>().Add({GetWorld().GetTime().frameCount, PathOf(GetGameObject()), "Animation", kind, name, 0, 0});
}

void Animation::AddClip(AnimationClipDef c) {
    // Replaced in place, and a deque doesn't move its elements on push_back, so the playback's
    // pointer to a clip stays valid.
    for (auto& existing : clips)
        if (existing.name == c.name) {
            existing = std::move(c);
            return;
        }
    clips.push_back(std::move(c));
    // Reads the name from the stored clip because c has been moved from.
    if (clip.empty()) clip = clips.back().name;
}

const AnimationClipDef* Animation::GetClip(const std::string& name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::Play() { return Play(clip); }

const std::string& Animation::LastClip() const {
    // Returning a reference needs a string that outlives the call, even when nothing has played.
    static const std::string none;
    return current.state ? current.state->ClipName() : none;
}

bool Animation::Play(const std::string& name) {
    Record("Play", name);
    // An unknown name leaves whatever is playing untouched; a known one always restarts from 0,
    // even if it is the current clip.
    const AnimationClipDef* c = GetClip(name);
    if (!c) {
        GetWorld().GetLog().Warning("Animation.Play: no clip \"" + name + "\" on " + PathOf(GetGameObject()));
        return false;
    }
    current.Enter(c, 0);
    playing = true;
    return true;
}

void Animation::Stop() {
    if (playing) Record("Stop", current.state ? current.state->name : "");
    // The current clip and its time are kept, so LastClip and LastClipTime still answer after
    // stopping.
    playing = false;
}

void Animation::Start() {
    // A clip already started by code before this point isn't restarted.
    if (playAutomatically && !clip.empty() && !playing) Play();
}

void Animation::OnDisable() { playing = false; }

void Animation::Update() {
    if (!playing || !current.state) return;
    double dt = double(GetWorld().GetTime().deltaTime) * double(current.state->speed);
    Ref<Animation> self(this);
    current.Step(dt, GetGameObject(), context, [&](const AnimationEvent& e) {
        if (!self) return;
        GetGameObject().SendMessage(e.operation, e.argument);
    });
    // Tested after the step, so effects have already been applied at the end of the clip. Handlers
    // may have destroyed the component or stopped it, hence the first two checks. A non-looping
    // clip of length 0 ends after one step.
    if (self && playing && !current.state->loop && current.time >= double(current.state->length)) playing = false;
}

}  // namespace engine
