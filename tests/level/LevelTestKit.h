// A headless engine on a simulated clock with the level content registered and an in-memory store, so a
// level can be built for any level number and its objects read back.
#pragma once

#include <gtest/gtest.h>

#include "content/CollisionLayers.h"
#include "content/LevelContent.h"
#include "flow/LevelManager.h"
#include "level/ScenePrefabsManager.h"
#include "platform/EngineTestKit.h"  // ErrorCapture
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace level::test {

class LevelFixture : public testing::Test {
  protected:
    LevelFixture() {
        engine::Store::SetCurrent(&store);
        content::SetUpCollisionLayers();
        content::RegisterLevelContent();
        e.RegisterScene(Brivo::LevelManager::kLevelsScene, content::BuildLevelsScene);
    }
    ~LevelFixture() override { engine::Store::SetCurrent(nullptr); }

    static void SetLevel(int level) {
        Brivo::LevelManager::SetCurrentLevelID(level);
        Brivo::LevelManager::currentLevelChunkID = 0;
    }
    ScenePrefabsManager* BuildLevel(int level) {
        SetLevel(level);
        e.LoadScene(Brivo::LevelManager::kLevelsScene, engine::LoadSceneMode::Additive);
        return e.FindObjectOfType<ScenePrefabsManager>(true);
    }
    void Step(int frames = 1, double seconds = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(seconds);
            e.Frame();
        }
    }

    engine::Store store;
    engine::test::ErrorCapture errors;
    engine::Engine e;
};

}  // namespace level::test
