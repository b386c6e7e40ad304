#include "content/CollisionLayers.h"

#include "platform/physics/Physics.h"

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
}

}  // namespace content
