/*
 * Sets the position afresh each frame from a sine of game time around the place held at Start, so
 * no drift builds up.
 */
#include "content/DemoMover.h"

#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace content {

using namespace engine;

void DemoMover::Start() {
    origin_ = transform()->localPosition();
    if (logTicks)
        StartRoutine("TickCor", TickCor());
}

void DemoMover::Update() {
    // With period 2 and phase 0, t is pi/2 after 0.5 seconds, which gives the full amplitude. The
    // phase is in radians.
    float t = Time::time() / period * 2.0f * Mathf::PI + phase;
    transform()->SetLocalPosition(origin_ + Vector3{std::sin(t) * amplitude, 0, 0});
}

Routine DemoMover::TickCor() {
    while (true) {
        co_await WaitForSeconds(1.0f);
        ++ticks;
        Log::Info("demo: " + gameObject()->name() + " tick " + std::to_string(ticks));
    }
}

}  // namespace content
