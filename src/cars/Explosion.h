// One pooled explosion effect: the particle systems on its object and below it, restarted wherever it is
// shown.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

class Explosion : public engine::Behaviour {
  public:
    void Init();
    // Restarts the effect one unit below `pos`; the particle systems end on their own.
    void Show(engine::Vector3 pos);

    const std::vector<engine::ParticleSystem*>& particleSystems() const { return particleSystems_; }

  private:
    engine::Transform* trans_ = nullptr;
    std::vector<engine::ParticleSystem*> particleSystems_;
};
