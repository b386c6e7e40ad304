// The tap-to-play text breathing between `minAlpha` and opaque white, one way per 1 / speed seconds of real
// time.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

namespace Brivo {

class TapToPlayAnim : public engine::Behaviour {
  public:
    float minAlpha = 0.33f;
    float speed = 1;
    engine::Ref<engine::Text> text;
    engine::Color c0{};
    engine::Color c1{};
    float factor = 0;
    float targetFactor = 0;

    void Start() override;
    void Update() override;
};

}  // namespace Brivo
