// The services side of the main scene: the ad mediation on its own root object named "GameAds" (kept
// across scene loads), the player statistics, the notification time keeper and the pause tracking, the banner
// area with its backdrop along the bottom edge, the cross-promotion places, and on the main menu the privacy
// link ("OpenPrivacyLink") and the version text.
#pragma once

namespace engine {
class Transform;
}  // namespace engine

namespace content {

void BuildServices(engine::Transform* managers, engine::Transform* canvas);

}  // namespace content
