// Lights its lamps one at a time in turn, `period` real seconds each, from the first whenever it is switched
// on: the two red lamps of a level-crossing signal, which read as "stop" by their rhythm as much as by their
// colour.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace content {

class AlternatingBlink : public engine::Behaviour {
  public:
    std::vector<engine::GameObject*> lamps;
    float period = 0.45f;

    // The lamp lit now, or -1 without lamps.
    int litLamp() const;

    void OnEnable() override;
    void Update() override;

  private:
    void Light();

    float elapsed_ = 0;
};

}  // namespace content
