// Places the result screen's next button: raised above the banner strip as the button starts to show, and
// back at its low resting place whenever it is disabled. Positions are local, in canvas units.
#pragma once

#include "platform/core/Behaviour.h"

namespace Brivo {

class TapToNextButton : public engine::Behaviour {
  public:
    // The last one created.
    static inline TapToNextButton* instance = nullptr;

    static constexpr float kRaisedY = -702;
    static constexpr float kRestingY = -840;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnBannerShow();
};

}  // namespace Brivo
