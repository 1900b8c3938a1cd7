#pragma once
// Particle-system stand-in: a timeline with a duration that plays, stops and can be advanced by
// hand (the game advances effects by real time while its clock stands still). Effects are
// object templates like any other; the renderer draws from the state here.
#include "engine/Component.h"

namespace engine {

class ParticleSystem : public Component {
    VEX_COMPONENT(ParticleSystem, Component)
public:
    float duration = 1;       // seconds of emission
    float startLifetime = 1;  // how long the last particles live after emission ends
    bool loop = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Advances by `t` seconds now; with `restart` from the beginning.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    // Playing: started and not yet over (emission plus the last particles' lifetime).
    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return paused; }
    bool IsEmitting() const { return playing && (loop || time < duration); }
    bool IsAlive() const { return playing; }
    float Time() const { return float(time); }
    int PlayCount() const { return playCount; }

    void Start() override;
    void Update() override;

private:
    template <class F>
    void ForTree(bool withChildren, F f);
    void Advance(double dt);
    double time = 0;
    bool playing = false;
    bool paused = false;
    bool started = false;
    int playCount = 0;
};

}  // namespace engine
