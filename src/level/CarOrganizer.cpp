#include "level/CarOrganizer.h"

#include "cars/Car.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace Brivo {

engine::Transform* CarOrganizer::Trans() {
    if (!trans_)
        trans_ = transform();
    return trans_;
}

void CarOrganizer::OnTriggerEnter(engine::Collider& other) {
    Car* car = other.gameObject()->GetComponent<Car>();
    if (!car || !car->enabled())
        return;
    // A car already sliding into its place, or already caught, keeps going.
    if (car->state == Car::State::lerpPositionAndRotationToParkingPlace ||
        car->state == Car::State::lerpToTransformCorutine)
        return;
    car->LerpToTransform(Trans(), myChunk + 1);
}

}  // namespace Brivo
