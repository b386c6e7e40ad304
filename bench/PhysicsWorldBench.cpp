// Cost of a collision step with 200 kinematic bodies that each move a little every step, as the colliders of
// a busy level do. Also counts heap allocations through operator new per step: zero once the world is warm.
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include "CountingAllocator.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using engine::PhysicsWorld;
using engine::Quaternion;
using engine::ShapeDesc;
using engine::Vector3;

constexpr int kColumns = 20;
constexpr int kRows = 10;
// Boxes start half a unit apart and capsules turn and sway, so pairs keep entering and separating.
constexpr float kSpacing = 1.5f;
constexpr float kSway = 0.3f;

class SwayingBodies {
  public:
    SwayingBodies() {
        for (int i = 0; i < kColumns * kRows; ++i) {
            ShapeDesc shape = i % 2 ? ShapeDesc::Box({1, 1, 1}) : ShapeDesc::Capsule(0.4f, 1.6f, i % 3);
            ids_.push_back(world_.Add(shape, i % 5 == 0, static_cast<std::uintptr_t>(i)));
            homes_.push_back({(i % kColumns) * kSpacing, 0, (i / kColumns) * kSpacing});
        }
    }

    std::size_t Step() {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            const float phase = step_ * 0.05f + i * 0.7f;
            const Vector3 sway{kSway * std::sin(phase), 0, kSway * std::cos(phase * 1.3f)};
            world_.SetTransform(ids_[i], homes_[i] + sway, Quaternion::Euler(0, step_ * 2.0f + i * 10.0f, 0),
                                {1, 1, 1});
        }
        ++step_;
        return world_.Step().size();
    }

  private:
    PhysicsWorld world_;
    std::vector<PhysicsWorld::BodyId> ids_;
    std::vector<Vector3> homes_;
    int step_ = 0;
};

void BM_PhysicsWorldStep(benchmark::State& state) {
    SwayingBodies bodies;
    // Lets the pair buffers and Bullet's pools reach their steady size.
    for (int i = 0; i < 300; ++i)
        bodies.Step();
    const long allocationsBefore = bench::Allocations();
    std::size_t entries = 0;
    for (auto _ : state)
        entries += bodies.Step();
    state.counters["allocs_per_step"] = benchmark::Counter(
        static_cast<double>(bench::Allocations() - allocationsBefore), benchmark::Counter::kAvgIterations);
    state.counters["entries_per_step"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsWorldStep);

}  // namespace
