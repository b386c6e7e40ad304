// Cost of the desktop renderer: CPU time to draw one frame of 500 mesh renderers under a full canvas (images
// of every shape and texts), and of a frame of the game itself in play at level 30 (the bot at the
// controls); the draw calls each takes, and the heap allocations of a steady frame (a counter that must stay
// at zero). Needs a display (Xvfb will do); without one it reports an error and measures nothing. The GPU
// side is left out: under a software rasteriser it says nothing about a phone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "../CountingAllocator.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "app/desktop/DesktopWindow.h"
#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/desktop/Renderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace engine;

constexpr int kWidth = 540, kHeight = 960;

void BuildMeshes(int count) {
    GameObject::Create("Camera")->AddComponent<Camera>()->clearFlags = Camera::ClearFlags::Skybox;
    auto sky = Material::Create("Sky", "Gradient");
    sky->SetColor("_ColorTop", Color::Hex(0x4d8ceb));
    sky->SetColor("_ColorBot", Color::Hex(0xfccc9e));
    RenderSettings::skybox = sky;
    RenderSettings::fog = true;
    const std::shared_ptr<const Mesh> meshes[] = {Mesh::Box(), Mesh::Cylinder(), Mesh::Capsule(),
                                                  Mesh::CoinDisc()};
    const auto shared = Material::Create("Shared", "Universal");
    for (int i = 0; i < count; ++i) {
        GameObject* object = GameObject::Create("Mesh" + std::to_string(i));
        object->transform()->SetLocalPosition({static_cast<float>(i % 20 - 10) * 2.0f,
                                               static_cast<float>(i % 3),
                                               10.0f + static_cast<float>(i / 20) * 2});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = meshes[i % 4];
        renderer->SetSharedMaterial(shared);
        // Every renderer has its own colour, as the cars and train pieces do.
        renderer->SetColor({0.3f + 0.002f * static_cast<float>(i % 300), 0.6f, 0.8f, 1});
    }
}

void BuildCanvas() {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    const std::shared_ptr<const Sprite> sprites[] = {nullptr, Sprite::RoundedRectangle("r", 0.3f),
                                                     Sprite::Circle("c"), Sprite::Ring("g", 0.2f),
                                                     Sprite::Icon("coin")};
    for (int i = 0; i < 60; ++i) {
        GameObject* object = GameObject::Create("Image" + std::to_string(i), root->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->size = {160, 90};
        rect->SetLocalPosition(
            {static_cast<float>(i % 6) * 170 - 425, static_cast<float>(i / 6) * 180 - 850});
        auto* image = object->AddComponent<Image>();
        image->sprite = sprites[i % 5];
        image->color = {1, 1, 1, 0.8f};
        if (i % 7 == 0) {
            image->fillMethod = Image::FillMethod::Radial360;
            image->fillAmount = 0.6f;
        }
        if (i % 2 == 0) {
            GameObject* label = GameObject::Create("Text" + std::to_string(i), object->transform());
            auto* text = label->AddComponent<Text>();
            text->text = "Level " + std::to_string(i);
            text->fontSize = 40;
            text->outline = i % 4 == 0;
            text->shadow = i % 4 == 2;
        }
    }
}

// The benchmark's window and its renderer; false, with the benchmark skipped, when there is no display or
// either cannot be made.
bool OpenRenderer(benchmark::State& state, app::DesktopWindow& window, std::unique_ptr<Renderer>& renderer) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return false;
    }
    std::string error;
    if (!window.Open("Brivo renderer bench", kWidth, kHeight, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    renderer = Renderer::Create(window.gles(), Renderer::DefaultFontPath(), &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // Multisampled as the game's frames are.
    state.SetLabel(window.Describe(renderer->SetMultisampling(4)));
    return true;
}

// The last frame's draw calls, instances and quads, and the heap allocations of a frame on average.
void Report(benchmark::State& state, const Renderer& renderer, long allocations) {
    const Renderer::Stats& stats = renderer.stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["quads"] = stats.quads;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_RenderFrame(benchmark::State& state) {
    app::DesktopWindow window;
    std::unique_ptr<Renderer> renderer;
    if (!OpenRenderer(state, window, renderer))
        return;
    Engine engine;
    engine.input().SetScreenSize(kWidth, kHeight);
    BuildMeshes(static_cast<int>(state.range(0)));
    BuildCanvas();
    engine.simulatedClock()->Advance(1.0 / 60);
    engine.Frame();
    // Uploads the meshes and grows the per-frame lists to their steady size.
    for (int i = 0; i < 3; ++i)
        renderer->Render(kWidth, kHeight);

    long allocations = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        renderer->Render(kWidth, kHeight);
        allocations += bench::Allocations() - before;
        // Keeps the driver's queue short, so that it does not stall a later frame's submission. Left out of
        // the allocation count: a software driver allocates as it rasterises.
        window.Swap();
    }
    Report(state, *renderer, allocations);
    RenderSettings::Reset();
}
BENCHMARK(BM_RenderFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

// The game headless on a fresh data folder, the bot at the controls, drawn by the renderer of a window.
struct Game {
    Game() : autoplay(0, &out) {
        dir = std::filesystem::temp_directory_path() / "brivo_renderer_bench";
        std::filesystem::remove_all(dir);
        app::Options options;
        options.headless = true;
        options.dataDir = dir.string();
        options.width = kWidth;
        options.height = kHeight;
        session = std::make_unique<app::GameSession>(options, std::make_unique<SimulatedClock>());
        std::string error;
        if (session->Init(error))
            Log::Error("bench: " + error);
    }
    ~Game() {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    void Step() {
        session->engine().simulatedClock()->Advance(1.0 / 60.0);
        autoplay.BeforeFrame(session->engine());
        session->Step();
    }
    // Steps until `level` (0-based) runs with a few cars parked.
    bool PlayUntilCarsPark(int level, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            const Brivo::GameManager* game = Brivo::GameManager::Instance();
            const Brivo::CarsCannon* cannon = Brivo::CarsCannon::Instance();
            const Brivo::LevelManager* levels = Brivo::LevelManager::Instance();
            if (game && cannon && levels && levels->isLevelLoaded && !levels->loadingLevel &&
                Brivo::LevelManager::currentLevelID() == level && game->gameIsRunning &&
                cannon->parkedCars >= 3)
                return true;
        }
        return false;
    }

    std::ostringstream out;
    app::Autoplay autoplay;
    std::filesystem::path dir;
    std::unique_ptr<app::GameSession> session;
};

// Level 30 in play: four platforms with their trains, a full queue, cars driving and parking.
void BM_RenderLevel30InPlay(benchmark::State& state) {
    app::DesktopWindow window;
    std::unique_ptr<Renderer> renderer;
    if (!OpenRenderer(state, window, renderer))
        return;
    Log::SetStderrEnabled(false);
    Game g;
    g.PlayUntilCarsPark(0, 600);
    ObscuredPrefs::SetInt("currentLevelID", 29);
    Brivo::LevelManager::Instance()->ReloadLevel();
    if (!g.PlayUntilCarsPark(29, 60 * 30)) {
        state.SkipWithError("level 30 did not get going");
        return;
    }
    // Two seconds of play drawn first: the level's meshes are uploaded, its shader variants compiled, and a
    // software driver has built its code for every state the frames use.
    for (int i = 0; i < 120; ++i) {
        g.Step();
        renderer->Render(kWidth, kHeight);
        window.Swap();
    }

    long allocations = 0;
    int mostDrawCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.Step();
        state.ResumeTiming();
        const long before = bench::Allocations();
        renderer->Render(kWidth, kHeight);
        allocations += bench::Allocations() - before;
        mostDrawCalls = std::max(mostDrawCalls, renderer->stats().drawCalls);
        state.PauseTiming();
        window.Swap();
        state.ResumeTiming();
    }
    Report(state, *renderer, allocations);
    state.counters["most_draw_calls"] = mostDrawCalls;
    state.counters["shader_variants"] = renderer->stats().shaderVariants;
    Log::SetStderrEnabled(true);
}
BENCHMARK(BM_RenderLevel30InPlay)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
