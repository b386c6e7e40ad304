// One body variant of a car: the shell with its mesh renderer, the wheels, the collision capsule the car
// takes while this body is shown, an optional stop-light glow and the coin multiplier of the skin. A hidden
// body is parked under `disabledBodyParent`; shown, it returns to where it was first found.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Brivo {

class CarBody : public engine::Component {
  public:
    engine::Transform* bodyTrans = nullptr;
    std::vector<engine::Transform*> wheelsTrans;
    float capsuleColliderHeight = 4.4f;
    float capsuleColliderRadius = 1.1f;
    float capsuleColliderCenterZ = 0;
    engine::GameObject* glowObject = nullptr;
    int myCoinMultiplier = 1;
    engine::Transform* disabledBodyParent = nullptr;
    bool bodyEnabled = false;

    void Init();
    void SetBody(bool setEnabled);

    bool initialized() const { return initialized_; }

  protected:
    // A body remembers where it was made as it is attached; a car may carry dozens of them, so they are plain
    // components with no per-frame step.
    void OnAttached() override;

  private:
    engine::Transform* trans_ = nullptr;
    engine::Transform* startParent_ = nullptr;
    engine::Vector3 startLocalPos_{};
    engine::Quaternion startLocalRot_{};
    bool initialized_ = false;
};

}  // namespace Brivo
