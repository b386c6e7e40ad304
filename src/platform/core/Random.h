// The game's one global pseudo-random sequence. The level layout seeds it and every draw of the game comes
// from it in order, so a level looks the same on every platform and every run. Main thread only.
#pragma once

#include "platform/core/RandomGenerator.h"

namespace engine {

class Random {
  public:
    static void InitState(int seed);
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable; minInclusive when maxInclusive <=
    // minInclusive.
    static float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    static float value();

  private:
    static RandomGenerator& Global();
};

}  // namespace engine
