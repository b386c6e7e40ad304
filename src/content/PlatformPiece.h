// The platform piece "Prefabs/ScenePrefab": one stretch of the winding road with its platform — ground
// variants, three rails as circles about one pivot, three train holders with four train types, the barrier,
// the parking lot, triggers, coin places, fireworks and the end marker where the next piece begins.
// Piece-local axes: +Z along the road, +X right, +Y up.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

inline constexpr const char* kPlatformPiecePrefab = "Prefabs/ScenePrefab";

// Builds one copy of the piece under `parent`.
engine::GameObject* BuildPlatformPiece(engine::Transform* parent);

}  // namespace content
