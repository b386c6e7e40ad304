// The celebrations as the player sees them: a platform's fireworks (rockets that climb, burst and glitter),
// the confetti and stars of a won level in front of the camera, the bonus pieces that fly across the
// screen, and the hidden pool of name labels.
#pragma once

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Brivo {
class PlatformParticles;
class LevelWinParticles;
}  // namespace Brivo

namespace content {

inline constexpr const char* kMultiplayerLabelPrefab = "Prefabs/MultiplayerLabel";

// Five fireworks about `centre` (in `parent`'s units) over a parking lot of about `radius`.
Brivo::PlatformParticles* BuildFireworks(engine::Transform* parent, engine::Vector3 centre, float radius);
// The win burst, in the camera's own space so that it fills the view wherever the camera stands; shown when
// the game manager announces a won level.
Brivo::LevelWinParticles* BuildLevelWinParticles(engine::GameObject* cameraObject);
// Shows the win burst at every won level (what the scene does with it).
void ShowWinBurstOnGameWin(engine::GameObject* gameManagerObject, Brivo::LevelWinParticles* win);
// The fly-across pieces, on the canvas above every board.
void BuildBonusEffect(engine::Transform* canvas);
// The label pool under `parent`, its template built from "Prefabs/MultiplayerLabel".
void BuildMultiplayerLabels(engine::Transform* parent);

}  // namespace content
