// Holds the result page's particle effects. The result screen switches it on when its board shows and off
// whenever a board hides.
#pragma once

#include "platform/core/Behaviour.h"

namespace Brivo {

class ResultPageParticleController : public engine::Behaviour {
  public:
    void Enable();
    // Deactivates the holder's scene object, and with it every effect below it.
    void Disable();
};

}  // namespace Brivo
