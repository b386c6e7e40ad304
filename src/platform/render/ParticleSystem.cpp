/*
 * Steps a pool of particles whose first `count_` entries are alive. Simulate ages them, records
 * the step's motion, then walks the emission cycle, where Emit adds particles for bursts and for
 * the rate. Recorded motion belongs to the particles that lived through it, so CatchUp has to
 * apply it before a newcomer joins. `emitting_` ends with the cycle or Stop, while `playing_` can
 * last until the last particle dies.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
// Keeps a looping system with a tiny duration from spinning through thousands of cycles in one step.
constexpr float kMinimumDuration = 0.01f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Ages `count` particles by `dt`, a dead one taking the place of the last; returns the live count.
// A loop of its own, on locals: inside Simulate the members and `dt` would be read again for each particle.
int Age(ParticleSystem::Particle* particles, int count, float dt) {
    ParticleSystem::Particle* p = particles;
    ParticleSystem::Particle* end = particles + count;
    while (p < end) {
        p->age += dt;
        if (p->age >= p->lifetime) {
            *p = *--end;
            // The particle moved in comes from the end and has not been aged yet, so it is looked
            // at before `p` advances.
            continue;
        }
        ++p;
    }
    return static_cast<int>(end - particles);
}

// Moves `count` particles by `steps` steps of `fall` and `dt`: the operations a step made on each particle.
void Move(ParticleSystem::Particle* particles, int count, Vector3 fall, float dt, std::uint32_t steps) {
    for (ParticleSystem::Particle* p = particles; p < particles + count; ++p) {
        Vector3 velocity = p->velocity;
        Vector3 position = p->position;
        // Repeats the steps one by one, so the rounding matches moving at once. The velocity
        // changes first: from rest, with a fall of -1 and `dt` 0.5, it becomes -1, then -2, and
        // the height -0.5, then -1.5.
        for (std::uint32_t i = 0; i < steps; ++i) {
            velocity += fall;
            position += velocity * dt;
        }
        p->velocity = velocity;
        p->position = position;
    }
}

}  // namespace

ParticleSystem::ParticleSystem(int maxParticles) {
    if (maxParticles < 1 || maxParticles > kMaxParticlesLimit) {
        Log::Error("[ParticleSystem] maxParticles " + std::to_string(maxParticles) + " out of range 1.." +
                   std::to_string(kMaxParticlesLimit));
        maxParticles = std::clamp(maxParticles, 1, kMaxParticlesLimit);
    }
    pool_.resize(static_cast<std::size_t>(maxParticles));
}

void ParticleSystem::StartCycle() {
    time_ = 0;
    emitDebt_ = 0;
    emitting_ = true;
    playing_ = true;
    SetUpdating(true);
}

// A call while emission runs does not restart the cycle. Particles left from an earlier cycle live
// on.
void ParticleSystem::Play() {
    if (!emitting_)
        StartCycle();
}

void ParticleSystem::Stop() {
    emitting_ = false;
    playing_ = false;
}

void ParticleSystem::Clear() {
    count_ = 0;
    runCount_ = 0;
}

void ParticleSystem::Emit(int count) {
    // New particles take none of the steps recorded before them.
    if (count > 0)
        CatchUp();
    for (int i = 0; i < count && count_ < maxParticles(); ++i)
        EmitOne();
    if (count_ > 0)
        SetUpdating(true);
}

void ParticleSystem::EmitOne() {
    Vector3 position;
    Vector3 direction;
    auto unitVector = [this] {
        float z = random_.Range(-1.0f, 1.0f);
        float angle = random_.Range(0.0f, 2 * Mathf::PI);
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3{r * std::cos(angle), r * std::sin(angle), z};
    };
    switch (shape) {
        case Shape::Point:
            direction = unitVector();
            break;
        case Shape::Sphere:
            direction = unitVector();
            // The cube root spreads the points evenly through the volume: a draw of 0.125 gives
            // half the radius, and the inner half holds an eighth of the volume.
            position = direction * (shapeRadius * std::cbrt(random_.value()));
            break;
        case Shape::Cone: {
            float angle = random_.Range(0.0f, 2 * Mathf::PI);
            // The square root does the same for a disc: a draw of 0.25 gives half the radius. At a
            // radius of 0 there is no rim, so the tilt takes a draw of its own.
            float share = std::sqrt(random_.value());
            position = Vector3{std::cos(angle), std::sin(angle), 0} * (shapeRadius * share);
            // Particles from the rim leave at the full cone angle, those from the centre straight ahead.
            float tilt = coneAngle * Mathf::Deg2Rad * (shapeRadius > 0 ? share : random_.value());
            direction = {std::sin(tilt) * std::cos(angle), std::sin(tilt) * std::sin(angle), std::cos(tilt)};
            break;
        }
    }
    float speed = random_.Range(startSpeedMin, startSpeedMax);
    Particle& p = pool_[static_cast<std::size_t>(count_++)];
    if (simulateInWorldSpace) {
        p.position = transform()->TransformPoint(position);
        p.velocity = transform()->TransformDirection(direction) * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    p.age = 0;
    // Stays above 0 because SizeOf and ColorOf divide by it.
    p.lifetime = std::max(1e-3f, random_.Range(startLifetimeMin, startLifetimeMax));
    p.startSize = random_.Range(startSizeMin, startSizeMax);
    p.startColor = Color::Lerp(startColor, startColorAlt, random_.value());
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0))
        return;

    Vector3 gravity = Vector3::down() * (kGravity * gravityModifier);
    if (!simulateInWorldSpace)
        gravity = transform()->InverseTransformDirection(gravity);
    // Ageing and recording come before emission, so particles born in this step start at age 0 and
    // take none of its motion.
    count_ = Age(pool_.data(), count_, dt);
    Record({gravity * dt, dt});

    const float cycle = std::max(duration, kMinimumDuration);
    float remaining = dt;
    while (emitting_ && remaining > 0) {
        // The step is cut at the cycle's end: with a duration of 1, time 0.9 and `dt` 0.3, a
        // looping system runs 0.1, then 0.2 of the next cycle.
        float step = std::min(remaining, cycle - time_);
        float from = time_, to = time_ + step;
        // A burst on the border of two steps belongs to the later one, except at the cycle's end,
        // where no later step would fire it. Bursts set past the cycle do not fire.
        for (const Burst& burst : bursts)
            if (burst.time >= from && (burst.time < to || (to >= cycle && burst.time <= cycle)))
                Emit(burst.count);
        // The fraction is carried over: at a rate of 10 and steps of 0.25, 2.5 are due, so 2 are
        // emitted and 0.5 waits; the next step emits 3.
        emitDebt_ += rateOverTime * step;
        int due = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        time_ = to;
        remaining -= step;
        if (time_ >= cycle) {
            if (looping) {
                time_ = 0;
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && count_ == 0)
        playing_ = false;
}

void ParticleSystem::Record(Motion motion) {
    if (count_ == 0) {
        runCount_ = 0;
        return;
    }
    if (runCount_ > 0) {
        MotionRun& last = runs_[runCount_ - 1];
        if (std::memcmp(&last.motion, &motion, sizeof motion) == 0 &&
            last.steps < std::numeric_limits<std::uint32_t>::max()) {
            ++last.steps;
            return;
        }
    }
    // CatchUp empties the table, which keeps the index below in range. Steady frame times stay in
    // one run; eight steps that differ in turn fill the table.
    if (runCount_ == runs_.size())
        CatchUp();
    runs_[runCount_++] = {motion, 1};
}

void ParticleSystem::CatchUp() const {
    for (std::size_t i = 0; i < runCount_; ++i)
        Move(pool_.data(), count_, runs_[i].motion.fall, runs_[i].motion.dt, runs_[i].steps);
    runCount_ = 0;
}

// A live particle's share is below 1, as Age removes it at its lifetime. With a size going from 1
// to 0, age 0.5 of 2 gives 0.75 of the start size.
float ParticleSystem::SizeOf(const Particle& p) const {
    return p.startSize * Mathf::Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, p.age / p.lifetime);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Multiply(p.startColor,
                    Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, p.age / p.lifetime));
}

Matrix4x4 ParticleSystem::particleToWorld() const {
    return simulateInWorldSpace ? Matrix4x4{} : transform()->localToWorldMatrix();
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake)
        return;
    Clear();
    StartCycle();
}

// An idle system (not playing, no particles) turns its update off until it plays or emits again: most
// effects of a level wait for their moment.
void ParticleSystem::Update() {
    if (!playing_ && count_ == 0) {
        SetUpdating(false);
        return;
    }
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine
