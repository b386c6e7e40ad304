/*
 * Lays out single platform pieces from fixed random seeds and checks the trains, rails, parking
 * fill and road angle that Initialize draws. Each piece is instantiated from the level's own
 * resource and is bare until Initialize is called with the chunk, the counts and the ranges. Where
 * a result is a random draw, the tests repeat over several seeds and check bounds or relations,
 * not exact values.
 */
#include "level/LevelTestKit.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "presentation/PlatformParticles.h"

namespace level::test {
namespace {

class PlatformFixture : public LevelFixture {
  protected:
    // The level is set before the piece is created, so every layout here is made under level 3.
    // The search includes inactive children, so the platform is found even if it is switched off.
    Brivo::Platform* NewPlatform() {
        SetLevel(3);
        engine::GameObject* piece =
            engine::Instantiate(engine::Resources::Load(ScenePrefabsManager::kPiecePath));
        return piece->GetComponentInChildren<Brivo::Platform>(true);
    }
    static int Taken(const Brivo::Platform& p) {
        int n = 0;
        for (bool taken : p.takenSlots())
            n += taken ? 1 : 0;
        return n;
    }
};

TEST_F(PlatformFixture, SlotSearchTakesDistinctSlotsAndReportsWhenThereAreNone) {
    struct Case {
        int trains, expectedTaken;
        bool logged;
    };
    // Two rails give four slots, so a fifth train finds none: four stay taken and the error is
    // logged. The log is cleared for each case so that a line from an earlier layout cannot count
    // for this one.
    for (const Case c : {Case{3, 3, false}, Case{4, 4, false}, Case{5, 4, true}}) {
        errors.lines.clear();
        engine::Random::InitState(77);
        Brivo::Platform* p = NewPlatform();
        p->Initialize(1, 2, c.trains, 0.2f, 0.4f, 40, 50, false, 0.5f);
        EXPECT_EQ(p->takenSlots().size(), 4u);
        EXPECT_EQ(Taken(*p), c.expectedTaken) << c.trains << " trains";
        EXPECT_EQ(errors.Saw("[Zelmo] wd exp (trainCountOnRails)"), c.logged) << c.trains << " trains";
    }
}

// With four trains the range 0.3 to 0.6 becomes 0.3 * 0.33 = 0.099 to 0.6 * 0.66 = 0.396, and a
// requested parking fill of 1 ends between 0.33 and 0.66. With one train both the range and the
// parking fill stay as passed in.
TEST_F(PlatformFixture, FourTrainsShrinkTheFillRangeAndCutTheParking) {
    struct Case {
        int rails, trains;
        float lo, hi;
        bool cut;
    };
    // One train on one rail keeps 8 pieces (not over 12) and three trains are not over 3: no cut then only
    // when no holder carries both trains.
    for (const Case c : {Case{3, 4, 0.3f * 0.33f, 0.6f * 0.66f, true}, Case{1, 1, 0.3f, 0.6f, false}}) {
        for (int seed = 0; seed < 20; ++seed) {
            engine::Random::InitState(seed);
            Brivo::Platform* p = NewPlatform();
            p->Initialize(1, c.rails, c.trains, 0.3f, 0.6f, 40, 50, false, 1.0f);
            for (const auto& holder : p->trains1) {
                if (!holder || holder->trainTypeID < 0)
                    continue;
                for (float fill : {holder->fillAmountA(), holder->fillAmountB()}) {
                    // A zero fill is not a draw from the range and would fail the lower bound.
                    if (fill == 0)
                        continue;
                    EXPECT_GE(fill, c.lo - 1e-6f);
                    EXPECT_LE(fill, c.hi + 1e-6f);
                }
            }
            if (c.cut) {
                EXPECT_GE(p->parkingPlacesFillAmount(), 0.33f);
                EXPECT_LE(p->parkingPlacesFillAmount(), 0.66f);
            } else {
                EXPECT_EQ(p->parkingPlacesFillAmount(), 1.0f);
            }
        }
    }
}

// The type of a holder without a train is already -1 when Initialize returns, so it can be read
// here without stepping a frame.
TEST_F(PlatformFixture, HoldersBeyondTheRailsAndWithoutTrainsRemoveThemselves) {
    engine::Random::InitState(5);
    Brivo::Platform* p = NewPlatform();
    p->Initialize(1, 1, 1, 0.3f, 0.6f, 40, 50, false, 0.0f);
    EXPECT_GE(p->trains1[0]->trainTypeID, 0);
    EXPECT_EQ(p->trains1[1]->trainTypeID, -1);
    EXPECT_EQ(p->trains1[2]->trainTypeID, -1);
    EXPECT_TRUE(p->rails[0]->activeSelf());
    EXPECT_FALSE(p->rails[1]->activeSelf());
    // The road leaves 10 to 25 degrees to either side of 180, which gives 155 to 170 or 190 to
    // 205; the straight middle is not allowed.
    const float yaw = p->roadOut->localEulerAngles().y;
    EXPECT_TRUE((yaw >= 155 - 1e-3f && yaw <= 170 + 1e-3f) || (yaw >= 190 - 1e-3f && yaw <= 205 + 1e-3f))
        << yaw;
}

// The sign of the rail's direction, the sign of the speed and the x scale of the holder must
// agree; a mismatch would show a train running against the way it faces.
TEST_F(PlatformFixture, NegativeSpeedMirrorsTheHolder) {
    for (int seed = 0; seed < 12; ++seed) {
        engine::Random::InitState(seed);
        Brivo::Platform* p = NewPlatform();
        p->Initialize(1, 1, 1, 0.3f, 0.6f, 40, 50, false, 0.0f);
        const Train* t = p->trains1[0].get();
        EXPECT_EQ(p->railDirections()[0] > 0, t->speed > 0);
        EXPECT_EQ(t->transform()->localScale().x, t->speed > 0 ? 1.0f : -1.0f);
    }
}

// Chunk 2 is used because its trains start inactive, which lets the test see EnableObjects change
// something before DisableObjects reverses it.
TEST_F(PlatformFixture, SleepingAndWakingTouchTrainsBarrierAndEffect) {
    engine::Random::InitState(8);
    Brivo::Platform* p = NewPlatform();
    p->Initialize(2, 1, 1, 0.3f, 0.6f, 40, 50, false, 0.0f);
    Train* t = p->trains1[0].get();
    EXPECT_FALSE(t->gameObject()->activeSelf()) << "chunks beyond 1 wait to be woken";
    p->EnableObjects();
    EXPECT_TRUE(t->gameObject()->activeSelf());
    p->DisableObjects();
    EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_FALSE(p->szlaban->activeSelf());
    ASSERT_NE(p->platformParticles, nullptr);
    EXPECT_FALSE(p->platformParticles->gameObject()->activeSelf());
}

}  // namespace
}  // namespace level::test
