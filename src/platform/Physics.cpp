/*
 * Sets and reads, through the opposite flag, whether two layers of the current engine's physics
 * world collide.
 */
#include "platform/Physics.h"

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace engine {

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (Engine* engine = Engine::Current())
        engine->physics().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    Engine* engine = Engine::Current();
    // Without an engine the pair counts as ignored.
    return !engine || !engine->physics().LayersCollide(layerA, layerB);
}

}  // namespace engine
