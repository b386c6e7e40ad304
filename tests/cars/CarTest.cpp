/*
 * Puts a single car through its states by hand: shifting in the queue, being shot at a place,
 * sliding in and parking, leaving, and gliding to a target. A test picks a state with SetInQueue,
 * Go, GoToExit or LerpToTransform, then steps the World and compares position, speed, lights and
 * skid marks with values worked out from frames of 1/60 s. Table tests use the same car for their
 * rows, so a row first puts the car back where it needs it. The last tests cover the shared stop
 * light material and the choice of body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CarsTestKit.h"
#include "cars/CarBody.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace cars::test {
namespace {

using Brivo::Car;
using engine::Quaternion;
using engine::Vector3;

// One car of the real template with a cannon beside it, no level: the car is placed and driven by hand.
class CarTest : public testing::Test {
  protected:
    // The buffer length is set before the frames run, because the car is taken from carsBufor
    // right after them. One entry is enough here.
    CarTest() : w(0, false) {
        w.cannon->buforLength = 1;
        w.Step(2);
        car = w.cannon->carsBufor.at(0);
        car->SetCarBody(0);
        place = engine::GameObject::Create("Place")->transform();
    }
    // Shoots the car from the origin, facing +Z, at a place `placePos` facing `placeYaw`.
    void Shoot(Vector3 placePos, float placeYaw = 0) {
        // The forced SetInQueue puts the car back at the origin wherever an earlier shot left it,
        // so Shoot can be called repeatedly. The speed of 50 is the one the distance checks below
        // count on.
        engine::Transform* spawn = engine::GameObject::Create("Spawn")->transform();
        car->SetInQueue({0, 0, 0}, Quaternion::identity(), 0, true, false);
        place->SetPosition(placePos);
        place->SetEulerAngles({0, placeYaw, 0});
        car->Go(spawn, place, 50);
    }

    // Declared before the world, so it exists while the world is built and until after it is torn
    // down.
    ErrorCapture errors;
    World w;
    Car* car = nullptr;
    engine::Transform* place = nullptr;
};

TEST_F(CarTest, QueueSpeedFactorByIndex) {
    struct Case {
        int index;
        bool faster;
        float factor;
    };
    // The factor is 8 plus the index up to index 3, then 50 from index 4 on, and twice that when
    // faster is set: index 0 gives 16, index 4 gives 100. An index of -1 is treated like 0.
    const std::vector<Case> cases{{0, false, 8},  {1, false, 9}, {3, false, 11}, {4, false, 50},
                                  {9, false, 50}, {0, true, 16}, {4, true, 100}, {-1, false, 8}};
    for (const Case& c : cases) {
        car->SetInQueue({0, 0, 0}, Quaternion::identity(), c.index, false, c.faster);
        EXPECT_FLOAT_EQ(car->lerpToQueueSpeedFactorMultiplier, c.factor) << "index " << c.index;
        EXPECT_EQ(car->state, Car::State::lerpToQueuePos);
        EXPECT_TRUE(car->enabledStopLight);
    }
}

TEST_F(CarTest, SetInQueuePlacesAtOnceOnlyWhenForcedOrDisabled) {
    struct Case {
        bool enabledBefore;
        bool force;
        bool placedAtOnce;
    };
    // Of the four combinations, an enabled car without force is the one that has to travel. A
    // disabled car is placed at once even without force.
    const std::vector<Case> cases{
        {false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
    const Vector3 slot{0, 0, 30};
    for (const Case& c : cases) {
        // Back to the origin first; otherwise the car could still stand on the slot from the row
        // before and look placed at once.
        car->transform()->SetPosition({0, 0, 0});
        car->SetEnabled(c.enabledBefore);
        car->SetInQueue(slot, Quaternion::identity(), 0, c.force, false);
        EXPECT_EQ(car->transform()->position() == slot, c.placedAtOnce)
            << "enabled " << c.enabledBefore << " force " << c.force;
        // SetInQueue leaves the car enabled, also in the rows that start with it disabled.
        EXPECT_TRUE(car->enabled());
    }
}

TEST_F(CarTest, FarQueueSlotIsRushedThenEasedIntoWithStopLightsNearTheEnd) {
    car->Disable(false);
    car->SetEnabled(true);
    car->transform()->SetPosition({0, 0, 0});
    car->SetInQueue({0, 0, 40}, Quaternion::identity(), 0, false, false);
    // SetInQueue turns the stop lights on, so they are switched off by hand. Seeing them on later
    // then shows that the approach to the slot did it.
    car->DisableStopLights(true);
    w.Step();
    // Beyond 10 units: at most lerpSpeed x factor (6 x 8) units per real second.
    EXPECT_NEAR(car->transform()->position().z, 48.0f * static_cast<float>(World::kFrame), 1e-3f);
    EXPECT_FALSE(car->enabledStopLight);
    w.StepSeconds(2.0);
    // The car stops easing once it is within 0.1 of its slot, so it comes to rest close to it and
    // not exactly on it; 0.11 leaves a little room.
    EXPECT_LT(Vector3::Distance(car->transform()->position(), {0, 0, 40}), 0.11f);
    EXPECT_TRUE(car->enabledStopLight);
    EXPECT_TRUE(car->enabled());
}

TEST_F(CarTest, GoDrivesForwardAndSlidesIntoThePlaceThenParks) {
    Shoot({0, 0, 30});
    EXPECT_TRUE(car->used);
    EXPECT_EQ(car->state, Car::State::forward);
    EXPECT_TRUE(car->capsule()->enabled());
    EXPECT_FALSE(car->enabledStopLight);
    w.Step();
    // One frame at speed 50 covers 50 / 60 = 0.83 units.
    EXPECT_NEAR(car->transform()->position().z, 50.0f / 60.0f, 1e-3f);
    int parks = 0;
    // Counts how often the car reports parking; the loop below ends at the first report.
    car->OnCarPark.Add(&parks, std::function<void(Car*)>([&parks](Car*) { ++parks; }));
    bool slid = false, skid = false;
    // The limit of 240 frames, four seconds, makes a car that doesn't park fail the checks below
    // instead of hanging the test. Sliding and skid marks are over by the time it has parked, so
    // they are collected along the way.
    for (int f = 0; f < 240 && parks == 0; ++f) {
        w.Step();
        slid |= car->state == Car::State::lerpPositionAndRotationToParkingPlace;
        skid |= car->showSkidmarks;
    }
    EXPECT_TRUE(slid);
    EXPECT_TRUE(skid);
    EXPECT_EQ(parks, 1);
    EXPECT_TRUE(car->waitForExit);
    EXPECT_FALSE(car->enabled());
    EXPECT_FALSE(car->showSkidmarks);
    EXPECT_FALSE(car->enabledStopLight);
    // Exact equality: the final step must put the car on the place itself, not merely near it.
    EXPECT_EQ(car->transform()->position(), place->position());
    EXPECT_LT(Quaternion::Angle(car->body->localRotation(), car->bodyIdent), 0.01f);
    // Ten more frames must not report the parking a second time.
    w.Step(10);
    EXPECT_EQ(parks, 1);
}

TEST_F(CarTest, DriftSideFollowsThePlaceFacing) {
    struct Case {
        float placeYaw;
        bool driftRight;
    };
    // The car faces +Z, its right axis +X: a place facing +X lies to the right of the drift.
    const std::vector<Case> cases{{90, true}, {-90, false}, {180, false}};
    // Five units is close enough for the slide to begin in the first frame. A place turned by 180
    // degrees faces back at the car, to neither side, and counts as not right.
    for (const Case& c : cases) {
        Shoot({0, 0, 5}, c.placeYaw);
        w.Step();
        EXPECT_EQ(car->state, Car::State::lerpPositionAndRotationToParkingPlace) << "yaw " << c.placeYaw;
        EXPECT_EQ(car->bDriftR, c.driftRight) << "yaw " << c.placeYaw;
        EXPECT_TRUE(car->enabledStopLight);
        EXPECT_TRUE(car->showSkidmarks);
    }
}

TEST_F(CarTest, SkidMarksContinueOneStripPerWheelWithGrowingIntensity) {
    Shoot({0, 0, 9}, 90);
    w.Step();
    ASSERT_TRUE(car->showSkidmarks);
    // Four wheels give four ids after the first frame of marks, none of them negative.
    const std::vector<int> first = car->skidmarksID;
    ASSERT_EQ(first.size(), 4u);
    for (int id : first)
        EXPECT_GE(id, 0);
    const float before = car->skidmarkIntensity;
    w.Step();
    EXPECT_GT(car->skidmarkIntensity, before);
    // Intensity grows by 6 a second, which is 0.1 a frame.
    EXPECT_NEAR(car->skidmarkIntensity - before, 6.0f / 60.0f, 1e-4f);
}

TEST_F(CarTest, LeavingSpeedGrowsSlowlyWhileTurningThenFully) {
    engine::Transform* exit = engine::GameObject::Create("Exit")->transform();
    exit->SetPosition({60, 0, 0});       // a quarter turn to the right
    car->gameObject()->SetActive(true);  // as a parked car is
    car->GoToExit(exit, nullptr);
    EXPECT_FALSE(car->used);
    // The car sets off at 0.02 of the speed of 50, that is 1 unit a second.
    EXPECT_FLOAT_EQ(car->speed, 0.02f * 50);
    EXPECT_FLOAT_EQ(car->exitRotationSpeed, 120);
    w.Step();
    // While turning it gains a fifth of its acceleration of 16: 16 x 0.2 / 60 = 0.053 a frame, so
    // 1.053 after the first one.
    EXPECT_NEAR(car->speed, 1 + 16 * 0.2f / 60.0f, 1e-4f);
    // Bounded to two seconds; the ASSERT after it catches a turn that hasn't ended by then.
    for (int f = 0; f < 120 && car->state == Car::State::lerpRotationToExit; ++f)
        w.Step();
    ASSERT_EQ(car->state, Car::State::exitForwardToExitPoint);
    // Speed in the turn is held to a tenth of 50, which is 5. The added 0.053 allows for one more
    // frame of growth past that limit.
    EXPECT_LE(car->speed, 0.1f * 50 + 16 * 0.2f / 60.0f);
    const float turned = car->speed;
    w.Step();
    // Once the turn is done the full acceleration applies: 16 / 60 = 0.27 a frame.
    EXPECT_NEAR(car->speed - turned, 16.0f / 60.0f, 1e-4f);
}

TEST_F(CarTest, GlideStopsWithoutQueuingWhenTheCarIsQueuedMeanwhile) {
    engine::Transform* organiser = engine::GameObject::Create("Organiser")->transform();
    organiser->SetPosition({0, 0, 20});
    car->gameObject()->SetActive(true);  // as a leaving car is
    car->LerpToTransform(organiser, 1);
    EXPECT_EQ(car->state, Car::State::lerpToTransformCorutine);
    // The capsule is switched off for the glide.
    EXPECT_FALSE(car->capsule()->enabled());
    w.Step(10);
    // The routine takes its first step as it starts, then one a frame, at 25 units per real second.
    EXPECT_NEAR(car->transform()->position().z, 25.0f * 11 / 60.0f, 1e-3f);
    // Queues the car while the glide is still under way, about 4.6 of its 20 units along.
    car->SetInQueue({0, 0, 0}, Quaternion::identity(), 0, true, false);
    // At 25 units a second the whole glide would take 0.8 s. After 1.5 s a routine that hadn't
    // stopped would have carried the car out of its slot.
    w.StepSeconds(1.5);
    EXPECT_EQ(car->transform()->position(), Vector3(0, 0, 0));
    EXPECT_EQ(car->state, Car::State::lerpToQueuePos);
}

// A car at rest in its queue slot is not stepped until it is given something to do, and does it from the next
// frame on.
TEST_F(CarTest, CarAtRestInItsSlotSleepsUntilItIsGivenSomethingToDo) {
    // These objects outlive the table because its lambdas capture them by reference.
    engine::Transform* spawn = engine::GameObject::Create("Spawn")->transform();
    engine::Transform* exit = engine::GameObject::Create("Exit")->transform();
    exit->SetPosition({60, 0, 0});
    place->SetPosition({0, 0, 30});
    struct Case {
        const char* name;
        std::function<void()> give;
    };
    const std::vector<Case> cases{
        {"a new slot",
         [&] {
             car->SetInQueue({0, 0, 5}, Quaternion::identity(), 1, false, false);
         }},
        {"a shot", [&] { car->Go(spawn, place, 50); }},
        {"the way out", [&] { car->GoToExit(exit, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier row leaves the car driving or shifting, so it is forced back into its slot
        // and given two frames to fall asleep.
        car->SetInQueue({0, 0, 0}, Quaternion::identity(), 0, true, false);
        w.Step(2);
        EXPECT_FALSE(car->updating()) << "at rest in its slot";
        // Read before the task is given, so that movement made at once or in the following frame
        // both show as a difference.
        const Vector3 rest = car->transform()->position();
        c.give();
        w.Step();
        EXPECT_NE(car->transform()->position(), rest);
        EXPECT_TRUE(car->updating());
    }
}

// A car shifting along the queue keeps its local rotation, without working the turn out, while the turn
// toward its slot would leave it as it is. Frame for frame it stands where the full turn puts a twin beside
// it, bit for bit: facing the slot's way from the start, turned away at first, with its slot turned on the
// way, and with the cannon turned under it on the way.
TEST_F(CarTest, QueueShiftStandsWhereTheFullTurnPutsItBitForBit) {
    struct Case {
        const char* name;
        // Yaws in degrees. The first two hold from the start; laterSlotYaw and cannonYaw take
        // effect at frame 10.
        float startYaw, slotYaw, laterSlotYaw, cannonYaw;
    };
    const std::vector<Case> cases{
        {"facing the slot's way", 0, 0, 0, 0},
        {"turned away", 40, 0, 0, 0},
        {"the slot turns", 0, 0, 25, 0},
        {"the cannon turns", 0, 0, 0, 30},
    };
    engine::Transform* trans = car->transform();
    // The cannon is the car's parent. The twin is created under the same parent, which makes the
    // local positions and rotations of the two comparable.
    engine::Transform* cannon = trans->parent();
    ASSERT_NE(cannon, nullptr);
    // Compares the bytes rather than the values, so even 0.0 and -0.0 count as different.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the turn from the previous row before the car and the twin are placed in world
        // space.
        cannon->SetRotation(Quaternion::identity());
        const Vector3 start{1, 0, 2};
        const Quaternion startRot = Quaternion::Euler(0, c.startYaw, 0);
        car->SetInQueue(start, startRot, 0, true, false);
        engine::Transform* twin = engine::GameObject::Create("Twin", cannon)->transform();
        twin->SetPositionAndRotation(start, startRot);
        w.Step(2);
        const Vector3 slot{1, 0, 8};
        Quaternion slotRot = Quaternion::Euler(0, c.slotYaw, 0);
        // The slot is 6 units away, below the 10 units from which the car would rush, so the
        // easing alone is compared.
        car->SetInQueue(slot, slotRot, 0, false, false);
        for (int f = 0; f < 120; ++f) {
            // Both changes come before the step, so the car and the twin meet them in the same
            // frame. Turning the cannon carries both along in world space.
            if (f == 10) {
                slotRot = Quaternion::Euler(0, c.laterSlotYaw, 0);
                car->SetInQueue(slot, slotRot, 0, false, false);
                cannon->SetRotation(Quaternion::Euler(0, c.cannonYaw, 0));
            }
            w.Step();
            // Read after the step, to get the time the car has just used.
            const float rt = engine::Time::unscaledDeltaTime();
            // The full calculation the car must match: no movement within 0.1 of the slot,
            // otherwise a Lerp by lerpSpeed x time for the position and twice that for the
            // rotation. At 6 and 1/60 s these are 0.1 and 0.2, so the first frame covers 0.6 of
            // the 6 units.
            if (Vector3::Distance(twin->position(), slot) > 0.1f)
                twin->SetPositionAndRotation(
                    Vector3::Lerp(twin->position(), slot, car->lerpSpeed * rt),
                    Quaternion::Lerp(twin->rotation(), slotRot, car->lerpSpeed * 2 * rt));
            // ASSERT ends the test at the first difference, since later frames build on this one
            // and would differ as well.
            ASSERT_TRUE(same(trans->localPosition(), twin->localPosition())) << "frame " << f;
            ASSERT_TRUE(same(trans->localRotation(), twin->localRotation())) << "frame " << f;
        }
        EXPECT_FALSE(car->updating()) << "at rest in its slot";
        // Removes the twin so that the cannon doesn't gather one for every row.
        engine::Destroy(twin->gameObject());
    }
}

TEST_F(CarTest, EveryBodyShowsItsStopLightsThroughOneMaterial) {
    ASSERT_EQ(car->carBodys.size(), content::CarSkinCount());
    ASSERT_NE(car->myStopLightMaterial, nullptr);
    std::vector<engine::MeshRenderer*> renderers;
    int slots = 0;
    for (Brivo::CarBody* variant : car->carBodys) {
        // The vector is shared by the variants; emptying it keeps renderers of an earlier body out
        // of this one's count.
        renderers.clear();
        variant->bodyTrans->gameObject()->GetComponentsInChildren(renderers, true);
        for (engine::MeshRenderer* rend : renderers) {
            // Stop light parts are recognised by their material's name. If that name changed, the
            // loop would skip them, and the count after it would catch that.
            if (rend->sharedMaterial()->name().find("CarStoplight") == std::string::npos)
                continue;
            // Compares pointers: the bodies have to share one material object, so that a single
            // colour change reaches them all.
            EXPECT_EQ(rend->sharedMaterial(), car->myStopLightMaterial);
            ++slots;
        }
    }
    // Two stop light parts are expected on every body.
    EXPECT_EQ(slots, 2 * static_cast<int>(content::CarSkinCount()));
    car->EnableStopLights();
    EXPECT_EQ(car->myStopLightMaterial->color(), car->stopLightOn);
    car->DisableStopLights(false);
    EXPECT_EQ(car->myStopLightMaterial->color(), car->stopLightOff);
}

TEST_F(CarTest, BodyChoiceFitsTheCapsuleAndOutOfRangeHidesAll) {
    for (std::size_t id : {std::size_t{5}, std::size_t{17}}) {
        car->SetCarBody(static_cast<int>(id));
        const content::CarSkin& skin = content::CarSkinAt(id);
        // The chosen body decides the capsule: its length becomes the height and half its width
        // the radius. It also carries the coin multiplier of the skin.
        EXPECT_EQ(car->enabledBody, car->carBodys[id]);
        EXPECT_FLOAT_EQ(car->capsule()->height(), skin.length);
        EXPECT_FLOAT_EQ(car->capsule()->radius(), skin.width * 0.5f);
        EXPECT_EQ(car->enabledBody->myCoinMultiplier, skin.coinMultiplier);
        // Counting the shown bodies proves that the previous choice was hidden when the new one
        // appeared.
        int shown = 0;
        for (const Brivo::CarBody* b : car->carBodys)
            shown += b->bodyEnabled ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
    Brivo::CarBody* previous = car->enabledBody;
    // An id out of range hides every body but leaves enabledBody pointing at the last choice, so
    // that pointer alone doesn't tell whether a body is visible.
    car->SetCarBody(99);
    EXPECT_EQ(car->enabledBody, previous);
    for (const Brivo::CarBody* b : car->carBodys)
        EXPECT_FALSE(b->bodyEnabled);
}

}  // namespace
}  // namespace cars::test
