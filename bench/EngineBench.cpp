// Costs of the engine core: a frame of a busy scene, resuming routines, raising events, and the heap
// allocations of a steady frame of a pooled scene (reported as a counter; it must stay at zero).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace {

using namespace engine;

class Spinner final : public Behaviour {
  public:
    float speed = 30.0f;
    void Update() override { transform()->Rotate({0, speed * Time::deltaTime(), 0}); }
};

class Waiter final : public Behaviour {
  public:
    void Start() override { StartRoutine("Loop", Loop()); }
    Routine Loop() {
        while (true)
            co_await NextFrame();
    }
};

class Blinker final : public Behaviour {
  public:
    // Restarts a short timed routine every frame, as a pooled effect restarts its animation.
    void Update() override { RestartRoutine("Blink", Blink()); }
    Routine Blink() { co_await WaitForSeconds(0.05f); }
};

struct Scene {
    Engine engine;
    explicit Scene(int behaviours, int colliders) {
        for (int i = 0; i < behaviours; ++i) {
            GameObject* go = GameObject::Create("B" + std::to_string(i));
            go->transform()->SetLocalPosition(
                {static_cast<float>(i % 50) * 3.0f, 0, static_cast<float>(i / 50)});
            go->AddComponent<Spinner>()->speed = 10.0f + static_cast<float>(i % 7);
            if (i < colliders)
                go->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        }
    }
    void Step() {
        engine.simulatedClock()->Advance(1.0 / 60.0);
        engine.Frame();
    }
};

void BM_FrameBusyScene(benchmark::State& state) {
    Scene scene(2000, 200);
    for (int i = 0; i < 10; ++i)
        scene.Step();
    for (auto _ : state)
        scene.Step();
    state.SetLabel("2000 behaviours, 200 colliders");
}
BENCHMARK(BM_FrameBusyScene)->Unit(benchmark::kMicrosecond);

void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        GameObject::Create("R")->AddComponent<Waiter>();
    for (int i = 0; i < 3; ++i) {
        engine.simulatedClock()->Advance(1.0 / 60.0);
        engine.Frame();
    }
    for (auto _ : state) {
        engine.simulatedClock()->Advance(1.0 / 60.0);
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Listener {
    int hits = 0;
    void Hit(int v) { hits += v; }
};

void BM_EventRaise(benchmark::State& state) {
    Event<int> event;
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (auto& l : listeners)
        event.Add(&l, &Listener::Hit);
    for (auto _ : state)
        event.Invoke(1);
    benchmark::DoNotOptimize(listeners.front().hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventRaise)->Arg(8)->Arg(64);

// A pooled scene: movers, colliders and behaviours that restart timed routines every frame. After warm-up a
// frame must not touch the heap.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    Scene scene(500, 100);
    for (int i = 0; i < 50; ++i)
        GameObject::Create("Blink")->AddComponent<Blinker>();
    for (int i = 0; i < 120; ++i)
        scene.Step();
    const long before = bench::Allocations();
    long frames = 0;
    for (auto _ : state) {
        scene.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
