// The whole game played headless by the autoplay bot: how many times faster than real time it runs over
// levels 1-30 and 101-130 (both in one run), the cost of one frame of play at level 60 with the cars moving,
// and the heap allocations (counted at malloc) of every frame of play over levels 1-30, apart from level
// loads and save points, and over levels 1-10 with the ads on, apart from the frames the ads did something
// in: reported as counters, they must stay at zero.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/ads/AdEvents.h"
#include "platform/ads/AdPresenter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Store.h"

namespace {

// A headless session on a fresh data folder with the bot at the controls, starting at the 0-based level
// `firstLevel`.
struct Game {
    explicit Game(int levels, int firstLevel = 0, bool online = false) : autoplay(levels, &out) {
        dir = std::filesystem::temp_directory_path() / ("brivo_bench_" + std::to_string(levels));
        std::filesystem::remove_all(dir);
        if (firstLevel > 0)
            StoreLevel(firstLevel);
        app::Options options;
        options.headless = true;
        options.offline = !online;  // the services answer on their own thread, whenever they do
        options.seed = 7;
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

    // The bot's per-level lines go nowhere: the harness's own output is not the game's.
    struct Discard final : std::streambuf {
        int overflow(int c) override { return c; }
    } discard;
    std::ostream out{&discard};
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

// Tells a level load (from the unload of a level or the start of a load to the frame the loaded level is
// announced) and a save point (the store committed) from the other frames; Next() after each frame.
class FrameKinds {
  public:
    explicit FrameKinds(Game& g) {
        Brivo::LevelManager* levels = Brivo::LevelManager::Instance();
        levels->OnLevelUnload.Add(&g, [this] { loading = true; });
        levels->OnLevelLoadStarts.Add(&g, [this] { loading = true; });
        levels->OnLevelLoadIsDone.Add(&g, [this] { loaded_ = true; });
        engine::Store::Current()->SetCommitListener([this] { committed = true; });
    }
    ~FrameKinds() { engine::Store::Current()->SetCommitListener(nullptr); }
    FrameKinds(const FrameKinds&) = delete;
    FrameKinds& operator=(const FrameKinds&) = delete;

    void Next() {
        loading = loading && !loaded_;
        loaded_ = committed = false;
    }

    bool loading = true, committed = false;

  private:
    bool loaded_ = false;
};

// Every frame of a run over levels 1-30 is a level load (from the unload of a level or the start of a load
// to the frame the loaded level is announced), a save point (the store committed) or a frame of play, in
// which nothing may reach the heap.
void BM_AllocationsInPlayLevels1To30(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        Game g(30);
        FrameKinds frames(g);
        long playFrames = 0, loadFrames = 0, saveFrames = 0, inPlay = 0, releasedInPlay = 0, framesWith = 0,
             mostInOneFrame = 0, atLoads = 0, atSaves = 0;
        while (!g.autoplay.Finished()) {
            const long allocations = bench::Allocations(), releases = bench::Releases();
            g.Step();
            const long made = bench::Allocations() - allocations, released = bench::Releases() - releases;
            if (frames.loading) {
                ++loadFrames;
                atLoads += made;
            } else if (frames.committed) {
                ++saveFrames;
                atSaves += made;
            } else {
                ++playFrames;
                inPlay += made;
                releasedInPlay += released;
                framesWith += made > 0 ? 1 : 0;
                mostInOneFrame = std::max(mostInOneFrame, made);
            }
            frames.Next();
        }
        state.counters["playFrames"] = static_cast<double>(playFrames);
        state.counters["loadFrames"] = static_cast<double>(loadFrames);
        state.counters["saveFrames"] = static_cast<double>(saveFrames);
        state.counters["allocationsInPlay"] = static_cast<double>(inPlay);
        state.counters["releasesInPlay"] = static_cast<double>(releasedInPlay);
        state.counters["playFramesThatAllocate"] = static_cast<double>(framesWith);
        state.counters["mostInOnePlayFrame"] = static_cast<double>(mostInOneFrame);
        state.counters["allocationsPerLoadFrame"] = static_cast<double>(atLoads) / std::max(1L, loadFrames);
        state.counters["allocationsPerSaveFrame"] = static_cast<double>(atSaves) / std::max(1L, saveFrames);
    }
}
BENCHMARK(BM_AllocationsInPlayLevels1To30)->Iterations(1)->Unit(benchmark::kSecond);

// Counts the frames in which anything of the ads happened: an ad event reported, or an ad on screen.
class AdFrames final : public engine::AdEventSink {
  public:
    AdFrames() { engine::AdEvents::Install(this); }
    ~AdFrames() override { engine::AdEvents::Install(nullptr); }
    void OnAdEvent(const engine::AdEvent&) override { happened = true; }
    bool happened = false;
};

// A run on the play board from one frame to the next.
bool Playing(Game&) {
    const Brivo::GameManager* game = Brivo::GameManager::Instance();
    const Brivo::BoardManager* boards = Brivo::BoardManager::Instance();
    return game && boards && game->gameIsRunning &&
           boards->CurrentBoardIs(Brivo::BoardManager::Board::gameplay);
}

// Levels 1-10 with the services on (the embedded server and its three ad networks, every ad watched to its
// end): a steady frame of play (the run on the play board before and after, no level load, no save point)
// allocates nothing, unless the ads did something in it (a load asked for or answered, an ad shown, paid or
// closed, an ad on screen). The ads' own threads may allocate.
void BM_AllocationsInPlayWithAdsLevels1To10(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        Game g(10, 0, true);
        AdFrames ads;
        FrameKinds frames(g);
        long playFrames = 0, adFrames = 0, inPlay = 0, mostInOneFrame = 0, shows = 0;
        while (!g.autoplay.Finished()) {
            const long allocations = bench::Allocations();
            const bool showing = engine::AdPresenter::IsShowing();
            const bool wasPlaying = Playing(g);
            ads.happened = false;
            g.Step();
            const long made = bench::Allocations() - allocations;
            const bool steady = wasPlaying && Playing(g) && !frames.loading && !frames.committed;
            if (ads.happened || showing || engine::AdPresenter::IsShowing()) {
                ++adFrames;
                shows += !showing && engine::AdPresenter::IsShowing() ? 1 : 0;
            } else if (steady) {
                ++playFrames;
                inPlay += made;
                mostInOneFrame = std::max(mostInOneFrame, made);
            }
            frames.Next();
        }
        state.counters["playFrames"] = static_cast<double>(playFrames);
        state.counters["adFrames"] = static_cast<double>(adFrames);
        state.counters["adsShown"] = static_cast<double>(shows);
        state.counters["allocationsInPlay"] = static_cast<double>(inPlay);
        state.counters["mostInOnePlayFrame"] = static_cast<double>(mostInOneFrame);
    }
}
BENCHMARK(BM_AllocationsInPlayWithAdsLevels1To10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
