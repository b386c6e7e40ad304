// Demo scene piece: slides its UI element from `from` to `to` (canvas units) over `duration` real seconds,
// easing out, starting with its first frame. Real time, so a paused or slowed game still shows it arrive.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace content {

class DemoSlider : public engine::Behaviour {
  public:
    engine::Vector2 from{-1400, 0};
    engine::Vector2 to{0, 0};
    float duration = 2.0f;

    void Start() override;
    void Update() override;

    // Share of the way travelled `elapsed` seconds after the start: 0 before, 1 from `duration` on.
    static float Progress(float elapsed, float duration);

  private:
    float startTime_ = 0;
};

}  // namespace content
