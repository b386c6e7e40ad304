/*
 * Calls the trigger callbacks of the car organiser and of the aim volume by hand and checks what
 * each does to a real car. The fixture builds one car and one organiser per test, so a test that
 * runs several cases on that car has to undo the effects of the case before. The tests step no
 * frames, so what they read back is what the callback itself left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cars/Car.h"
#include "content/CarContent.h"
#include "level/CarOrganizer.h"
#include "level/StartToAimPlace.h"
#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace level::test {
namespace {

using Brivo::Car;

class CarTriggerTest : public engine::test::EngineFixture {
  protected:
    CarTriggerTest() {
        GameObject* go = content::BuildCar(nullptr);
        car = go->GetComponent<Car>();
        car->Init();
        car->SetCarBody(0);
        organizer = engine::GameObject::Create("CarOrganizer")->AddComponent<Brivo::CarOrganizer>();
        organizer->myChunk = 2;
        organizer->transform()->SetPosition({0, 0, 40});
    }
    using GameObject = engine::GameObject;
    Car* car = nullptr;
    Brivo::CarOrganizer* organizer = nullptr;
};

TEST_F(CarTriggerTest, OrganiserCatchesOnlyEnabledCarsThatAreNotParkingOrCaught) {
    struct Case {
        Car::State state;
        bool enabled;
        bool caught;
    };
    const std::vector<Case> cases{
        {Car::State::exitForwardToExitPoint, true, true},
        {Car::State::lerpRotationToExit, true, true},
        {Car::State::forward, true, true},
        {Car::State::lerpToQueuePos, true, true},
        {Car::State::lerpPositionAndRotationToParkingPlace, true, false},
        {Car::State::lerpToTransformCorutine, true, false},
        {Car::State::exitForwardToExitPoint, false, false},
    };
    for (const Case& c : cases) {
        car->StopAllRoutines();
        car->state = c.state;
        car->SetEnabled(c.enabled);
        // A catch switches the capsule off, so it is turned on again here; otherwise the next case
        // would start with one of the two signs of a catch already present.
        car->capsule()->SetEnabled(true);
        organizer->OnTriggerEnter(*car->capsule());
        // Both signs are needed: the sixth case starts in lerpToTransformCorutine, so the state
        // alone would count it as caught although its capsule stayed on.
        const bool caught = car->state == Car::State::lerpToTransformCorutine && !car->capsule()->enabled();
        EXPECT_EQ(caught, c.caught) << "state " << Car::ToString(c.state) << " enabled " << c.enabled;
    }
    EXPECT_EQ(organizer->Trans(), organizer->transform());
}

TEST_F(CarTriggerTest, StartToAimTellsAnyCarToSteer) {
    auto* aim = GameObject::Create("StartToAimPlace")->AddComponent<Brivo::StartToAimPlace>();
    car->SetEnabled(false);
    EXPECT_FALSE(car->aimPlace);
    aim->OnTriggerEnter(*car->capsule());
    EXPECT_TRUE(car->aimPlace);
    // A volume without a car is ignored.
    GameObject* other = GameObject::Create("Coin");
    auto* box = other->AddComponent<engine::BoxCollider>();
    box->SetEnabled(false);
    // There is nothing to assert; the call only has to cope with a collider that has no car.
    aim->OnTriggerEnter(*box);
}

}  // namespace
}  // namespace level::test
