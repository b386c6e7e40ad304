// The counter of consecutive shots. The car cannon reports every shot and resets it when the touch is
// released and on game over; it neither counts, shows nor pays anything beyond that.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/store/ObscuredInt.h"

namespace engine {
class GameObject;
}

namespace Brivo {

class ComboController : public engine::Behaviour {
  public:
    // Logs "[Zelmo] ComboController not found!" and gives null when there is none.
    static ComboController* Instance();

    engine::ObscuredInt currentCombo;
    bool showDebug = false;
    // The combo indicator, hidden when the controller starts.
    engine::Ref<engine::GameObject> comboParent;

    void Start() override;

    void AddCombo();
    void ResetCombo();
};

}  // namespace Brivo
