// The scoring side of the main scene: the coin balance with its displays, the points text, the coin pool
// with its template "Prefabs/Coin", the near-miss text and the combo indicator.
#pragma once

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

inline constexpr const char* kCoinPrefab = "Prefabs/Coin";

// One coin: trigger volume, model placement with the 1 and 10 models and their white copies, 3D text.
engine::GameObject* BuildCoin(engine::Transform* parent);

// Makes the managers under `managers` and their user-interface parts on the boards under `canvas` (the
// main menu and gameplay boards, found by name). The currency manager comes first so that it has loaded the
// balance before the displays read it.
void BuildScoring(engine::Transform* managers, engine::Transform* canvas);
// A pill with a coin icon and the balance, kept up to date, centred at `position` in `parent`.
void AddCoinDisplay(engine::Transform* parent, engine::Vector2 position);

}  // namespace content
