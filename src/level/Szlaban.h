// The level-crossing barrier of one platform: an arm that lifts while cars are being sent and drops when the
// player lets go, and a red and a green light pair. The light turns red whenever a train piece enters the
// barrier's trigger volume and back to green a short delay later, a delay that shrinks with the speed of the
// last train seen. The light also stays red for as long as any part of a train is still inside the volume
// and turns green that delay after the last one has left: a train crossing slower than the delay, or one that
// stops on the crossing to reverse, would otherwise show green while it stands across the road. Runs on real
// time, so the arm keeps moving while the game is paused.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/KeptResult.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class BoxCollider;
class Collider;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Brivo {

class Szlaban : public engine::Behaviour {
  public:
    engine::Transform* joint = nullptr;
    engine::SpriteRenderer* glowRed = nullptr;
    engine::SpriteRenderer* glowRedCenter = nullptr;
    engine::SpriteRenderer* glowGreen = nullptr;
    engine::SpriteRenderer* glowGreenCenter = nullptr;

    float openSpeed = 14;    // share of the remaining turn per real second while opening
    float closeSpeed = 180;  // degrees per real second while closing
    bool isOpen = false;
    float backToGreenDelay = 0.25f;
    float timeOfEnableGreen = 0;
    bool debug = false;
    bool debugInUpdate = false;

    // The trigger volume added on start, in the barrier's own units.
    static constexpr engine::Vector3 kTriggerCenter{0, 3, -5};
    static constexpr engine::Vector3 kTriggerSize{10, 5, 10};
    static constexpr float kMinBackToGreenDelay = 0.1f;
    // How many train parts inside the volume are followed one by one; more only keep the light red as well.
    static constexpr std::size_t kFollowedParts = 96;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Open();
    void Close();
    bool IsGreen() const;
    void EnableRed();
    void EnableGreen();

    // The delay a train at `speed` degrees per second leaves for the pieces after the one that set it.
    static float BackToGreenDelayFor(float speed);

    engine::Quaternion closedRotation() const { return closedRotation_; }
    engine::Quaternion openRotation() const { return openRotation_; }
    engine::Quaternion targetRotation() const { return targetRotation_; }
    // Train parts that entered the volume and were inside it at the last physics step.
    std::size_t trainPartsInside() const { return inside_.size(); }

  private:
    static void Show(engine::SpriteRenderer* light, bool shown);
    // Forgets the parts that have left the volume, been switched off or destroyed.
    void ForgetPartsOutside();

    engine::Quaternion closedRotation_ = engine::Quaternion::Euler(0, 0, 0);
    engine::Quaternion openRotation_ = engine::Quaternion::Euler(0, 0, -90);
    engine::Quaternion targetRotation_ = engine::Quaternion::identity();
    engine::BoxCollider* volume_ = nullptr;
    std::vector<engine::Ref<engine::Collider>> inside_;
    // The angle between the arm's world rotation and its target.
    engine::KeptResult<std::array<engine::Quaternion, 2>, float> angleToTarget_;
};

}  // namespace Brivo
