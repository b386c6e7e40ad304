// The near-miss text: a user-interface element (an image with a text below it) that rises by deltaY while it
// grows from scale0 to scale1, then fades out while it changes to scale2, and hides itself. Runs on game
// time; a new Show() restarts it from the beginning.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace Brivo {

class NearMissTxtAnim : public engine::Behaviour {
  public:
    static constexpr float kRiseTarget = 1.01f;
    static constexpr float kFadeTarget = 3.01f;
    static constexpr float kImageFadeStart = 1.5f;
    static constexpr float kTextFadeStart = 2.0f;
    static constexpr float kEnd = 3.0f;

    float speed = 1.2f;
    float deltaY = 800;
    engine::Vector3 scale0{1, 1, 1};
    engine::Vector3 scale1{1, 1, 1};
    engine::Vector3 scale2{1, 1, 1};
    float lerpFactor = 0;
    engine::Color imageC1{};
    engine::Color imageC0{};
    engine::Color textC1{};
    engine::Color textC0{};
    engine::Vector3 showPos0{};
    engine::Vector3 showPos1{};

    void Init();
    void Show();
    void Update() override;

  private:
    engine::Transform* trans_ = nullptr;
    engine::Image* image_ = nullptr;
    engine::Text* text_ = nullptr;
};

}  // namespace Brivo
