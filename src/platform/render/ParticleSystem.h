// A particle effect: settings, a fixed pool of particles made when the component is created, and a CPU
// simulation stepped from Update (game time, or real time when useUnscaledTime). Nothing is allocated after
// creation; a system that is full drops the particles it cannot hold.
//
// Playing: Play() starts a cycle of `duration` seconds that emits rateOverTime particles a second plus the
// bursts at their times; a looping system starts the next cycle, another stops emitting and stops playing
// once its last particle has died. Stop() ends emission and leaves live particles to finish; Clear() removes
// them. With playOnAwake the system clears and plays each time it becomes enabled on an active object. An
// idle system (not playing, no particles) turns its update off until it plays or emits again.
//
// Each particle starts at a point of the emission shape (local to the object, turned and placed by its
// Transform) moving outward at a speed drawn from [startSpeedMin, startSpeedMax], lives for a time drawn from
// [startLifetimeMin, startLifetimeMax], is pulled by gravityModifier x 9.81 units/s^2 downward (world -Y),
// and over its life its size goes from startSize x sizeOverLifetimeStart to startSize x sizeOverLifetimeEnd
// and its colour from startColor x colorOverLifetimeStart to startColor x colorOverLifetimeEnd
// (component-wise). The system's random draws come from its own generator, never from the game's global
// sequence.
//
// A step ages the particles at once (a particle's death decides the count and the order of the others) but
// only records its motion; the positions and velocities take the recorded steps, in order and by the same
// operations, when they are read (`particles()`) or before new particles join them. The renderer reads them
// every frame it draws; a headless run never does, and pays only for the ageing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/RandomGenerator.h"

namespace engine {

class Material;
struct Sprite;

class ParticleSystem final : public Behaviour {
  public:
    enum class Shape {
        Point,
        Sphere,  // from anywhere inside `shapeRadius`, moving away from the centre
        Cone,    // from a disc of `shapeRadius` across local +Z, moving within coneAngle of +Z
    };
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    struct Particle {
        Vector3 position;  // world space, or the object's local space when not simulateInWorldSpace
        Vector3 velocity;
        float startSize = 0;
        Color startColor;
        float age = 0;
        float lifetime = 1;
    };

    static constexpr int kDefaultMaxParticles = 256;
    static constexpr int kMaxParticlesLimit = 65536;

    // A capacity outside 1..kMaxParticlesLimit is logged and clamped.
    explicit ParticleSystem(int maxParticles = kDefaultMaxParticles);

    // Settings; change them while building, or between plays.
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool simulateInWorldSpace = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    float startLifetimeMin = 1, startLifetimeMax = 1;
    float startSpeedMin = 5, startSpeedMax = 5;
    float startSizeMin = 1, startSizeMax = 1;
    // Each particle starts with a random mix of the two.
    Color startColor = Color::white();
    Color startColorAlt = Color::white();
    float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd = Color::white();
    float gravityModifier = 0;
    Shape shape = Shape::Sphere;
    float shapeRadius = 1;
    float coneAngle = 25;  // degrees
    // How a particle looks: a camera-facing square of the sprite (null: a soft circle), optionally tinted by
    // a material's colour.
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<Material> material;
    // Adds its light to what is behind it instead of covering it (sparks, flashes).
    bool additive = false;
    // Stretches each particle along its motion on screen by its speed x stretch (0: square).
    float stretch = 0;

    void Play();
    void Stop();
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the system by `dt` seconds (Update does this every frame).
    void Simulate(float dt);
    // Restarts the generator, for repeatable effects.
    void SetRandomSeed(int seed) { random_.InitState(seed); }

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return count_; }
    int maxParticles() const { return static_cast<int>(pool_.size()); }
    // The live particles, moved up to the last step.
    std::span<const Particle> particles() const {
        CatchUp();
        return {pool_.data(), static_cast<std::size_t>(count_)};
    }
    // A particle's diameter in world units and its colour at its age, worked out when they are drawn rather
    // than every step: nothing else reads them.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    // Maps particle positions to the world: identity when simulating in world space, else the object's
    // local-to-world matrix.
    Matrix4x4 particleToWorld() const;

    void OnEnable() override;
    void Update() override;

  private:
    // Steps of one motion: the pull of gravity over a step and the step's length.
    struct Motion {
        Vector3 fall;
        float dt = 0;
    };
    // A run of steps with the same motion, bit for bit.
    struct MotionRun {
        Motion motion;
        std::uint32_t steps = 0;
    };
    static constexpr std::size_t kMotionRuns = 8;

    void EmitOne();
    void StartCycle();
    // Adds one step to the motion the live particles have still to take.
    void Record(Motion motion);
    // Moves the live particles by the recorded steps.
    void CatchUp() const;

    mutable std::vector<Particle> pool_;
    mutable std::array<MotionRun, kMotionRuns> runs_{};
    mutable std::size_t runCount_ = 0;
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    std::vector<bool> burstDone_;
    RandomGenerator random_{1};
};

}  // namespace engine
