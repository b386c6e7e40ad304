// The collision world's broadphase (see ListBroadphase.cpp): the pairs of Bullet's 32-bit sweep and prune
// over a cube of the given half extent, with the same proxy ids, found by comparing each new box with the
// others instead of sorting end points. Made behind Bullet's own interface, so that this header needs none of
// Bullet's.
#pragma once

#include <memory>

class btBroadphaseInterface;

namespace engine {

std::unique_ptr<btBroadphaseInterface> MakeListBroadphase(float extent, unsigned maxProxies);

}  // namespace engine
