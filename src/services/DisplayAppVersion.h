// Shows "v<version> b<build id>" in its own text widget at start and hides its object 3 s of game time
// later (it stays while the time scale is 0).
#pragma once

#include "platform/core/Behaviour.h"

namespace Brivo {

class DisplayAppVersion : public engine::Behaviour {
  public:
    static constexpr float kShownSeconds = 3.0f;

    void Start() override;
};

}  // namespace Brivo
