// Pieces that fly across from left to right: each direct child starts at x = -2000 of the effect's own space
// and crosses to x = +2000 along its own curve over one second (at the default speed), so pieces can enter,
// pause and leave at different moments. The pieces stay at their end until the next show.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class Transform;
}

namespace Brivo {

class BonusEffectController : public engine::Behaviour {
  public:
    using Curve = std::function<float(float)>;
    static constexpr float kOffside = 2000;

    // Logs "[Zelmo] BonusEffectController not found!" and gives null when there is none.
    static BonusEffectController* Instance();

    std::vector<engine::Transform*> childs;
    std::vector<engine::Vector3> posL, posR;
    // Per child; a missing curve runs straight (weight = factor).
    std::vector<Curve> anims;
    float speed = 1;
    float factor = 0;

    void Start() override;
    void Update() override;
    void Show();
};

}  // namespace Brivo
