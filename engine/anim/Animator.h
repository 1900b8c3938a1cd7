#pragma once
// Animator stand-in: controllers declared in code with the template, states per layer with a
// length, loop flag and speed, parameters and transitions, animation events that call
// operations by name at set times, and per-state effects (small functions of normalised time
// that move, scale, fade or show and hide children). Also the legacy animation component with
// named clips. Every call is recorded in the world's AnimationRecorder for tests.
//
//   auto ctl = std::make_shared<engine::AnimatorController>();
//   auto& base = ctl->AddLayer("Base Layer");
//   base.AddState("Idle", 1.0f, true);
//   auto& show = base.AddState("Show", 0.4f);
//   show.effects = {engine::anim::Show("Main"), engine::anim::Move("Main", {0, 800, 0}, {0, 0, 0})};
//   show.events.push_back({0.2f, "OnShown"});
//   go->AddComponent<engine::Animator>()->SetController(ctl);
#include <any>
#include <deque>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Animator;

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string operation;
    std::any argument;  // sent with the message when it has a value
};

// Remembers each target's placement when an effect first touches it, so effects are offsets
// from a rest placement.
class EffectContext {
public:
    struct Rest {
        Vec3 localPosition;
        Vec3 localScale;
    };
    const Rest& RestOf(GameObject& target);
    void Forget() { rest.clear(); }

private:
    std::map<int, Rest> rest;
};

struct StateEffect {
    std::string target;  // descendant path; empty: the animated object itself
    std::function<void(GameObject& target, float normalizedTime, EffectContext& context)> apply;
};

namespace anim {
// Activates the target when the state starts.
StateEffect Show(std::string target);
// Deactivates the target once the normalised time reaches `at`.
StateEffect Hide(std::string target, float at = 1.0f);
// Moves the target from rest + `from` to rest + `to` (local position).
StateEffect Move(std::string target, Vec3 from, Vec3 to);
// Scales the target from rest x `from` to rest x `to`.
StateEffect Scale(std::string target, Vec3 from, Vec3 to);
// Fades the target's canvas group (added when missing), or its graphic when it has one.
StateEffect Fade(std::string target, float from, float to);
}  // namespace anim

struct AnimatorState {
    std::string name;
    std::string clip;  // clip name; the state's name when empty
    float length = 1;  // seconds at speed 1
    bool loop = false;
    float speed = 1;
    std::vector<AnimationEvent> events;
    std::vector<StateEffect> effects;
    const std::string& ClipName() const { return clip.empty() ? name : clip; }
};
using AnimationClipDef = AnimatorState;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   // normalised
    float duration = 0;   // normalised to the target state's length
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;  // the first state when empty
    std::vector<AnimatorTransition> transitions;

    AnimatorState& AddState(std::string stateName, float length = 1, bool loop = false);
    AnimatorTransition& AddTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions = {});
    const AnimatorState* Find(const std::string& stateName) const;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
};

struct AnimatorController {
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorParameter> parameters;
    AnimatorLayer& AddLayer(std::string name);
    void AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
};

struct ClipInfo {
    std::string name;
    float length = 0;
    bool isLooping = false;
};

struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    float speed = 1;
    bool IsName(const std::string& n) const { return !name.empty() && name == n; }
};

struct AnimationRecord {
    int frame = 0;
    std::string object;     // path of the animated object
    std::string component;  // "Animator" or "Animation"
    std::string kind;       // "Play", "CrossFade", "Transition", "SetTrigger", "ResetTrigger", "SetBool",
                            // "SetInteger", "SetFloat", "Speed", "Enable", "Disable", "Event", "Stop"
    std::string name;       // state, clip, parameter or operation
    int layer = 0;
    float value = 0;  // parameter value, speed, cross-fade duration or normalised time
};

class AnimationRecorder {
public:
    const std::vector<AnimationRecord>& Records() const { return records; }
    void Clear() { records.clear(); }
    void Add(AnimationRecord r) {
        // A long match must not grow without end: past the cap the older half goes.
        if (limit && records.size() >= limit) records.erase(records.begin(), records.begin() + long(records.size() / 2));
        records.push_back(std::move(r));
    }
    // "kind name" of each record of one object path, in order.
    std::vector<std::string> Summary(const std::string& objectPath) const;
    // Caps the number of kept records (the oldest go first); 0 keeps all.
    void SetLimit(size_t maxRecords) { limit = maxRecords; }

private:
    std::vector<AnimationRecord> records;
    size_t limit = 20000;
};

// Plays one state or clip: time, events crossed, effects.
struct ClipPlayback {
    const AnimatorState* state = nullptr;
    double time = 0;             // seconds into the state, unwrapped
    bool evaluated = false;      // events at the start time have fired
    bool justEntered = false;    // do not advance in the frame it was entered
    float NormalizedTime() const;
    void Enter(const AnimatorState* s, double startTime);
    // Advances by dt (already scaled) and fires the events crossed; effects follow.
    void Step(double dt, GameObject& owner, EffectContext& ctx, const std::function<void(const AnimationEvent&)>& fire);
};

class Animator : public Component {
    VEX_COMPONENT(Animator, Component)
public:
    enum class UpdateMode { Normal, UnscaledTime };

    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* Controller() const { return controller.get(); }
    UpdateMode updateMode = UpdateMode::Normal;
    // Keep the layers' states when disabled; otherwise enabling starts them again at their
    // default states.
    bool keepStateOnDisable = false;

    float Speed() const { return speed; }
    void SetSpeed(float s);

    // normalizedTime NaN: keep the time when the state is already playing, else start at 0.
    // layer -1: the first layer that has the state.
    void Play(const std::string& state, int layer = -1, float normalizedTime = NAN);
    void CrossFade(const std::string& state, float normalizedDuration, int layer = -1, float normalizedTime = NAN);
    bool HasState(int layer, const std::string& state) const;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool v);
    void SetInteger(const std::string& name, int v);
    void SetFloat(const std::string& name, float v);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    int LayerCount() const { return int(layers.size()); }
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    std::vector<ClipInfo> GetCurrentClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // Every clip of the controller, in declaration order, each once.
    std::vector<ClipInfo> Clips() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct LayerState {
        ClipPlayback play;
        const AnimatorState* previous = nullptr;
        double fadeLeft = 0, fadeTotal = 0;
    };
    void Record(const std::string& kind, const std::string& name, int layer, float value);
    void Enter(int layer, const AnimatorState* s, float normalizedTime, float fade);
    bool Resolve(const std::string& state, int& layer, const AnimatorState*& s) const;
    float* Param(const std::string& name, AnimatorParameterType type, const char* op);
    void Reset();
    void CheckTransitions(int layer);

    std::shared_ptr<const AnimatorController> controller;
    std::vector<LayerState> layers;
    std::map<std::string, float> params;
    float speed = 1;
    EffectContext context;
};

// Legacy animation: named clips played one at a time.
class Animation : public Component {
    VEX_COMPONENT(Animation, Component)
public:
    std::string clip;  // the default clip
    bool playAutomatically = true;
    void AddClip(AnimationClipDef c);
    const AnimationClipDef* GetClip(const std::string& name) const;

    bool Play();  // the default clip
    bool Play(const std::string& name);
    void Stop();
    bool IsPlaying() const { return playing; }
    bool IsPlaying(const std::string& name) const { return playing && current.state && current.state->name == name; }
    // The clip played last (empty before any), how far it got, 0 to 1, and whether it loops: a
    // finished clip rests at its end (what a renderer poses the model by).
    const std::string& LastClip() const;
    float LastClipTime() const { return current.state ? current.NormalizedTime() : 0.0f; }
    bool LastClipLoops() const { return current.state && current.state->loop; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Record(const std::string& kind, const std::string& name);
    std::deque<AnimationClipDef> clips;
    ClipPlayback current;
    bool playing = false;
    EffectContext context;
};

}  // namespace engine
