// Makes a parking ground bob between two local positions and switch its second material between two
// colours as it passes a fifth of the way. Stays still until Init is called and the first run starts.
#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine

namespace Brivo {

class MovingParking : public engine::Behaviour {
  public:
    engine::Vector3 pos0{0, 0, 0};
    engine::Vector3 pos1{0, 0.049f, 0};
    float speed = 1;  // share of the way per real second
    float factor = 0;
    float targetFactor = 0;
    // Renderers here carry one material each: the first and second of the ground's materials are those of the
    // first and second renderer found on or below this object.
    std::shared_ptr<engine::Material> secondMaterial;
    engine::Color c0{};
    engine::Color c1{};
    bool switchToC1 = true;

    void Init();
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool initialized() const { return initialized_; }

  private:
    void HandleGameRun();

    engine::Transform* trans_ = nullptr;
    bool initialized_ = false;
    bool subscribed_ = false;
};

}  // namespace Brivo
