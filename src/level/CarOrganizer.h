// The trigger on a platform's road out that catches leaving cars, glides each to its own placement and hands
// it to the queue of the next platform. Its placement is also the exit point the leaving cars drive toward.
#pragma once

#include "platform/core/Behaviour.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace Brivo {

class CarOrganizer : public engine::Behaviour {
  public:
    int myChunk = 0;  // set by the platform to its chunk index

    engine::Transform* Trans();
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Transform* trans_ = nullptr;
};

}  // namespace Brivo
