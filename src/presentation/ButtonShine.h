// A shine that sweeps across a button every few seconds: the first child moves from `pos0` to `pos1` in
// 1 / speed seconds, then rests at `pos1` for `interval` seconds. Runs on the scaled game clock, so it
// stops while the game is paused for a video. Enabling the object starts it; disabling it stops it.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Transform;
}

namespace Brivo {

class ButtonShine : public engine::Behaviour {
  public:
    engine::Vector3 pos0{};
    engine::Vector3 pos1{};
    float interval = 2;
    float speed = 1.75f;
    engine::Transform* trans = nullptr;
    float factor = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    engine::Routine ShineCor();
};

}  // namespace Brivo
