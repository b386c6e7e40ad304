// One placeable level piece: holds one platform and chains onto the previous piece at its end marker.
#pragma once

#include "platform/core/Behaviour.h"

namespace engine {
class Transform;
}

class ScenePrefab : public engine::Behaviour {
  public:
    // Where the next piece begins: its world position and rotation become the next piece's.
    engine::Transform* endTrans = nullptr;

    void Init(ScenePrefab* prevPrefab);
    engine::Transform* Trans();

  private:
    engine::Transform* trans_ = nullptr;
};
