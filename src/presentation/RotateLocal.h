// A constant spin about the object's own axes, `rotateSpeed` degrees per second of real time about each.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Transform;
}

namespace Brivo {

class RotateLocal : public engine::Behaviour {
  public:
    engine::Transform* trans = nullptr;
    engine::Vector3 rotateSpeed{};

    void Awake() override;
    void Update() override;
};

}  // namespace Brivo
