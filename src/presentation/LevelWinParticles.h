// The burst of a won level: the particle systems among its children play together, at most once per loaded
// level (a finished level load allows the next show).
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
class ParticleSystem;
}

namespace Brivo {

class LevelWinParticles : public engine::Behaviour {
  public:
    // Logs "[Zelmo] LevelWinParticles not found!" and gives null when there is none.
    static LevelWinParticles* Instance();

    std::vector<engine::ParticleSystem*> particles;
    bool allowShow = true;

    void Start() override;
    void OnDestroy() override;
    void Show();

  private:
    void HandleLevelLoadIsDone();
};

}  // namespace Brivo
