// The pool of explosion effects, handed out in turn; with more explosions in flight than the pool holds, the
// oldest effect restarts at the new place. Built once when the manager starts.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class GameObject;
}

class Explosion;

class ExplosionManager : public engine::Behaviour {
  public:
    // The effect template; it is pool element 0 itself.
    engine::GameObject* firstExplosion = nullptr;
    int buforLength = 30;
    std::vector<Explosion*> explosionsBufor;
    int buforIndex = 0;

    // Logs "[Zelmo] ExplosionManager not found!" and gives null when there is none.
    static ExplosionManager* Instance();

    void Start() override;

    // Plays the explosion sound when soundVolume > 0 and shows the next pooled effect at pos.
    void ShowExplosion(engine::Vector3 pos, float soundVolume);
    Explosion* GetExplosion();
};
