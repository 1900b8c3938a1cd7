/*
 * Keeps the play clock of an effect and of the effects below it. The public calls reach one system
 * or the whole tree through ForTree, while Update feeds frame time to Advance, the one place where
 * a system runs out by itself. The paused flag is only ever set together with playing, so a
 * stopped system is never paused.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/World.h"
#include "engine/GameObject.h"

namespace engine {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // A system already running is left alone; a paused one resumes where it stood, and both a
        // fresh start and a resume raise playCount.
        if (!p.playing || p.paused) {
            if (!p.paused) p.time = 0;
            p.playing = true;
            p.paused = false;
            ++p.playCount;
        }
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.playing = false;
        p.paused = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.playing) p.paused = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.time = 0; });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForTree(withChildren, [t, restart](ParticleSystem& p) {
        if (restart) p.time = 0;
        if (!p.playing) {
            p.playing = true;
            ++p.playCount;
        }
        // Simulating leaves the system paused at the new time, as a scrubbed timeline does.
        p.paused = true;
        // Advance comes last because it may end the system and clear both flags again: Simulate(3)
        // on a non-looping 1 + 1 second effect leaves it stopped.
        p.Advance(double(t));
    });
}

void ParticleSystem::Advance(double dt) {
    if (!playing || dt <= 0) return;
    time += dt;
    // The last particles appear at `duration` and live `startLifetime` longer, so 1 and 1 end at
    // time 2.
    if (!loop && time >= double(duration) + double(startLifetime)) {
        playing = false;
        paused = false;
    }
}

void ParticleSystem::Start() {
    started = true;
    if (playOnAwake && !playing) Play(false);
}

void ParticleSystem::Update() {
    if (!playing || paused) return;
    const engine::Time& t = GetWorld().GetTime();
    Advance(double(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

}  // namespace engine
