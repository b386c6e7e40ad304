// A breathing pulse: the widget's scale swings between `minScale` of its own scale and its own scale, one
// way per 1 / speed seconds of real time. Enable() starts it from the small end; Disable() stops it at the
// full scale.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Transform;
}

namespace Brivo {

class ScaleAnim : public engine::Behaviour {
  public:
    float minScale = 0.9f;
    float speed = 1;
    engine::Transform* trans = nullptr;
    engine::Vector3 s0{};
    engine::Vector3 s1{};
    float factor = 0;
    float targetFactor = 0;
    bool initialized = false;

    void Awake() override;
    void Update() override;

    void Enable();
    void Disable();

  private:
    void Init();
};

}  // namespace Brivo
