// Makes a user-interface element breathe: its scale swings gently around its own scale, on real time, so the
// hint keeps pulsing while the game is paused.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace content {

class UiPulse : public engine::Behaviour {
  public:
    float amplitude = 0.07f;
    float period = 1.1f;

    void Awake() override;
    void Update() override;

  private:
    engine::Vector3 baseScale_{1, 1, 1};
};

}  // namespace content
