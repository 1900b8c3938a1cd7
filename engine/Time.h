#pragma once
// Frame clock of a world. Scaled time drives game rules; unscaled time keeps going at scale 0.

namespace engine {

struct Time {
    float deltaTime = 0;          // scaled duration of this frame
    float unscaledDeltaTime = 0;  // real duration of this frame
    float fixedDeltaTime = 0;     // duration of this frame's physics step (scaled)
    float timeScale = 1;
    double time = 0;                  // scaled seconds since the world started
    double realtimeSinceStartup = 0;  // unscaled seconds since the world started
    int frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the front end likes
};

}  // namespace engine
