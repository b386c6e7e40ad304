/*
 * Reads and adjusts the clock held by the current Engine; with no engine, getters see the
 * TimeState defaults and setters do nothing.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace engine {
namespace {
const TimeState& State() {
    // Static, because State returns a reference that must outlive the call.
    static const TimeState none;
    Engine* e = Engine::Current();
    return e ? e->time() : none;
}
}  // namespace

float Time::time() {
    return static_cast<float>(State().time);
}
float Time::unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(State().unscaledTime);
}
float Time::deltaTime() {
    return State().deltaTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales are stored as 0: -0.5 stops game time instead of reversing it.
    if (Engine* e = Engine::Current())
        e->time().timeScale = scale < 0 ? 0 : scale;
}
int Time::targetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    if (Engine* e = Engine::Current())
        e->time().targetFrameRate = fps;
}
std::uint64_t Time::frameCount() {
    return State().frameCount;
}

}  // namespace engine
