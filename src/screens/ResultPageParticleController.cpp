/*
 * Turns its own scene object on and off, with one call for each state.
 */
#include "screens/ResultPageParticleController.h"

#include "platform/core/GameObject.h"

namespace Brivo {

void ResultPageParticleController::Enable() {
    gameObject()->SetActive(true);
}

void ResultPageParticleController::Disable() {
    gameObject()->SetActive(false);
}

}  // namespace Brivo
