/*
 * Switches off contacts between layer pairs that need none. Among the four layers named first,
 * this leaves three pairs on: train with car, train with barrier, and car with car trigger.
 */
#include "content/CollisionLayers.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace content {

void SetUpCollisionLayers() {
    using engine::Physics;
    Physics::IgnoreLayerCollision(kTrainLayer, kTrainLayer);
    Physics::IgnoreLayerCollision(kTrainLayer, kCarTriggerLayer);
    Physics::IgnoreLayerCollision(kCarLayer, kCarLayer);
    Physics::IgnoreLayerCollision(kCarLayer, kBarrierLayer);
    Physics::IgnoreLayerCollision(kCarTriggerLayer, kCarTriggerLayer);
    Physics::IgnoreLayerCollision(kCarTriggerLayer, kBarrierLayer);
    Physics::IgnoreLayerCollision(kBarrierLayer, kBarrierLayer);
    // The third argument is false just for barriers, so the loop ignores every other layer, its
    // own included.
    for (int layer = 0; layer < engine::PhysicsWorld::kLayerCount; ++layer)
        Physics::IgnoreLayerCollision(kTrainWarningLayer, layer, layer != kBarrierLayer);
}

}  // namespace content
