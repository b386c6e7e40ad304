#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (Engine* engine = Engine::Current()) {
        // The world gives the bodies of both layers new broadphase boxes: no parked room holds any more.
        engine->ReleaseParkedColliders();
        engine->physics().SetLayerCollision(layerA, layerB, !ignore);
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    Engine* engine = Engine::Current();
    return !engine || !engine->physics().LayersCollide(layerA, layerB);
}

}  // namespace engine
