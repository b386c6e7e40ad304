// The services side of the main scene: the ad mediation on its own root object named "GameAds" (kept
// across scene loads).
#pragma once

namespace engine {
class Transform;
}  // namespace engine

namespace content {

void BuildServices(engine::Transform* managers, engine::Transform* canvas);

}  // namespace content
