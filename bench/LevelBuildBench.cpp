// Cost of building a level's four platforms from its level number, and of one frame of a level with every
// train holder running (turning, direction changes).
#include <benchmark/benchmark.h>

#include "content/LevelContent.h"
#include "flow/LevelManager.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace {

// Holds one level's scene in a bare engine, without a game session. Members die in reverse order,
// so the engine goes before the store it was set up with.
struct LevelWorld {
    explicit LevelWorld(int level) {
        // The store becomes the current one before the level number is set and before a scene is
        // built.
        engine::Store::SetCurrent(&store);
        content::RegisterLevelContent();
        e.RegisterScene(Brivo::LevelManager::kLevelsScene, content::BuildLevelsScene);
        Brivo::LevelManager::SetCurrentLevelID(level);
        Brivo::LevelManager::currentLevelChunkID = 0;
    }
    ~LevelWorld() { engine::Store::SetCurrent(nullptr); }
    ScenePrefabsManager* Build() {
        e.LoadScene(Brivo::LevelManager::kLevelsScene, engine::LoadSceneMode::Additive);
        return e.FindObjectOfType<ScenePrefabsManager>(true);
    }
    // The load is additive, so a scene left in place would stay beside the next one; the frame run
    // here lets the requested unload take effect.
    void Unload() {
        e.UnloadSceneAsync(Brivo::LevelManager::kLevelsScene);
        Frame();
    }
    void Frame() {
        // Simulated time moves only when advanced, so each frame has to be preceded by its own
        // 1/60 s.
        e.simulatedClock()->Advance(1.0 / 60);
        e.Frame();
    }
    engine::Store store;
    engine::Engine e;
};

void BM_BuildLevel(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    LevelWorld world(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Build());
        // Unloading is kept off the clock: an iteration times only the scene load and the search
        // for its manager.
        state.PauseTiming();
        world.Unload();
        state.ResumeTiming();
    }
    engine::Log::SetStderrEnabled(true);
}
// Level numbers are 0-based: 0, 30 and 200 are levels 1, 31 and 201.
BENCHMARK(BM_BuildLevel)->Arg(0)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FrameAllHoldersRunning(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    LevelWorld world(static_cast<int>(state.range(0)));
    ScenePrefabsManager* manager = world.Build();
    for (Brivo::Platform* platform : manager->levelPlatforms)
        platform->EnableObjects();
    for (int i = 0; i < 10; ++i)
        world.Frame();  // starts, destruction of removed pieces
    // The level is built once, so successive iterations time successive frames of the same running
    // scene.
    for (auto _ : state)
        world.Frame();
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_FrameAllHoldersRunning)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
