// Shows the coin balance in the text on its own object, following the currency manager's change hook.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

namespace Brivo {

class CoinsDisplay : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;

    void Start() override;
    void OnDestroy() override;

    void HandleCoinsChange(int coinsValue);
};

}  // namespace Brivo
