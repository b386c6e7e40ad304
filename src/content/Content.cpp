/*
 * Sets the collision matrix, then registers the level prefabs and ties each scene name to the
 * function that builds that scene.
 */
#include "content/Content.h"

#include "content/CollisionLayers.h"
#include "content/DemoScene.h"
#include "content/LevelContent.h"
#include "content/MainScene.h"
#include "platform/core/Scene.h"

namespace content {

void RegisterContent() {
    SetUpCollisionLayers();
    RegisterLevelContent();
    engine::SceneManager::Register(kMainScene, BuildMainScene);
    engine::SceneManager::Register(kLevelsScene, BuildLevelsScene);
    engine::SceneManager::Register(kDemoScene, BuildDemoScene);
}

}  // namespace content
