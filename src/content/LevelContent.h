// The level side of the content: the platform piece and explosion prefabs, the body of the "Levels" scene,
// and the explosion pool object of the main scene.
#pragma once

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace content {

inline constexpr const char* kExplosionPrefab = "Prefabs/Explosion";

// Registers "Prefabs/ScenePrefab" and "Prefabs/Explosion" with the current engine.
void RegisterLevelContent();
// The level scene: the layout manager, which builds the current level's platforms as it is created.
void BuildLevelsScene(engine::Scene& scene);
// The explosion pool with its template (pool element 0) under it.
engine::GameObject* CreateExplosionManager(engine::Transform* parent);

}  // namespace content
