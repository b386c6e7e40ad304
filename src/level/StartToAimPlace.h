// A trigger across the road beyond the rails: a car passing it starts steering toward its parking place.
#pragma once

#include "platform/core/Behaviour.h"

namespace engine {
class Collider;
}

namespace Brivo {

class StartToAimPlace : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Brivo
