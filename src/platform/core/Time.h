// Game time (scaled by timeScale) and real time (not scaled) of the current frame.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;              // game seconds since start
    double unscaledTime = 0;      // real seconds since start, as of this frame
    float deltaTime = 0;          // game seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // caps the game step after a stall
    int targetFrameRate = -1;
    std::uint64_t frameCount = 0;
};

class Time {
  public:
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static std::uint64_t frameCount();
};

}  // namespace engine
