/*
 * Passes a trigger hit on to the car that caused it; colliders whose own object has no Car are
 * ignored.
 */
#include "level/StartToAimPlace.h"

#include "cars/Car.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace Brivo {

void StartToAimPlace::OnTriggerEnter(engine::Collider& other) {
    if (Car* car = other.gameObject()->GetComponent<Car>())
        car->AimPlace();
}

}  // namespace Brivo
