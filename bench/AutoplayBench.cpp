// The whole game played headless by the autoplay bot: how many times faster than real time it runs over
// levels 1-30 and 101-130 (both in one run), the cost of one frame of play at level 60 with the cars moving,
// and the heap allocations of steady frames of play (reported as a counter; it must stay at zero).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "CountingAllocator.h"
#include "app/Autoplay.h"
#include "app/DataDirectory.h"
#include "app/GameSession.h"
#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Store.h"

namespace {

// A headless session on a fresh data folder with the bot at the controls, starting at the 0-based level
// `firstLevel`.
struct Game {
    explicit Game(int levels, int firstLevel = 0) : autoplay(levels, &out) {
        dir = std::filesystem::temp_directory_path() / ("brivo_bench_" + std::to_string(levels));
        std::filesystem::remove_all(dir);
        if (firstLevel > 0)
            StoreLevel(firstLevel);
        app::Options options;
        options.headless = true;
        options.dataDir = dir.string();
        session = std::make_unique<app::GameSession>(options, std::make_unique<engine::SimulatedClock>());
        std::string error;
        if (session->Init(error))
            engine::Log::Error("bench: " + error);
    }
    ~Game() {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    void StoreLevel(int level) {
        std::string error;
        engine::Store store;
        if (!app::PrepareDataDirectory(dir.string(), error) || !store.Open(app::StorePath(dir.string()))) {
            engine::Log::Error("bench: no store in " + dir.string());
            return;
        }
        store.SetObscuredInt("currentLevelID", level);
        store.Save();
    }
    void Step() {
        session->engine().simulatedClock()->Advance(1.0 / 60.0);
        autoplay.BeforeFrame(session->engine());
        session->Step();
    }
    // Steps until the level `level` (0-based) is loaded, its run is on and a few cars are on their way.
    void PlayUntilCarsMove(int level, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            const Brivo::GameManager* game = Brivo::GameManager::Instance();
            const Brivo::CarsCannon* cannon = Brivo::CarsCannon::Instance();
            const Brivo::LevelManager* levels = Brivo::LevelManager::Instance();
            if (game && cannon && levels && levels->isLevelLoaded && !levels->loadingLevel &&
                Brivo::LevelManager::currentLevelID() == level && game->gameIsRunning &&
                cannon->parkedCars >= 3)
                return;
        }
    }
    static long FrameCount(app::GameSession& s) { return static_cast<long>(s.engine().time().frameCount); }

    std::ostringstream out;
    app::Autoplay autoplay;
    std::filesystem::path dir;
    std::unique_ptr<app::GameSession> session;
};

// Plays 30 levels from the 0-based level `first` and reports how much faster than real time the run went.
void PlayThirtyLevels(benchmark::State& state, int first) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        Game g(30, first);
        const auto start = std::chrono::steady_clock::now();
        while (!g.autoplay.Finished())
            g.Step();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double frames = static_cast<double>(Game::FrameCount(*g.session));
        state.counters["frames"] = frames;
        state.counters["framesPerWallSecond"] = frames / wall;
        state.counters["timesRealTime"] = frames / 60.0 / wall;
        state.counters["restarts"] = g.autoplay.restarts();
    }
}

void BM_AutoplayLevels1To30(benchmark::State& state) {
    PlayThirtyLevels(state, 0);
}
BENCHMARK(BM_AutoplayLevels1To30)->Iterations(1)->Unit(benchmark::kSecond);

void BM_AutoplayLevels101To130(benchmark::State& state) {
    PlayThirtyLevels(state, 100);
}
BENCHMARK(BM_AutoplayLevels101To130)->Iterations(1)->Unit(benchmark::kSecond);

// Level 60 (the 59th after the first): the longest trains and lots; frames while the bot plays.
void BM_FrameAtLevel60WithCarsMoving(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    Game g(0);
    g.PlayUntilCarsMove(0, 600);
    engine::ObscuredPrefs::SetInt("currentLevelID", 59);
    Brivo::LevelManager::Instance()->ReloadLevel();
    g.PlayUntilCarsMove(59, 60 * 30);
    int moving = 0;
    for (auto _ : state) {
        g.Step();
        moving = 0;
        for (const Brivo::Car* car : Brivo::CarsCannon::Instance()->carsBufor)
            moving += car->enabled() && car->state != Brivo::Car::State::lerpToQueuePos ? 1 : 0;
    }
    state.counters["level"] = Brivo::LevelManager::currentLevelID() + 1;
    state.counters["movingCarsAtEnd"] = moving;
}
BENCHMARK(BM_FrameAtLevel60WithCarsMoving)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// Steady frames of play on level 3: cars are shot, drive, drift and park; nothing may reach the heap.
void BM_AllocationsPerSteadyFrameOfPlay(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    Game g(0);
    g.PlayUntilCarsMove(0, 600);
    engine::ObscuredPrefs::SetInt("currentLevelID", 2);
    Brivo::LevelManager::Instance()->ReloadLevel();
    g.PlayUntilCarsMove(2, 60 * 30);
    const long before = bench::Allocations();
    long frames = 0;
    for (auto _ : state) {
        g.Step();
        ++frames;
    }
    state.counters["allocationsPerFrame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_AllocationsPerSteadyFrameOfPlay)->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace
