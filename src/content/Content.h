// Registers the game's scenes and prefabs with the current engine.
#pragma once

namespace content {

// The scene the program starts with.
inline constexpr const char* kMainScene = "Main";
// The level scene, loaded on top of the main scene for every level.
inline constexpr const char* kLevelsScene = "Levels";
// A few moving objects and a trigger gate, for checking the engine and the front ends.
inline constexpr const char* kDemoScene = "Demo";

void RegisterContent();

}  // namespace content
