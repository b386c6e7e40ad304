// The level-crossing barrier of one platform: an arm that lifts while cars are being sent and drops when the
// player lets go, and a red and a green light pair. The light turns red whenever a train piece enters the
// barrier's trigger volume and back to green a short delay later, a delay that shrinks with the speed of the
// last train seen. Runs on real time, so the arm keeps moving while the game is paused.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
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

  private:
    static void Show(engine::SpriteRenderer* light, bool shown);

    engine::Quaternion closedRotation_ = engine::Quaternion::Euler(0, 0, 0);
    engine::Quaternion openRotation_ = engine::Quaternion::Euler(0, 0, -90);
    engine::Quaternion targetRotation_ = engine::Quaternion::identity();
};

}  // namespace Brivo
