// The fireworks of one platform: every direct child is one firework, switched off when the effect is made and
// lit one by one, in random order 0.2 s apart, when the platform's parking has been filled, with a bang whose
// clip depends on the chunk.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"

namespace engine {
class GameObject;
}

namespace Brivo {

class PlatformParticles : public engine::Behaviour {
  public:
    static constexpr float kInterval = 0.2f;
    static constexpr float kFirstClipVolume = 0.8f;

    std::vector<engine::GameObject*> particlesObjs;

    void Awake() override;
    // Plays the sound for the current chunk and lights every firework that is not lit yet.
    void ShowParticles();

  private:
    engine::Routine ShowParticlesCor();
};

}  // namespace Brivo
