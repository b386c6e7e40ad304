// Demo scene piece: a trigger volume that logs every object entering it.
#pragma once

#include "platform/core/Behaviour.h"

namespace content {

class DemoTriggerReporter : public engine::Behaviour {
  public:
    int entries = 0;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace content
