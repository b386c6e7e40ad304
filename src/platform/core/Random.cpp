/*
 * Forwards each call to one generator, made on first use with seed 0; draws before InitState
 * therefore follow that seed's sequence.
 */
#include "platform/core/Random.h"

namespace engine {

RandomGenerator& Random::Global() {
    static RandomGenerator generator;
    return generator;
}

void Random::InitState(int seed) {
    Global().InitState(seed);
}
int Random::Range(int minInclusive, int maxExclusive) {
    return Global().Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return Global().Range(minInclusive, maxInclusive);
}
float Random::value() {
    return Global().value();
}

}  // namespace engine
