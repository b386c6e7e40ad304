// A soft round shadow on the ground under a car, a train piece or a coin: a flat quad of the blob-shadow
// texture, blended, drawn after the opaque world in one call for all of them.
#pragma once

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

// Under `parent` at `position` (its local units), `size` across x and z.
engine::GameObject* AddBlobShadow(engine::Transform* parent, engine::Vector3 position, engine::Vector2 size);

}  // namespace content
