// The way out of a platform: the road out, turned as the platform drew it, meets the next platform's road
// edge to edge, and the cars leaving a full lot keep to paved ground (the lot, the road out, the next road)
// from the moment they pull away until they wait in the next queue, whatever the lot's size and the turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarsTestKit.h"
#include "level/Train.h"

namespace cars::test {
namespace {

using Brivo::Car;
using engine::Vector3;

constexpr float kCarHalfWidth = 1.1f;

// A straight strip of pavement: a box drawn flat, read from its object (centre, axes and size).
struct Strip {
    const engine::Transform* box = nullptr;

    // Whether a car centred at `world` stands on the strip with its whole width.
    bool Holds(Vector3 world) const {
        const Vector3 local = box->InverseTransformPoint(world);
        const Vector3 size = box->lossyScale();
        return std::fabs(local.z) <= 0.5f &&
               std::fabs(local.x) * size.x <= size.x * 0.5f - kCarHalfWidth + 0.05f;
    }
    Vector3 End(float sign) const { return box->TransformPoint({0, 0, 0.5f * sign}); }
};

// The paved ground of one platform: its road, its road out and the disc of its lot.
struct Pavement {
    Strip road, roadOut;
    const engine::Transform* disc = nullptr;

    explicit Pavement(const Brivo::Platform& p) {
        road.box = p.transform()->Find("Road");
        roadOut.box = p.roadOut ? p.roadOut->Find("RoadOutStrip") : nullptr;
        disc = p.transform()->Find("ParkingGround/Disc");
    }
    bool Holds(Vector3 world) const {
        Vector3 fromDisc = world - disc->position();
        fromDisc.y = 0;
        return road.Holds(world) ||
               (roadOut.box && roadOut.box->gameObject()->activeInHierarchy() && roadOut.Holds(world)) ||
               fromDisc.magnitude() <= disc->lossyScale().x * 0.5f;
    }
};

bool Leaving(const Car& c) {
    return c.enabled() &&
           (c.state == Car::State::lerpRotationToExit || c.state == Car::State::exitForwardToExitPoint ||
            c.state == Car::State::lerpToTransformCorutine || c.state == Car::State::lerpToQueuePos);
}

class LeavingCarsTest : public testing::Test {
  protected:
    ErrorCapture errors;
};

TEST_F(LeavingCarsTest, RoadOutMeetsTheNextRoadEdgeToEdge) {
    for (const int level : {3, 5, 6, 10, 13, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        World w(level);
        w.StepSeconds(2);
        for (int chunk = 0; chunk + 1 < w.cannon->PlatformCount(); ++chunk) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            const Pavement here(*w.PlatformAt(chunk)), next(*w.PlatformAt(chunk + 1));
            const float yaw = w.PlatformAt(chunk)->roadOut->localEulerAngles().y;
            EXPECT_GE(std::fabs(yaw - 180), 10 - 1e-3f);
            EXPECT_LE(std::fabs(yaw - 180), 25 + 1e-3f);
            EXPECT_LT(Vector3::Distance(here.roadOut.End(-1), next.road.End(-1)), 1e-3f);
            const Vector3 out = here.roadOut.box->TransformDirection({0, 0, -1});
            const Vector3 on = next.road.box->TransformDirection({0, 0, 1});
            EXPECT_GT(Vector3::Dot(out, on), std::cos(0.1f * engine::Mathf::Deg2Rad));
            EXPECT_NEAR(here.roadOut.box->lossyScale().x, next.road.box->lossyScale().x, 1e-4f);
        }
    }
}

TEST_F(LeavingCarsTest, LeavingCarsKeepToThePavementUntilTheyWaitInTheNextQueue) {
    struct Case {
        int level;
        Parking::ParkingType lot;
    };
    // The first platforms of these levels turn their roads out by -10.9, 11.2, -23.3, 23.7, -21.3 and 24.6
    // degrees.
    const std::vector<Case> cases{
        {13, Parking::ParkingType::_2},     {3, Parking::ParkingType::_6},
        {6, Parking::ParkingType::_10},     {5, Parking::ParkingType::_14},
        {10, Parking::ParkingType::_16},    {15, Parking::ParkingType::_20},
        {13, Parking::ParkingType::_24},    {3, Parking::ParkingType::_28},
        {6, Parking::ParkingType::_32MAX},  {5, Parking::ParkingType::_32MAX},
        {10, Parking::ParkingType::_32MAX}, {15, Parking::ParkingType::_32MAX},
        {13, Parking::ParkingType::_32MAX}, {3, Parking::ParkingType::_32MAX},
    };
    float leftmost = 0, rightmost = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", lot type " +
                     std::to_string(static_cast<int>(c.lot)));
        World w(c.level);
        w.StartRun();
        for (int chunk = 0; chunk < w.cannon->PlatformCount(); ++chunk)
            for (const engine::Ref<Train>& train : w.PlatformAt(chunk)->trains1)
                if (train)
                    train->enabledTrain = false;
        w.UseParking(c.lot);
        const float turn = w.PlatformAt(0)->roadOut->localEulerAngles().y - 180;
        leftmost = std::min(leftmost, turn);
        rightmost = std::max(rightmost, turn);
        const Pavement here(*w.PlatformAt(0)), next(*w.PlatformAt(1));
        w.Press();
        int offPavement = 0, leavingFrames = 0;
        std::string first;
        // Fill the lot, then follow the exit until the transit has ended and every car has settled.
        for (int frame = 0; frame < 60 * 20; ++frame) {
            w.Step();
            if (Brivo::LevelManager::currentLevelChunkID == 1 && !w.game->transitionToAnotherPlatform)
                w.Release();
            for (const Car* car : w.cannon->carsBufor) {
                if (!Leaving(*car))
                    continue;
                ++leavingFrames;
                const Vector3 at = car->transform()->position();
                if (here.Holds(at) || next.Holds(at))
                    continue;
                if (offPavement++ == 0)
                    first = car->gameObject()->name() + " in state " + Car::ToString(car->state) +
                            " at frame " + std::to_string(frame);
            }
            if (Brivo::LevelManager::currentLevelChunkID == 1 && !w.game->transitionToAnotherPlatform &&
                w.Count([](const Car& car) {
                    return Leaving(car) && car.state != Car::State::lerpToQueuePos;
                }) == 0)
                break;
        }
        EXPECT_EQ(Brivo::LevelManager::currentLevelChunkID, 1) << "the platform was finished";
        EXPECT_GT(leavingFrames, 60);
        EXPECT_EQ(offPavement, 0) << "first: " << first;
    }
    EXPECT_LT(leftmost, -20.0f);
    EXPECT_GT(rightmost, 20.0f);
}

}  // namespace
}  // namespace cars::test
