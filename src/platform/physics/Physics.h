// The collision settings of the current engine: which collision layers pair with which. Every layer pairs
// with every other until told otherwise. Without an engine the calls do nothing and nothing collides.
#pragma once

namespace engine {

class Physics {
  public:
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace engine
