// Demo scene piece: swings its object back and forth along X and, once a second of game time, logs a tick
// from a routine, so a headless run shows that updates, routines and time work.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace content {

class DemoMover : public engine::Behaviour {
  public:
    float amplitude = 4.0f;
    float period = 2.0f;
    float phase = 0.0f;
    bool logTicks = false;
    int ticks = 0;

    void Start() override;
    void Update() override;

  private:
    engine::Routine TickCor();
    engine::Vector3 origin_{};
};

}  // namespace content
