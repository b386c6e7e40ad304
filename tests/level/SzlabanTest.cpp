/*
 * Drives a level crossing barrier with pieces of a train and checks its lights, the time until it
 * turns green again and the movement of its arm. A piece entering the trigger turns the barrier
 * red and sets a deadline; the deadline moves on with each further piece and while a part stays
 * inside. Some tests call the trigger callback directly with a disabled box, others let the
 * physics step report the contact. Frames are counted as sixtieths of a second throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "level/Szlaban.h"
#include "level/Train.h"
#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/SpriteRenderer.h"

namespace level::test {
namespace {

using Brivo::Szlaban;
using engine::GameObject;
using engine::Quaternion;

class SzlabanTest : public engine::test::EngineFixture {
  protected:
    // The lights start as red on and green off, and the barrier gets its joint and lights before
    // the first Step, since that frame already switches them to green.
    SzlabanTest() {
        GameObject* root = GameObject::Create("Szlaban");
        GameObject* joint = GameObject::Create("Joint", root->transform());
        const auto light = [&](const char* name, bool shown) {
            GameObject* go = GameObject::Create(name, root->transform());
            go->SetActive(shown);
            return go->AddComponent<engine::SpriteRenderer>();
        };
        barrier = root->AddComponent<Szlaban>();
        barrier->joint = joint->transform();
        barrier->glowRed = light("GlowRed", true);
        barrier->glowRedCenter = light("GlowRedCenter", true);
        barrier->glowGreen = light("GlowGreen", false);
        barrier->glowGreenCenter = light("GlowGreenCenter", false);
        Step();
    }
    // One piece of a train at `speed`, with its solid box; returns the box to enter the barrier with.
    engine::Collider* TrainPiece(float speed) {
        // The train component sits on the parent and the collider on the child, so the barrier has
        // to look up the hierarchy to learn the speed. The box is disabled so that only the test's
        // own call counts as an entry; a test that wants real contact enables it.
        GameObject* holder = GameObject::Create("Trains");
        holder->AddComponent<Train>()->speed = speed;
        GameObject* piece = GameObject::Create("Wagon", holder->transform());
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->SetEnabled(false);
        return box;
    }
    // The two red lights must agree with each other and the two green ones must both show the
    // opposite, so a half-finished switch fails.
    bool LightsArePaired() const {
        const bool red = barrier->glowRed->gameObject()->activeSelf();
        return red == barrier->glowRedCenter->gameObject()->activeSelf() &&
               !red == barrier->glowGreen->gameObject()->activeSelf() &&
               !red == barrier->glowGreenCenter->gameObject()->activeSelf();
    }

    Szlaban* barrier = nullptr;
};

TEST_F(SzlabanTest, StartsRedTurnsGreenOnTheFirstFrameAndCarriesItsTrigger) {
    EXPECT_TRUE(barrier->IsGreen());
    EXPECT_TRUE(LightsArePaired());
    auto* volume = barrier->GetComponent<engine::BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger());
    EXPECT_EQ(volume->center(), engine::Vector3(0, 3, -5));
    EXPECT_EQ(volume->size(), engine::Vector3(10, 5, 10));
}

// The delay is 0.75 - |speed| / 200 and never under 0.1: speed 40 in either direction gives 0.75 -
// 0.2 = 0.55, 130 gives 0.1, and 400 is held at 0.1.
TEST_F(SzlabanTest, DelayFromTrainSpeed) {
    struct Case {
        float speed;
        float delay;
    };
    const std::vector<Case> cases{{35, 0.575f}, {40, 0.55f}, {-40, 0.55f}, {120, 0.15f},
                                  {130, 0.1f},  {131, 0.1f}, {400, 0.1f},  {0, 0.75f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Szlaban::BackToGreenDelayFor(c.speed), c.delay, 1e-5f) << "speed " << c.speed;
}

TEST_F(SzlabanTest, TrainAtFortyFirstPieceUsesThePreviousDelayThenPiecesKeepItRed) {
    engine::Collider* piece = TrainPiece(40);
    const float t0 = engine::Time::unscaledTime();
    barrier->OnTriggerEnter(*piece);
    EXPECT_FALSE(barrier->IsGreen());
    EXPECT_TRUE(LightsArePaired());
    // The deadline is set from the delay stored before this piece, 0.25, and only then is the
    // delay replaced by the one for speed 40. The next piece must therefore come within 0.25 s to
    // keep the barrier red, and here it comes after 0.1 s.
    EXPECT_NEAR(barrier->timeOfEnableGreen, t0 + 0.25f, 1e-5f);
    EXPECT_NEAR(barrier->backToGreenDelay, 0.55f, 1e-5f);
    Step(6);  // 0.1 s: the next piece enters
    const float t1 = engine::Time::unscaledTime();
    barrier->OnTriggerEnter(*piece);
    EXPECT_NEAR(barrier->timeOfEnableGreen, t1 + 0.55f, 1e-5f);
    Step(30);  // 0.5 s after the last piece: still red
    EXPECT_FALSE(barrier->IsGreen());
    // 34 frames after the last piece are about 0.567 s, just over the delay of 0.55 s.
    Step(4);  // past 0.55 s
    EXPECT_TRUE(barrier->IsGreen());
    EXPECT_TRUE(LightsArePaired());
}

// The part can leave by moving away, by being switched off or by being destroyed. All three must
// take it off the count, or the barrier would stay red for good.
TEST_F(SzlabanTest, PartStayingInTheVolumeKeepsItRedUntilADelayAfterItLeaves) {
    struct Case {
        const char* name;
        std::function<void(engine::Collider*)> leave;
    };
    const std::vector<Case> cases{
        {"moves out",
         [](engine::Collider* c) {
             c->transform()->SetPosition({0, 3, 40});
         }},
        {"is switched off", [](engine::Collider* c) { c->gameObject()->SetActive(false); }},
        {"is destroyed", [](engine::Collider* c) { engine::Destroy(c->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the deadline of the previous case time to pass, as the barrier is shared by all
        // cases.
        Step(60);
        ASSERT_TRUE(barrier->IsGreen());
        // A train standing still across the volume: it enters once and never again.
        engine::Collider* piece = TrainPiece(0);
        // The box is enabled and moved to the centre of the volume before the frame runs, so the
        // physics step finds it inside.
        piece->SetEnabled(true);
        piece->transform()->SetPosition({0, 3, -5});
        Step();
        EXPECT_FALSE(barrier->IsGreen());
        EXPECT_EQ(barrier->trainPartsInside(), 1u);
        Step(120);
        EXPECT_FALSE(barrier->IsGreen()) << "two seconds on, the train is still there";
        c.leave(piece);
        // The count drops soon after the part leaves, but the full delay starts only then, so the
        // barrier is still red here.
        Step(2);
        EXPECT_EQ(barrier->trainPartsInside(), 0u);
        EXPECT_FALSE(barrier->IsGreen());
        Step(45);  // the delay of a standing train, 0.75 s
        EXPECT_TRUE(barrier->IsGreen());
    }
}

// With debug on, the name of the object is logged, but the lights, the delay and the deadline must
// stay as they were.
TEST_F(SzlabanTest, ObjectWithoutATrainChangesNothing) {
    GameObject* stranger = GameObject::Create("Car");
    auto* capsule = stranger->AddComponent<engine::CapsuleCollider>();
    capsule->SetEnabled(false);
    barrier->debug = true;
    const float delay = barrier->backToGreenDelay, green = barrier->timeOfEnableGreen;
    barrier->OnTriggerEnter(*capsule);
    EXPECT_TRUE(barrier->IsGreen());
    EXPECT_EQ(barrier->backToGreenDelay, delay);
    EXPECT_EQ(barrier->timeOfEnableGreen, green);
    EXPECT_TRUE(errors.Saw("Car"));
}

// Opening covers a share of the remaining turn, so it slows down: 90 * 14 / 60 = 21 degrees in the
// first frame, then 69 * 14 / 60 = 16.1 in the second. Closing runs at a fixed 180 degrees a
// second.
TEST_F(SzlabanTest, ArmFliesUpSlowingAndDropsAtASteadyRate) {
    const auto angleFromClosed = [&] {
        return Quaternion::Angle(barrier->joint->localRotation(), barrier->closedRotation());
    };
    barrier->Open();
    Step();
    // Each frame covers 14 / 60 of the remaining turn.
    const float first = angleFromClosed();
    EXPECT_NEAR(first, 90.0f * 14 / 60, 1.0f);
    Step();
    const float second = angleFromClosed() - first;
    EXPECT_LT(second, first);
    Step(120);
    EXPECT_LT(Quaternion::Angle(barrier->joint->localRotation(), barrier->openRotation()), 0.1f);
    barrier->Close();
    Step(15);  // 0.25 s at 180 degrees a second
    EXPECT_NEAR(angleFromClosed(), 90.0f - 45.0f, 0.5f);
    // Open right after: the arm turns around from where it is.
    barrier->Open();
    // One frame from 45 degrees adds 45 * 14 / 60 = 10.5; an arm that first finished closing would
    // be below 45 here.
    Step();
    EXPECT_GT(angleFromClosed(), 45.0f);
    Step(120);
    EXPECT_TRUE(barrier->isOpen);
    EXPECT_LT(Quaternion::Angle(barrier->joint->localRotation(), barrier->openRotation()), 0.1f);
}

}  // namespace
}  // namespace level::test
