// Colliders of a turning rigid body are left where they were placed while they are far from everything: the
// contacts they make must be the same, frame by frame, as those of colliders placed anew every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

using test::CallLog;

// Writes "<frame> <tag> <the other collider's object>" for every contact it hears.
class FrameContactLog : public Behaviour {
  public:
    FrameContactLog(CallLog& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}
    void OnCollisionEnter(Collision& c) override { Note("touches", c.collider->gameObject()->name()); }
    void OnTriggerEnter(Collider& other) override { Note("enters", other.gameObject()->name()); }

  private:
    void Note(const char* what, const std::string& other) {
        log_->push_back(std::to_string(Time::frameCount()) + " " + tag_ + " " + what + " " + other);
    }
    CallLog* log_;
    std::string tag_;
};

// Turns its object about the vertical axis, as a train holder turns its pieces along the rail.
class Spinner : public Behaviour {
  public:
    float degreesPerSecond = 90;
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}, true); }
};

// Drives back and forth along x.
class Shuttle : public Behaviour {
  public:
    float speed = 30;
    void Update() override {
        Vector3 p = transform()->position();
        p.x += speed * Time::deltaTime();
        if (std::fabs(p.x) > 40)
            speed = -speed;
        transform()->SetPosition(p);
    }
};

constexpr int kPieceLayer = 8;
constexpr float kRadius = 20;

struct Ring {
    GameObject* holder;
    Spinner* spinner;
    std::vector<GameObject*> pieces;
};

// A holder with twelve pieces on a circle, each a solid box with a larger trigger box around it; with
// `asOneBody` it carries a Rigidbody, so that its colliders may be left behind.
Ring BuildRing(CallLog& log, bool asOneBody, Vector3 scale) {
    Ring ring;
    ring.holder = GameObject::Create("holder");
    ring.holder->transform()->SetLocalScale(scale);
    if (asOneBody)
        ring.holder->AddComponent<Rigidbody>();
    ring.spinner = ring.holder->AddComponent<Spinner>();
    for (int i = 0; i < 12; ++i) {
        GameObject* piece = GameObject::Create("piece" + std::to_string(i), ring.holder->transform());
        piece->transform()->SetLocalEulerAngles({0, 30.0f * static_cast<float>(i), 0});
        piece->SetLayer(kPieceLayer);
        auto* solid = piece->AddComponent<BoxCollider>();
        solid->SetCenter({0, 1, kRadius});
        solid->SetSize({4, 2, 2});
        piece->AddComponent<FrameContactLog>(log, piece->name());
        GameObject* nearMiss = GameObject::Create("nearMiss" + std::to_string(i), piece->transform());
        nearMiss->SetLayer(kPieceLayer);
        auto* volume = nearMiss->AddComponent<BoxCollider>();
        volume->SetCenter({0, 1, kRadius});
        volume->SetSize({7, 5, 5});
        volume->SetTrigger(true);
        ring.pieces.push_back(piece);
    }
    return ring;
}

// A trigger volume on the circle, where the pieces pass.
GameObject* AddGate(CallLog& log) {
    GameObject* gate = GameObject::Create("gate");
    gate->transform()->SetPosition({0, 1, kRadius});
    auto* box = gate->AddComponent<BoxCollider>();
    box->SetSize({6, 4, 6});
    box->SetTrigger(true);
    gate->AddComponent<FrameContactLog>(log, "gate");
    return gate;
}

// A capsule that drives along x across the circle at depth z.
Shuttle* AddCar(CallLog& log, float z) {
    GameObject* car = GameObject::Create("car");
    car->transform()->SetPosition({-35, 1, z});
    auto* capsule = car->AddComponent<CapsuleCollider>();
    capsule->SetRadius(1);
    capsule->SetHeight(4);
    capsule->SetDirection(2);
    auto* shuttle = car->AddComponent<Shuttle>();
    car->AddComponent<FrameContactLog>(log, "car");
    return shuttle;
}

// Plays a scene of a ring passing a gate volume on the circle and a capsule that drives across the ring,
// with the ring's pieces rearranged, switched off and on and turned the other way along the run.
CallLog PlayRing(bool asOneBody, Vector3 scale) {
    CallLog log;
    Engine e;
    Physics::IgnoreLayerCollision(kPieceLayer, kPieceLayer);
    Ring ring = BuildRing(log, asOneBody, scale);
    GameObject* gate = AddGate(log);
    AddCar(log, kRadius - 3);
    for (int frame = 0; frame < 900; ++frame) {
        // Now and then a piece jumps on its holder, right into the gate: its chain below the body changed.
        if (frame >= 250 && frame < 390 && frame % 7 == 0)
            ring.pieces[static_cast<std::size_t>(frame % 12)]->transform()->SetRotation(
                Quaternion::identity());
        if (frame == 400)
            ring.holder->SetActive(false);
        if (frame == 430)
            ring.holder->SetActive(true);
        if (frame == 500)
            ring.spinner->degreesPerSecond = -240;
        if (frame == 700)  // the gate moves onto another part of the ring
            gate->transform()->SetPosition({kRadius, 1, 0});
        test::StepEngine(e);
    }
    return log;
}

TEST(PhysicsDeferralTest, TurningBodyMakesTheSameContactsAsCollidersPlacedEveryFrame) {
    test::ErrorCapture errors;
    for (const Vector3 scale : {Vector3{1, 1, 1}, Vector3{-1, 1, 1}}) {
        SCOPED_TRACE(scale.x > 0 ? "upright" : "mirrored");
        const CallLog placedEveryFrame = PlayRing(false, scale);
        const CallLog leftBehind = PlayRing(true, scale);
        EXPECT_GT(placedEveryFrame.size(), 100u) << "the scene makes plenty of contacts";
        EXPECT_EQ(leftBehind, placedEveryFrame);
    }
    EXPECT_TRUE(errors.lines.empty());
}

constexpr int kAsideLayer = 9;

struct Trains {
    GameObject* holder;
    Spinner* spinner;
    std::vector<GameObject*> trains;
    std::vector<GameObject*> pieces;
    std::vector<BoxCollider*> solids, nearMisses;
};

// A train holder as the game builds one: two trains under the holder, six pieces each, a solid box on the
// piece and a larger trigger box on a child of it.
Trains BuildTrains(CallLog& log, bool asOneBody, Vector3 scale) {
    Trains t;
    t.holder = GameObject::Create("holder");
    t.holder->transform()->SetLocalScale(scale);
    if (asOneBody)
        t.holder->AddComponent<Rigidbody>();
    t.spinner = t.holder->AddComponent<Spinner>();
    t.spinner->degreesPerSecond = 60;
    for (int k = 0; k < 2; ++k) {
        GameObject* train = GameObject::Create("train" + std::to_string(k), t.holder->transform());
        train->transform()->SetLocalEulerAngles({0, 180.0f * static_cast<float>(k), 0});
        t.trains.push_back(train);
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(6 * k + i);
            GameObject* piece = GameObject::Create("piece" + n, train->transform());
            piece->transform()->SetLocalEulerAngles({0, -12.0f * static_cast<float>(i), 0});
            piece->SetLayer(kPieceLayer);
            auto* solid = piece->AddComponent<BoxCollider>();
            solid->SetCenter({0, 1, kRadius});
            solid->SetSize({4, 2, 2});
            piece->AddComponent<FrameContactLog>(log, piece->name());
            GameObject* nearMiss = GameObject::Create("nearMiss" + n, piece->transform());
            nearMiss->SetLayer(kPieceLayer);
            auto* volume = nearMiss->AddComponent<BoxCollider>();
            volume->SetCenter({0, 1, kRadius});
            volume->SetSize({7, 5, 5});
            volume->SetTrigger(true);
            t.pieces.push_back(piece);
            t.solids.push_back(solid);
            t.nearMisses.push_back(volume);
        }
    }
    return t;
}

struct TrainsRun {
    CallLog log;
    std::size_t mostParked = 0;
};

// The holder turns past a gate volume and a capsule driving across the rail, while everything a parked
// collider must notice happens to it: a train turned on the holder and a piece moved on its train (neither
// world placement worked out since the holder last turned), a volume switched off and on, a piece put on a
// layer that meets nothing and back, the layers' rules changed, a piece destroyed, the holder speeding up and
// its Rigidbody removed. Each frame also notes which solids the gate holds.
TrainsRun PlayTrains(bool asOneBody, Vector3 scale) {
    TrainsRun run;
    CallLog& log = run.log;
    Engine e;
    Physics::IgnoreLayerCollision(kPieceLayer, kPieceLayer);
    for (int layer = 0; layer < PhysicsWorld::kLayerCount; ++layer)
        Physics::IgnoreLayerCollision(kAsideLayer, layer);
    Trains t = BuildTrains(log, asOneBody, scale);
    const auto* gateBox = AddGate(log)->GetComponent<BoxCollider>();
    AddCar(log, -kRadius + 2)->speed = 20;
    const std::vector<std::pair<int, std::function<void()>>> events = {
        {150,
         [&] {
             t.trains[1]->transform()->SetLocalEulerAngles({0, 200, 0});
         }},
        {230, [&] { t.nearMisses[3]->SetEnabled(false); }},
        {290, [&] { t.nearMisses[3]->SetEnabled(true); }},
        {320, [&] { t.pieces[7]->SetLayer(kAsideLayer); }},
        {400, [&] { t.pieces[7]->SetLayer(kPieceLayer); }},
        {460, [&] { Physics::IgnoreLayerCollision(kPieceLayer, 0, true); }},
        {520, [&] { Physics::IgnoreLayerCollision(kPieceLayer, 0, false); }},
        {600, [&] { Destroy(t.pieces[9]); }},
        {640, [&] { t.spinner->degreesPerSecond = -200; }},
        {700,
         [&] {
             t.pieces[1]->transform()->SetLocalPosition({0, 0.5f, -3});
         }},
        {800,
         [&] {
             if (auto* body = t.holder->GetComponent<Rigidbody>())
                 Destroy(body);
         }},
    };
    std::size_t next = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        for (; next < events.size() && events[next].first == frame; ++next)
            events[next].second();
        test::StepEngine(e);
        run.mostParked = std::max(run.mostParked, e.ParkedColliderCount());
        for (std::size_t i = 0; i < t.solids.size(); ++i)
            if (i != 9 && t.solids[i]->IsTouching(*gateBox))
                log.push_back(std::to_string(frame) + " gate holds piece" + std::to_string(i));
    }
    return run;
}

TEST(PhysicsDeferralTest, ParkedCollidersOfATrainHolderMakeTheSameContactsAsCollidersPlacedEveryFrame) {
    test::ErrorCapture errors;
    for (const Vector3 scale : {Vector3{1, 1, 1}, Vector3{-1, 1, 1}}) {
        SCOPED_TRACE(scale.x > 0 ? "upright" : "mirrored");
        const TrainsRun placedEveryFrame = PlayTrains(false, scale);
        const TrainsRun parked = PlayTrains(true, scale);
        EXPECT_GT(placedEveryFrame.log.size(), 300u) << "the scene makes plenty of contacts";
        EXPECT_EQ(placedEveryFrame.mostParked, 0u);
        EXPECT_GT(parked.mostParked, 12u) << "most of the holder's colliders are parked at times";
        EXPECT_EQ(parked.log, placedEveryFrame.log);
    }
    EXPECT_TRUE(errors.lines.empty());
}

}  // namespace
}  // namespace engine
