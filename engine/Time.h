#pragma once
// Frame clock of a world. Scaled time drives game rules; unscaled time keeps going at scale 0.

namespace engine {

struct Time {
    // Scaled duration of this frame; inside FixedUpdate and the physics hooks, the fixed step.
    float deltaTime = 0;
    float unscaledDeltaTime = 0;  // real duration of this frame
    // Scaled seconds of one FixedUpdate and physics step; the game may change it.
    float fixedDeltaTime = 0.02f;
    // Catch-up limit: time a long frame leaves beyond this many fixed steps is dropped, so a slow
    // frame cannot make the next one slower still.
    int maximumFixedStepsPerFrame = 8;
    float timeScale = 1;
    double time = 0;                  // scaled seconds since the world started
    double fixedTime = 0;             // scaled seconds of the fixed steps run so far
    double realtimeSinceStartup = 0;  // unscaled seconds since the world started
    int frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the front end likes
};

}  // namespace engine
