// The points total of the level that the result screen counts up, shown in a text that pulses to twice its
// size on each added point. Reset when a level starts loading at its first platform. The per-frame step only
// runs while a pulse plays: the component disables itself at the end of one.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace Brivo {

class PointsManager : public engine::Behaviour {
  public:
    // Found by type and cached; a missing manager is not reported.
    static PointsManager* Instance();

    int points = 0;
    engine::Ref<engine::Text> pointTxt;
    // The pulse's shape over [0, 1]: 0 is the text's own scale, 1 twice that. No curve keeps the own scale.
    std::function<float(float)> animCurve;
    engine::Vector3 scale0{1, 1, 1};
    engine::Vector3 scale1{2, 2, 2};
    float factor = 0;
    float speed = 1.5f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void AddPoint();
    void HandleLevelStartLoading();

  private:
    void SetText(const std::string& value);

    engine::Transform* pointTrans_ = nullptr;
};

}  // namespace Brivo
