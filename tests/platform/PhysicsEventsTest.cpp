/*
 * Checks when a physics step reports contacts and to whom, by playing small scenes of box
 * colliders and comparing the callbacks they log with the expected entries. Box places a collider
 * together with a ContactLog that writes to the fixture's shared log; Contacts empties that log
 * and sorts it. The order of calls matters: a scene is changed, a step is run, then the log is
 * read, so an expected list covers just the steps since the reading before. An empty list is a
 * result too: nothing entered during those steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace engine {
namespace {

using test::CallLog;

// Writes "<tag>.Collision <other object>" and "<tag>.Trigger <other collider's object>".
class ContactLog : public Behaviour {
  public:
    ContactLog(CallLog& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}
    // A copy of the latest collision, overwritten by the next, so that a test can look at its
    // fields after the step. Triggers leave it alone, since they bring a Collider and no
    // Collision.
    Collision last;
    void OnCollisionEnter(Collision& c) override {
        last = c;
        // When the other collider belongs to a Rigidbody, c.gameObject is the body's object, not
        // the collider's own: a wall met by a car's bumper logs the car.
        log_->push_back(tag_ + ".Collision " + c.gameObject->name());
    }
    void OnTriggerEnter(Collider& other) override {
        log_->push_back(tag_ + ".Trigger " + other.gameObject()->name());
    }

  private:
    CallLog* log_;
    std::string tag_;
};

// A unit cube at `at` that logs its own contacts.
BoxCollider* Box(CallLog& log, const std::string& name, Vector3 at, bool trigger = false,
                 Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    // The place is set in world space after parenting, so `at` means the same with or without a
    // parent: at x = -5 under a parent at -2.5, the cube ends up with a local x of -2.5.
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetTrigger(trigger);
    go->AddComponent<ContactLog>(log, name);
    return box;
}

// Measured against a unit cube at the origin, which ends at x = 0.5: this one begins at x = 0 and
// shares half a unit with it, while kApart begins at 4.5 and leaves a gap of 4.
constexpr Vector3 kOverlapping{0.5f, 0, 0};
constexpr Vector3 kApart{5, 0, 0};

class PhysicsEventsTest : public test::EngineFixture {
  protected:
    // Contacts of one step in a fixed order; the order between the two objects is not part of the contract.
    CallLog Contacts() {
        CallLog out = Take();
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PhysicsEventsTest, EnterIsDeliveredOnceToBothObjects) {
    struct Case {
        const char* name;
        bool aTrigger, bTrigger;
        CallLog expected;
    };
    const std::vector<Case> cases = {
        {"solid and solid collide", false, false, {"a.Collision b", "b.Collision a"}},
        {"trigger and solid", true, false, {"a.Trigger b", "b.Trigger a"}},
        {"solid and trigger", false, true, {"a.Trigger b", "b.Trigger a"}},
        {"trigger and trigger", true, true, {"a.Trigger b", "b.Trigger a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the boxes of earlier cases, which stood at the same
        // places, out of this one's contacts.
        Engine fresh;
        Box(log, "a", {}, c.aTrigger);
        Box(log, "b", kOverlapping, c.bTrigger);
        test::StepEngine(fresh);
        EXPECT_EQ(Contacts(), c.expected);
        test::StepEngine(fresh, 3);
        EXPECT_EQ(Contacts(), CallLog{}) << "staying in contact enters nothing new";
    }
}

TEST_F(PhysicsEventsTest, SeparatedPairEntersAgain) {
    Box(log, "a", {});
    BoxCollider* b = Box(log, "b", kApart);
    Step();
    EXPECT_EQ(Contacts(), CallLog{});
    // The second round shows that the separation was noticed: had the pair still counted as
    // touching, its return would log nothing. The step taken while apart is what ends the contact.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        b->transform()->SetPosition(kOverlapping);
        Step();
        EXPECT_EQ(Contacts(), (CallLog{"a.Collision b", "b.Collision a"}));
        b->transform()->SetPosition(kApart);
        Step();
        EXPECT_EQ(Contacts(), CallLog{});
    }
}

TEST_F(PhysicsEventsTest, TouchingLastsFromTheEnterUntilThePairSeparates) {
    BoxCollider* a = Box(log, "a", {});
    BoxCollider* b = Box(log, "b", kApart, true);
    Step();
    EXPECT_FALSE(a->IsTouching(*b));
    b->transform()->SetPosition(kOverlapping);
    // Moving a collider does not change the answer by itself; IsTouching tells what the last step
    // found, here still the pair 5 apart.
    EXPECT_FALSE(a->IsTouching(*b)) << "as of the last step";
    // Three steps, so that the answer must hold beyond the one in which the pair entered.
    Step(3);
    EXPECT_TRUE(a->IsTouching(*b));
    EXPECT_TRUE(b->IsTouching(*a));
    b->SetEnabled(false);
    Step();
    EXPECT_FALSE(a->IsTouching(*b)) << "switched off";
    b->SetEnabled(true);
    Step();
    EXPECT_TRUE(a->IsTouching(*b));
    b->transform()->SetPosition(kApart);
    Step();
    EXPECT_FALSE(a->IsTouching(*b));
}

// A step looks only at the colliders that something touched since the one before: every way a collider's
// placement or state can change must bring it into the next step.
TEST_F(PhysicsEventsTest, EveryChangeToAColliderReachesTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(GameObject* parent, BoxCollider* mover)> into;  // brings the mover onto the wall
    };
    const std::vector<Case> cases = {
        {"its own move", [](GameObject*, BoxCollider* m) { m->transform()->SetPosition(kOverlapping); }},
        {"its parent's move, twice before the step",
         [](GameObject* p, BoxCollider*) {
             // The first move takes the mover to x = -1.5, still clear of the wall, and the second
             // to 0. A step that kept the placement of the first move would find no contact.
             p->transform()->SetPosition({1, 0, 0});
             p->transform()->SetPosition({2.5f, 0, 0});
         }},
        {"its parent's turn",
         [](GameObject* p, BoxCollider*) {
             // Half a turn swings the mover from 2.5 left of the parent to 2.5 right of it: -2.5 +
             // 2.5 = 0, right on the wall, though the parent's position stays the same.
             p->transform()->SetLocalEulerAngles({0, 180, 0});
         }},
        {"a move while switched off, then switched on",
         [](GameObject*, BoxCollider* m) {
             m->SetEnabled(false);
             m->transform()->SetPosition(kOverlapping);
             m->SetEnabled(true);
         }},
        {"a move while its parent is inactive, then active",
         [](GameObject* p, BoxCollider*) {
             p->SetActive(false);
             p->transform()->SetPosition({2.5f, 0, 0});
             p->SetActive(true);
         }},
        {"a larger box",
         [](GameObject*, BoxCollider* m) {
             // Nothing moves here: 12 wide around x = -5, the box now reaches from -11 to 1 and
             // covers the wall.
             m->SetSize({12, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        Box(log, "wall", {});
        // The mover hangs 2.5 to the left of its parent, which stands 2.5 left of the wall.
        GameObject* parent = GameObject::Create("parent");
        parent->transform()->SetPosition({-2.5f, 0, 0});
        BoxCollider* mover = Box(log, "mover", {-5, 0, 0}, false, parent->transform());
        // Takes in the initial placement first, so that the contact checked below can come only
        // from the change under test.
        test::StepEngine(fresh, 2);
        EXPECT_EQ(Contacts(), CallLog{});
        c.into(parent, mover);
        test::StepEngine(fresh);
        EXPECT_EQ(Contacts(), (CallLog{"mover.Collision wall", "wall.Collision mover"}));
    }
}

TEST_F(PhysicsEventsTest, SwitchedOffPartsTakePartInNothing) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider*, GameObject* parent)> off;
        std::function<void(BoxCollider*, GameObject* parent)> on;
    };
    const std::vector<Case> cases = {
        {"collider disabled", [](BoxCollider* c, GameObject*) { c->SetEnabled(false); },
         [](BoxCollider* c, GameObject*) { c->SetEnabled(true); }},
        {"object inactive", [](BoxCollider* c, GameObject*) { c->gameObject()->SetActive(false); },
         [](BoxCollider* c, GameObject*) { c->gameObject()->SetActive(true); }},
        {"parent inactive", [](BoxCollider*, GameObject* p) { p->SetActive(false); },
         [](BoxCollider*, GameObject* p) { p->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        GameObject* parent = GameObject::Create("parent");
        BoxCollider* a = Box(log, "a", {}, false, parent->transform());
        Box(log, "b", kOverlapping, true);
        // Switched off before the first step, so the pair has not met yet. Switching on later
        // moves nothing, and the enter must come from the change of state alone.
        c.off(a, parent);
        test::StepEngine(fresh, 2);
        EXPECT_EQ(Contacts(), CallLog{});
        c.on(a, parent);
        test::StepEngine(fresh);
        EXPECT_EQ(Contacts(), (CallLog{"a.Trigger b", "b.Trigger a"}))
            << "switched on again while overlapping";
    }
}

TEST_F(PhysicsEventsTest, DisabledBehavioursStillHearContacts) {
    BoxCollider* a = Box(log, "a", {});
    Box(log, "b", kOverlapping);
    // Disables just the listener; the collider beside it stays enabled and goes on making
    // contacts.
    a->GetComponent<ContactLog>()->SetEnabled(false);
    Step();
    EXPECT_EQ(Contacts(), (CallLog{"a.Collision b", "b.Collision a"}));
}

TEST_F(PhysicsEventsTest, RigidbodyOnAParentHearsItsChildrensContacts) {
    GameObject* car = GameObject::Create("car");
    Rigidbody* body = car->AddComponent<Rigidbody>();
    car->AddComponent<ContactLog>(log, "car");
    BoxCollider* bumper = Box(log, "bumper", {}, false, car->transform());
    BoxCollider* wall = Box(log, "wall", kOverlapping);
    Step();
    // One touching pair gives three entries: the bumper and the body's object both hear of the
    // wall, while the wall hears once, of the car.
    EXPECT_EQ(Contacts(), (CallLog{"bumper.Collision wall", "car.Collision wall", "wall.Collision car"}));

    const Collision& atWall = wall->GetComponent<ContactLog>()->last;
    EXPECT_EQ(atWall.collider, bumper);
    EXPECT_EQ(atWall.rigidbody, body);
    EXPECT_EQ(atWall.gameObject, car);
    const Collision& atCar = car->GetComponent<ContactLog>()->last;
    EXPECT_EQ(atCar.collider, wall);
    // The wall has no Rigidbody above it, so the field is null and code that reads it must allow
    // for that.
    EXPECT_EQ(atCar.rigidbody, nullptr);
}

TEST_F(PhysicsEventsTest, PartsOfOneBodyDoNotTouchEachOther) {
    GameObject* train = GameObject::Create("train");
    train->AddComponent<Rigidbody>();
    train->AddComponent<ContactLog>(log, "train");
    Box(log, "front", {}, false, train->transform());
    Box(log, "back", kOverlapping, false, train->transform());
    Box(log, "nearMiss", {0.2f, 0, 0}, true, train->transform());
    Step();
    EXPECT_EQ(Contacts(), CallLog{});

    // The car ends at x = -0.4, a tenth of a unit into the front piece, which begins at -0.5;
    // nearMiss begins at -0.3 and back at 0.
    Box(log, "car", {-0.9f, 0, 0});  // touches only the front piece
    Step();
    EXPECT_EQ(Contacts(), (CallLog{"car.Collision train", "front.Collision car", "train.Collision car"}));
}

TEST_F(PhysicsEventsTest, ObjectsOnIgnoredLayersDoNotTouch) {
    constexpr int kTrains = 8;
    Physics::IgnoreLayerCollision(kTrains, kTrains);
    BoxCollider* wagon = Box(log, "wagon", {});
    BoxCollider* other = Box(log, "other", kOverlapping);
    // The layers are set before the first step, since the pair would collide on the default layer.
    wagon->gameObject()->SetLayer(kTrains);
    other->gameObject()->SetLayer(kTrains);
    Step();
    EXPECT_EQ(Contacts(), CallLog{});

    // Layers are the object's own, not inherited: a child on the default layer touches both.
    Box(log, "coupling", {0.2f, 0, 0}, true, other->transform());
    Step();
    EXPECT_EQ(Contacts(), (CallLog{"coupling.Trigger other", "coupling.Trigger wagon",
                                   "other.Trigger coupling", "wagon.Trigger coupling"}));

    // Moved to a layer that pairs with everything, it enters at the next step.
    other->gameObject()->SetLayer(1);
    Step();
    EXPECT_EQ(Contacts(), (CallLog{"other.Collision wagon", "wagon.Collision other"}));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kTrains, kTrains));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kTrains, 1));
}

// A piece that pivots at its holder and carries its volume far out on a centre offset, as train pieces do.
// The volume must stand where the holder's placement puts it, also when the holder is mirrored and turned.
TEST_F(PhysicsEventsTest, CentreOffsetFollowsTurnedAndMirroredParents) {
    struct Case {
        Vector3 holderScale;
        float holderYaw, pieceYaw;
    };
    // Covers no turn, turns at both levels, a mirrored holder, and a scale that stretches one axis
    // and mirrors another. With x mirrored and no turn the volume belongs at x = -20, so ignoring
    // the mirroring would put it 40 units off.
    for (const Case c : {Case{{1, 1, 1}, 0, 0}, Case{{1, 1, 1}, 30, 50}, Case{{-1, 1, 1}, 0, 0},
                         Case{{-1, 1, 1}, 30, 50}, Case{{2, 1, -1}, 120, -70}}) {
        GameObject* holder = GameObject::Create("holder");
        holder->transform()->SetLocalScale(c.holderScale);
        holder->transform()->SetLocalEulerAngles({0, c.holderYaw, 0});
        GameObject* piece = GameObject::Create("piece", holder->transform());
        piece->transform()->SetLocalEulerAngles({0, c.pieceYaw, 0});
        auto* volume = piece->AddComponent<BoxCollider>();
        volume->SetCenter({20, 0, 0});
        piece->AddComponent<ContactLog>(log, "piece");
        // The transform's own answer serves as the reference for the collider. So far out, even a
        // small error in angle shows: at scale 1, ten degrees shift the volume by about 3.5 units,
        // clear of the probe.
        const Vector3 drawnAt = piece->transform()->TransformPoint({20, 0, 0});
        BoxCollider* probe = Box(log, "probe", drawnAt);
        Step();
        EXPECT_EQ(Contacts(), (CallLog{"piece.Collision probe", "probe.Collision piece"}))
            << "scale " << c.holderScale.x << "," << c.holderScale.z << " yaw " << c.holderYaw;
        Destroy(holder);
        Destroy(probe->gameObject());
        // The cases share the fixture's engine, so a step is run after the destruction before the
        // next holder is built at the same place. Take drops whatever that step logged.
        Step();
        Take();
    }
}

}  // namespace
}  // namespace engine
