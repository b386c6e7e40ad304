/*
 * Moves the button between two fixed local heights and keeps the shared instance pointer on the
 * latest button awakened.
 */
#include "screens/TapToNextButton.h"

#include "platform/core/Transform.h"

namespace Brivo {

void TapToNextButton::Awake() {
    instance = this;
}

void TapToNextButton::OnDestroy() {
    // A newer button may already have replaced this one.
    if (instance == this)
        instance = nullptr;
}

void TapToNextButton::OnBannerShow() {
    engine::Vector3 position = transform()->localPosition();
    position.y = kRaisedY;
    transform()->SetLocalPosition(position);
}

void TapToNextButton::OnDisable() {
    transform()->SetLocalPosition({0, kRestingY, 0});
}

}  // namespace Brivo
