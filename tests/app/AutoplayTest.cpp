#include <gtest/gtest.h>

#include <vector>

#include "app/Autoplay.h"
#include "level/Platform.h"
#include "level/Train.h"
#include "platform/Collider.h"
#include "platform/EngineTestKit.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// A platform with one train holder at (0, 0, 50) and one piece on its circle of radius 20, placed at
// `angle` degrees (0 = +Z of the pivot, 90 = +X), turning at `speed` degrees per second.
class AutoplayPathTest : public engine::test::EngineFixture {
  protected:
    Brivo::Platform* MakePlatform(float angle, float speed, bool live = true) {
        GameObject* platformObject = GameObject::Create("Platform");
        auto* platform = platformObject->AddComponent<Brivo::Platform>();
        GameObject* holder = GameObject::Create("Trains", platformObject->transform());
        holder->transform()->SetPosition({0, 0, 50});
        auto* train = holder->AddComponent<Train>();
        train->enabledTrain = live;
        train->trainVelocity = {0, speed, 0};
        GameObject* piece = GameObject::Create("Wagon", holder->transform());
        piece->transform()->SetLocalEulerAngles({0, angle, 0});
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->SetCenter({0, 0, 20});
        box->SetEnabled(false);
        train->childsA.emplace_back(piece);
        platform->trains1.emplace_back(train);
        return platform;
    }
    // A car from the origin straight along +Z at 50 units a second toward a place far ahead.
    static Autoplay::CarPath Straight() {
        return Autoplay::PredictPath({0, 0, 0}, Quaternion::identity(), 50, {0, 0, 200}, 1000, 10);
    }
};

TEST_F(AutoplayPathTest, PredictedPathFollowsTheCarsDriveAndSteering) {
    const Autoplay::CarPath straight = Straight();
    ASSERT_EQ(straight.count, straight.points.size());
    EXPECT_NEAR(straight.points[31].z, 50.0f / 60.0f * 30, 1e-3f);  // the first frame is the reaction
    // Steering at a place off to the right from the start bends the path right; it ends near the place.
    const Autoplay::CarPath bent =
        Autoplay::PredictPath({0, 0, 0}, Quaternion::identity(), 50, {15, 0, 40}, 0, 10);
    EXPECT_GT(bent.points[bent.count - 1].x, 3.0f);
    EXPECT_LT(Vector3::Distance(bent.points[bent.count - 1], {15, 0, 40}), 10.5f);
    EXPECT_LT(bent.count, bent.points.size());
}

TEST_F(AutoplayPathTest, ClearOnlyWhenNoLiveTrainMeetsThePath) {
    struct Case {
        const char* name;
        float angle, speed;
        bool live;
        bool clear;
    };
    // The path crosses the circle at z = 30 (angle 180) and z = 70 (angle 0).
    const std::vector<Case> cases{
        {"piece on the crossing and staying", 180, 0, true, false},
        {"piece arriving at the crossing as the car does", 180 + 20, -30, true, false},
        {"piece moving away from the crossing", 180 + 20, 60, true, true},
        {"piece far round the circle", 90, 0, true, true},
        {"exploded train on the crossing", 180, 0, false, true},
    };
    for (const Case& c : cases) {
        Brivo::Platform* platform = MakePlatform(c.angle, c.speed, c.live);
        EXPECT_EQ(Autoplay::PathIsClear(*platform, Straight()), c.clear) << c.name;
        engine::Destroy(platform->gameObject());
        Step();
    }
}

}  // namespace
}  // namespace app
