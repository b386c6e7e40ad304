/*
 * Multiplies the speed by unscaled frame time, so the spin ignores frame rate and time scale.
 */
#include "presentation/RotateLocal.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Brivo {

void RotateLocal::Awake() {
    trans = transform();
}

void RotateLocal::Update() {
    trans->Rotate(rotateSpeed * engine::Time::unscaledDeltaTime(), true);
}

}  // namespace Brivo
