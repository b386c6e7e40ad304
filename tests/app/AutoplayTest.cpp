#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "app/Autoplay.h"
#include "level/Platform.h"
#include "level/Train.h"
#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// A platform with one train holder at (0, 0, 50) and one piece on its circle of radius 20, placed at
// `angle` degrees (0 = +Z of the pivot, 90 = +X), turning at `speed` degrees per second. The holder itself
// stands still: the bot only reads its angular speed.
class AutoplayPathTest : public engine::test::EngineFixture {
  protected:
    Brivo::Platform* MakePlatform(float angle, float speed, bool live = true) {
        GameObject* platformObject = GameObject::Create("Platform");
        auto* platform = platformObject->AddComponent<Brivo::Platform>();
        GameObject* holder = GameObject::Create("Trains", platformObject->transform());
        holder->transform()->SetPosition({0, 0, 50});
        auto* train = holder->AddComponent<Train>();
        train->SetEnabled(false);
        train->enabledTrain = live;
        train->trainVelocity = {0, speed, 0};
        train->childsA.emplace_back(MakePiece(holder, angle));
        platform->trains1.emplace_back(train);
        return platform;
    }
    static GameObject* MakePiece(GameObject* holder, float angle) {
        GameObject* piece = GameObject::Create("Wagon", holder->transform());
        piece->transform()->SetLocalEulerAngles({0, angle, 0});
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->SetCenter({0, 0, 20});
        box->SetEnabled(false);
        return piece;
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
    // One bot for every case: what it keeps of a platform must not leak into the next one.
    Autoplay bot(1);
    for (const Case& c : cases) {
        Brivo::Platform* platform = MakePlatform(c.angle, c.speed, c.live);
        EXPECT_EQ(bot.PathIsClear(*platform, Straight()), c.clear) << c.name;
        engine::Destroy(platform->gameObject());
        Step();
    }
}

TEST_F(AutoplayPathTest, ClearanceFollowsChangesToAPlatformItHasSeen) {
    Brivo::Platform* platform = MakePlatform(180, 0);
    Train* train = platform->trains1[0].get();
    GameObject* holder = train->gameObject();
    GameObject* piece = train->childsA[0].get();
    auto box = [&] { return piece->GetComponent<engine::BoxCollider>(); };
    engine::BoxCollider* second = nullptr;
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool clear;
    };
    // Each change is checked by the same bot, after a frame, so what it kept from the last check is stale.
    const std::vector<Change> changes{
        {"piece on the crossing", [] {}, false},
        {"its box made a trigger", [&] { box()->SetTrigger(true); }, true},
        {"a second, solid box on the crossing",
         [&] {
             second = piece->AddComponent<engine::BoxCollider>();
             second->SetCenter({0, 0, 20});
         },
         false},
        {"the second box swapped for a trigger",
         [&] {
             engine::Destroy(second);
             second = piece->AddComponent<engine::BoxCollider>();
             second->SetCenter({0, 0, 20});
             second->SetTrigger(true);
         },
         true},
        {"the second box removed", [&] { engine::Destroy(second); }, true},
        {"the first box solid again", [&] { box()->SetTrigger(false); }, false},
        {"its box lifted above the car",
         [&] {
             box()->SetCenter({0, 20, 20});
         },
         true},
        {"the train moving away",
         [&] {
             box()->SetCenter({0, 0, 20});
             piece->transform()->SetLocalEulerAngles({0, 200, 0});
             train->trainVelocity = {0, 60, 0};
         },
         true},
        {"the train turning back",
         [&] {
             train->trainVelocity = {0, -30, 0};
         },
         false},
        {"the piece switched off", [&] { piece->SetActive(false); }, true},
        {"the piece on again", [&] { piece->SetActive(true); }, false},
        {"the train exploded", [&] { train->enabledTrain = false; }, true},
        {"the train live again", [&] { train->enabledTrain = true; }, false},
        {"the piece moved to the other list",
         [&] {
             train->childsB.push_back(train->childsA[0]);
             train->childsA[0].Reset();
         },
         false},
        {"the piece back in its list",
         [&] {
             train->childsA[0] = train->childsB.back();
             train->childsB.pop_back();
         },
         false},
        {"its box lifted above the car again",
         [&] {
             box()->SetCenter({0, 20, 20});
         },
         true},
        {"its box back on the crossing",
         [&] {
             box()->SetCenter({0, 0, 20});
         },
         false},
        {"the piece replaced by one far round the circle",
         [&] {
             GameObject* far = MakePiece(holder, 90);
             engine::Destroy(piece);
             piece = far;
             train->childsA[0].Reset(far);
         },
         true},
        {"a second piece behind it, arriving", [&] { train->childsA.emplace_back(MakePiece(holder, 200)); },
         false},
    };
    Autoplay bot(1);
    for (const Change& c : changes) {
        c.apply();
        Step();
        EXPECT_EQ(bot.PathIsClear(*platform, Straight()), c.clear) << c.name;
    }
}

// The check as the bot defines it: at every step of the path, the box centre turned about the holder by
// the angle the train covers by then.
float ClosestApproach(const Autoplay::CarPath& path, Vector3 pivot, Vector3 centre, float omega) {
    float closest = 1e9f;
    for (std::size_t i = 0; i < path.count; ++i) {
        const Quaternion turn =
            Quaternion::AngleAxis(omega * Autoplay::kStep * static_cast<float>(i), Vector3::up());
        closest = std::min(closest, Vector3::Distance(path.points[i], pivot + turn * (centre - pivot)));
    }
    return closest;
}

TEST_F(AutoplayPathTest, AgreesWithAStepByStepCheckEvenCloseToTheClearance) {
    Brivo::Platform* platform = MakePlatform(180, 0);
    Train* train = platform->trains1[0].get();
    GameObject* holder = train->gameObject();
    GameObject* piece = train->childsA[0].get();
    auto* box = piece->GetComponent<engine::BoxCollider>();
    std::mt19937 random(20240611u);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(static_cast<double>(random()) / 4294967296.0);
    };
    Autoplay bot(1);
    int justInside = 0, justOutside = 0;
    for (int n = 0; n < 4000; ++n) {
        // Pieces on circles of every rail size, on the near side where the paths cross, fast and slow
        // either way, mirrored like reversed holders, against straight and bending paths from a little off
        // the road.
        const float omega = uniform(-150, 150);
        train->trainVelocity = {0, omega, 0};
        holder->transform()->SetLocalScale({uniform(0, 1) < 0.5f ? -1.0f : 1.0f, 1, 1});
        piece->transform()->SetLocalEulerAngles({0, uniform(100, 260), 0});
        box->SetCenter({uniform(-3, 3), uniform(-2, 4), uniform(15, 45)});
        const Vector3 start{uniform(-8, 8), 0, uniform(0, 20)};
        const Quaternion heading = Quaternion::Euler(0, uniform(-20, 20), 0);
        const float speed = uniform(30, 90);
        const Vector3 place{uniform(-30, 30), 0, uniform(40, 90)};
        const float aimAfter = uniform(0, 30);
        const Autoplay::CarPath path = Autoplay::PredictPath(start, heading, speed, place, aimAfter, 10);
        const float closest = ClosestApproach(path, holder->transform()->position(),
                                              piece->transform()->TransformPoint(box->center()), omega);
        ASSERT_EQ(bot.PathIsClear(*platform, path), closest >= Autoplay::kClearance)
            << "case " << n << ": closest approach " << closest;
        justInside += closest < Autoplay::kClearance && closest > Autoplay::kClearance - 0.25f;
        justOutside += closest >= Autoplay::kClearance && closest < Autoplay::kClearance + 0.25f;
    }
    // The cases reach the edge of the clearance from both sides, where a step skipped wrongly would show.
    EXPECT_GT(justInside, 20) << justInside;
    EXPECT_GT(justOutside, 20) << justOutside;
}

}  // namespace
}  // namespace app
