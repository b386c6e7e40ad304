/*
 * Tests ParticleSystem in two ways: by calling Simulate with chosen step lengths, and by running
 * engine frames with Step where activation, game time or sleeping matter. Make gives a silent
 * system with one fixed lifetime, so counts follow from emission and elapsed time, and Run
 * advances it in small steps. Tests set the public fields before Play or Emit, because a particle
 * keeps the lifetime it was emitted with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineTestKit.h"
#include "platform/render/ParticleSystem.h"

namespace engine {
namespace {

class ParticleSystemTest : public test::EngineFixture {
  protected:
    // A stopped system that emits only what a test asks for.
    ParticleSystem* Make(int capacity = 64, Vector3 position = {}) {
        GameObject* go = GameObject::Create("fx");
        go->transform()->SetPosition(position);
        // A system starts playing when its object becomes active, so it is stopped and emptied
        // before a test sets it up.
        auto* ps = go->AddComponent<ParticleSystem>(capacity);
        ps->Stop();
        ps->Clear();
        ps->rateOverTime = 0;
        // Equal limits leave no random spread, and 10 seconds outlast the 3.5-second burst runs,
        // so there the final count equals the number emitted.
        ps->startLifetimeMin = ps->startLifetimeMax = 10;
        return ps;
    }
    // The margin of 0.0001 absorbs rounding in the running sum: 0.25 seconds at 0.05 is five
    // steps, and without it a sum just below 0.25 would add a sixth.
    static void Run(ParticleSystem* ps, float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            ps->Simulate(step);
    }
};

TEST_F(ParticleSystemTest, PoolNeverGrowsPastItsCapacity) {
    ParticleSystem* ps = Make(10);
    const ParticleSystem::Particle* storage = ps->particles().data();
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 10);

    ps->Clear();
    // Asks for far more than fits: 100 at the start and 1000 x 0.05 = 50 in each step, against
    // room for 10. The particles outlive the 2 seconds simulated, so the pool stays full.
    ps->bursts = {{0, 100}};
    ps->rateOverTime = 1000;
    ps->looping = true;
    ps->Play();
    for (int i = 0; i < 40; ++i) {
        ps->Simulate(0.05f);
        ASSERT_LE(ps->particleCount(), 10);
    }
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_EQ(ps->maxParticles(), 10);
    EXPECT_EQ(ps->particles().data(), storage) << "the pool is never reallocated";
}

TEST_F(ParticleSystemTest, CapacityOutOfRangeIsLoggedAndClamped) {
    EXPECT_EQ(Make(0)->maxParticles(), 1);
    EXPECT_TRUE(errors.Saw("maxParticles"));
    EXPECT_EQ(Make(ParticleSystem::kMaxParticlesLimit + 1)->maxParticles(),
              ParticleSystem::kMaxParticlesLimit);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Make();
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    ps->Emit(5);
    // Applies only to the three particles emitted next; the first five keep 1 second. At 0.9
    // seconds all 8 live, at 1.1 the 3 later ones, at 2.1 none.
    ps->startLifetimeMin = ps->startLifetimeMax = 2;
    ps->Emit(3);
    Run(ps, 0.9f);
    EXPECT_EQ(ps->particleCount(), 8);
    Run(ps, 0.2f);
    EXPECT_EQ(ps->particleCount(), 3);
    Run(ps, 1.0f);
    EXPECT_EQ(ps->particleCount(), 0);
}

struct BurstCase {
    const char* name;
    std::vector<ParticleSystem::Burst> bursts;
    bool looping;
    float seconds;
    int expected;
};

// gtest finds this through the namespace of BurstCase and prints the name instead of the raw bytes
// of the parameter.
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleBurstTest : public ParticleSystemTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(ParticleBurstTest, BurstsFireOncePerCycle) {
    const BurstCase& c = GetParam();
    ParticleSystem* ps = Make(256);
    ps->duration = 1;
    ps->looping = c.looping;
    ps->bursts = c.bursts;
    ps->Play();
    Run(ps, c.seconds);
    EXPECT_EQ(ps->particleCount(), c.expected);
}

// With a cycle of 1 second, a loop run for 3.5 seconds starts cycles at 0, 1, 2 and 3, so a burst
// of 2 gives 8. A burst at exactly 1 still belongs to the cycle and fires; one at 1.5 lies past it
// and does not, even when looping.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleBurstTest,
                         testing::Values(BurstCase{"StartBurst", {{0, 5}}, false, 0.25f, 5},
                                         BurstCase{"LaterBurstNotYet", {{0, 5}, {0.5f, 3}}, false, 0.45f, 5},
                                         BurstCase{"LaterBurstFired", {{0, 5}, {0.5f, 3}}, false, 0.75f, 8},
                                         BurstCase{"BurstAtTheEnd", {{1, 4}}, false, 1.5f, 4},
                                         BurstCase{"OneShotDoesNotRepeat", {{0, 5}}, false, 3.5f, 5},
                                         BurstCase{"LoopRepeatsEachCycle", {{0, 2}}, true, 3.5f, 8},
                                         BurstCase{
                                             "BurstPastTheCycleNeverFires", {{1.5f, 9}}, true, 3.5f, 0}));

TEST_F(ParticleSystemTest, RateOverTimeEmitsSteadily) {
    ParticleSystem* ps = Make(256);
    ps->rateOverTime = 30;
    ps->duration = 2;
    ps->Play();
    // A step is worth half a particle, so fractions have to carry over between steps: 60 steps
    // give 30. Emission stops at 2 seconds, so the count after 3 seconds is 60 and not 90.
    Run(ps, 1, 1.0f / 60);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    Run(ps, 2, 1.0f / 60);
    EXPECT_NEAR(ps->particleCount(), 60, 1) << "emission ends with the one-shot cycle";
}

TEST_F(ParticleSystemTest, PlayingEndsWhenEmissionIsOverAndTheLastParticleDies) {
    ParticleSystem* ps = Make();
    ps->duration = 0.5f;
    ps->bursts = {{0, 3}};
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // Past the 0.5-second cycle but within the 1-second lifetime: emission is over, yet playing
    // lasts until the particles die, which the next run to 1.1 seconds covers.
    Run(ps, 0.6f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
    Run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->Play();
    Run(ps, 0.1f);
    EXPECT_EQ(ps->particleCount(), 3) << "a finished system plays again from the start";
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLetsParticlesFinish) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 100;
    ps->looping = true;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
    ps->Play();
    Run(ps, 0.2f);
    int alive = ps->particleCount();
    ASSERT_GT(alive, 0);
    ps->Stop();
    // Stop ends playing at once, even with living particles, unlike a system that runs out by
    // itself. The oldest are about 0.2 seconds old here, so 0.1 more kills none and another 0.5
    // takes all past their lifetime.
    EXPECT_FALSE(ps->isPlaying());
    Run(ps, 0.1f);
    EXPECT_EQ(ps->particleCount(), alive) << "nothing new, nothing died yet";
    Run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, SizeAndColourFollowTheirLifetimeCurves) {
    ParticleSystem* ps = Make();
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    ps->startSizeMin = ps->startSizeMax = 2;
    ps->sizeOverLifetimeStart = 1;
    ps->sizeOverLifetimeEnd = 0;
    ps->startColor = ps->startColorAlt = {1, 0.5f, 0, 1};
    ps->colorOverLifetimeStart = Color::white();
    ps->colorOverLifetimeEnd = Color::clear();
    ps->Emit(1);
    EXPECT_FLOAT_EQ(ps->SizeOf(ps->particles()[0]), 2);
    Run(ps, 0.5f, 0.25f);
    // Halfway through life the size is 2 x 0.5 = 1. The start colour is multiplied by the midpoint
    // of white and clear, 0.5 in each channel, so green becomes 0.5 x 0.5 = 0.25.
    const ParticleSystem::Particle& p = ps->particles()[0];
    EXPECT_NEAR(ps->SizeOf(p), 1, 1e-4f);
    const Color colour = ps->ColorOf(p);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.g, 0.25f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, SphereEmitsAroundTheObjectMovingOutward) {
    ParticleSystem* ps = Make(200, {10, 0, 0});
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->shapeRadius = 1;
    ps->startSpeedMin = 1;
    ps->startSpeedMax = 3;
    ps->Emit(200);
    const Vector3 centre{10, 0, 0};
    for (const ParticleSystem::Particle& p : ps->particles()) {
        EXPECT_LE(Vector3::Distance(p.position, centre), 1 + 1e-4f);
        EXPECT_GE(Vector3::Dot(p.velocity, p.position - centre), -1e-4f);
        EXPECT_GE(p.velocity.magnitude(), 1 - 1e-4f);
        EXPECT_LE(p.velocity.magnitude(), 3 + 1e-4f);
    }
}

TEST_F(ParticleSystemTest, ConeEmitsAlongTheObjectsForward) {
    ParticleSystem* ps = Make(100);
    ps->transform()->SetEulerAngles({0, 90, 0});  // forward becomes +X
    ps->shape = ParticleSystem::Shape::Cone;
    ps->coneAngle = 20;
    ps->Emit(100);
    // The angle is measured from the axis to the edge of the cone, so the full opening is 40
    // degrees.
    for (const ParticleSystem::Particle& p : ps->particles())
        EXPECT_LE(Vector3::Angle(p.velocity, Vector3::right()), 20 + 1e-2f);
}

TEST_F(ParticleSystemTest, GravityPullsDownInWorldSpace) {
    ParticleSystem* ps = Make();
    ps->transform()->SetEulerAngles({0, 0, 180});  // upside down: gravity still points to world -Y
    ps->shape = ParticleSystem::Shape::Point;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->gravityModifier = 1;
    ps->Emit(1);
    Run(ps, 1, 0.01f);
    Vector3 p = ps->particles()[0].position;
    EXPECT_NEAR(p.x, 0, 1e-4f);
    // Free fall for 1 second covers 0.5 x 9.81 = 4.905. Summing steps of 0.01 can be off by about
    // 9.81 x 0.01 / 2 = 0.05, which the tolerance has to admit.
    EXPECT_NEAR(p.y, -0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 0.01f);
}

TEST_F(ParticleSystemTest, LocalSimulationMovesWithTheObject) {
    ParticleSystem* ps = Make(10, {5, 0, 0});
    ps->simulateInWorldSpace = false;
    ps->shape = ParticleSystem::Shape::Point;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->Emit(1);
    // A local particle is stored relative to the object, so it sits at zero although the object is
    // at x = 5, and it follows the object to 7. In world space particleToWorld changes nothing.
    EXPECT_EQ(ps->particles()[0].position, Vector3::zero());
    ps->transform()->SetPosition({7, 0, 0});
    Vector3 world = ps->particleToWorld().MultiplyPoint(ps->particles()[0].position);
    EXPECT_NEAR(world.x, 7, 1e-5f);

    ps->simulateInWorldSpace = true;
    Vector3 same = ps->particleToWorld().MultiplyPoint({1, 2, 3});
    EXPECT_EQ(same, (Vector3{1, 2, 3}));
}

TEST_F(ParticleSystemTest, PlayOnAwakeRestartsOnEachActivation) {
    GameObject* go = GameObject::Create("firework");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>(32);
    ps->rateOverTime = 0;
    ps->bursts = {{0, 6}};
    ps->startLifetimeMin = ps->startLifetimeMax = 5;
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    Step(3);
    EXPECT_EQ(ps->particleCount(), 6);
    go->SetActive(false);
    // Activation clears the pool before it restarts, and the burst waits for the next update, so
    // the count goes to 0 and then to 6, not 12.
    go->SetActive(true);
    EXPECT_EQ(ps->particleCount(), 0) << "cleared";
    Step(3);
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(ParticleSystemTest, UpdateCountsGameTimeUnlessUnscaled) {
    ParticleSystem* scaled = Make();
    ParticleSystem* unscaled = Make();
    unscaled->useUnscaledTime = true;
    for (ParticleSystem* ps : {scaled, unscaled}) {
        ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
        ps->Emit(1);
    }
    Step();
    e.time().timeScale = 0;
    Step(60);
    EXPECT_EQ(scaled->particleCount(), 1) << "game time stands still";
    EXPECT_EQ(unscaled->particleCount(), 0);
}

TEST_F(ParticleSystemTest, IdleSystemSleepsUntilItPlaysOrEmitsAgain) {
    ParticleSystem* ps = Make();
    ps->duration = 0.1f;
    ps->bursts = {{0, 2}};
    ps->startLifetimeMin = ps->startLifetimeMax = 0.2f;
    Step();
    EXPECT_FALSE(ps->updating()) << "nothing to simulate";
    // Both ways of waking run on the same system. By the Emit round the cycle is over, so the
    // burst does not fire and the count is 2, not 4.
    for (const bool play : {true, false}) {
        SCOPED_TRACE(play ? "Play" : "Emit");
        if (play)
            ps->Play();
        else
            ps->Emit(2);
        EXPECT_TRUE(ps->updating());
        Step();
        EXPECT_EQ(ps->particleCount(), 2) << "updated in the frame it woke up in";
        Step(20);
        EXPECT_EQ(ps->particleCount(), 0) << "the particles lived out their lives";
        EXPECT_FALSE(ps->updating());
    }
}

// Particles move when they are read. Read after every step (each step then moves them at once) or only at
// the end, they end in the same place bit for bit: across changes of the step's length, more changes than the
// record of steps holds, emissions between steps, deaths that reorder the pool, and gravity that turns with
// a turning object in local space.
TEST_F(ParticleSystemTest, ParticlesReadLateEndWhereParticlesReadEveryStepDo) {
    for (const bool worldSpace : {true, false}) {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        const auto make = [&] {
            ParticleSystem* ps = Make(64, {1, 2, 3});
            // One seed for both systems gives them the same particles, so a difference at the end
            // comes from when they were read.
            ps->SetRandomSeed(11);
            ps->simulateInWorldSpace = worldSpace;
            ps->gravityModifier = 0.7f;
            ps->startLifetimeMin = 0.1f;
            ps->startLifetimeMax = 1.2f;
            ps->startSpeedMin = 1;
            ps->startSpeedMax = 4;
            return ps;
        };
        ParticleSystem* everyStep = make();
        ParticleSystem* late = make();
        for (int i = 0; i < 150; ++i) {
            // Runs of one length, then a dozen lengths of their own.
            const float dt = i % 40 < 25 ? 1.0f / 60 : 0.004f + 0.001f * static_cast<float>(i % 13);
            for (ParticleSystem* ps : {everyStep, late}) {
                if (!worldSpace)
                    ps->transform()->Rotate({0, 0, 3});
                // Emits 5 x 12 = 60 over the 150 steps, within the capacity of 64, so no particle
                // is dropped.
                if (i % 30 == 0)
                    ps->Emit(12);
                ps->Simulate(dt);
            }
            // This read is what moves the particles of everyStep. Reading late inside the loop as
            // well would make both take the same path, and the comparison would show nothing.
            ASSERT_FALSE(everyStep->particles().empty()) << "step " << i;
        }
        const auto a = everyStep->particles();
        const auto b = late->particles();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Bytes are compared, so even 0 against -0 counts as a difference. Matching by index
            // also requires that deaths reorder both pools alike.
            EXPECT_EQ(std::memcmp(&a[i].position, &b[i].position, sizeof(Vector3)), 0) << "particle " << i;
            EXPECT_EQ(std::memcmp(&a[i].velocity, &b[i].velocity, sizeof(Vector3)), 0) << "particle " << i;
            EXPECT_EQ(a[i].age, b[i].age);
        }
    }
}

}  // namespace
}  // namespace engine
