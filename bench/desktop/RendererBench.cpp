// Cost of the desktop renderer: CPU time to draw one frame of 500 mesh renderers under a full canvas (images
// of every shape and texts), the draw calls it takes, and the heap allocations of a steady frame (a counter
// that must stay at zero). Needs a display (Xvfb will do); without one it reports an error and measures
// nothing. The GPU side is left out: under a software rasteriser it says nothing about a phone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../CountingAllocator.h"
#include "app/desktop/DesktopWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/desktop/Renderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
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

void BM_RenderFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    app::DesktopWindow window;
    std::string error;
    if (!window.Open("Brivo renderer bench", kWidth, kHeight, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto renderer = Renderer::Create(window.gles(), Renderer::DefaultFontPath(), &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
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
    const Renderer::Stats& stats = renderer->stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["quads"] = stats.quads;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetLabel(window.description());
    RenderSettings::Reset();
}
BENCHMARK(BM_RenderFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
